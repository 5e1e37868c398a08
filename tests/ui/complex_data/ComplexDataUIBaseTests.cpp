#include "ui/complex_data/ComplexDataUIBase.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using quor::ComplexDataUIBase;

namespace
{
    struct Data : public ComplexDataUIBase
    {
        bool fromBase64String (const juce::String&) override    { return true; }
        juce::String toBase64String() const override            { return {}; }
    };

    struct Watcher : public ComplexDataUIBase::SourceListener
    {
        void sourceHasChanged (ComplexDataUIBase* oldSource, ComplexDataUIBase* newSource) override
        {
            changes.emplace_back (oldSource, newSource);
        }

        std::vector<std::pair<ComplexDataUIBase*, ComplexDataUIBase*>> changes;
    };

    struct CountedLookAndFeel : public juce::LookAndFeel_V4
    {
        explicit CountedLookAndFeel (int& counter) : deletions (counter) {}
        ~CountedLookAndFeel() override      { ++deletions; }

        int& deletions;
    };

    struct Editor : public juce::Component,
                    public ComplexDataUIBase::EditorBase
    {
        void setComplexDataUIBase (ComplexDataUIBase*) override {}
    };
}

TEST (ComplexDataUIBase, SourceNotifierTellsListenersAboutRealReplacements)
{
    ComplexDataUIBase::Ptr first (new Data()), second (new Data());
    ComplexDataUIBase::SourceNotifier notifier;
    Watcher a, b;

    notifier.addSourceListener (&a);
    notifier.addSourceListener (&a);
    notifier.addSourceListener (&b);

    notifier.setNewSource (first.get());
    notifier.setNewSource (first.get());
    notifier.removeSourceListener (&b);
    notifier.setNewSource (second.get());
    notifier.setNewSource (nullptr);
    notifier.setNewSource (nullptr);

    using Change = std::pair<ComplexDataUIBase*, ComplexDataUIBase*>;
    EXPECT_EQ (a.changes, (std::vector<Change> { { nullptr, first.get() }, { first.get(), second.get() }, { second.get(), nullptr } }));
    EXPECT_EQ (b.changes, (std::vector<Change> { { nullptr, first.get() } }));
}

TEST (ComplexDataUIBase, EditorSwitchesLookAndFeelBeforeDeletingTheOwnedOne)
{
    int deletions = 0;

    {
        Editor editor;
        auto* first = new CountedLookAndFeel (deletions);
        auto* second = new CountedLookAndFeel (deletions);

        editor.setSpecialLookAndFeel (first, true);
        editor.setSpecialLookAndFeel (first, true);
        EXPECT_EQ (deletions, 0) << "the same one again deletes nothing";
        EXPECT_EQ (&editor.getLookAndFeel(), first);

        editor.setSpecialLookAndFeel (second, true);
        EXPECT_EQ (deletions, 1);
        EXPECT_EQ (&editor.getLookAndFeel(), second);
        EXPECT_EQ (editor.getSpecialLookAndFeel(), second);
    }

    EXPECT_EQ (deletions, 2) << "the editor deletes what it owns";
}

TEST (ComplexDataUIBase, ClearsWeakReferencesWhenDestroyed)
{
    juce::WeakReference<ComplexDataUIBase> weak;

    {
        ComplexDataUIBase::Ptr data (new Data());
        weak = data.get();
        EXPECT_EQ (weak.get(), data.get());
    }

    EXPECT_EQ (weak.get(), nullptr);
}
