#include "core/runtime/ValueTreeListeners.h"

#include "ThreadTestHelpers.h"

#include <gtest/gtest.h>

namespace
{

using namespace quor::valuetree;

const juce::Identifier flag ("Bypassed"), nodeType ("Node"), nodesType ("Nodes");

} // namespace

TEST (ValueTreeListenerDelivery, ReportsInitialValuesChangesToEmptyLookingValuesAndLaterElements)
{
    struct Case { AsyncMode mode; juce::StringArray own; juce::StringArray recursive; };

    const Case cases[] = {
        // true at binding, then false: a change although false compares equal to an empty value.
        { Synchronously,  { "Bypassed=1", "Bypassed=0" }, { "late.Bypassed=1" } },
        { Asynchronously, { "Bypassed=0" },               { "late.Bypassed=1" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);

        juce::ValueTree tree (nodeType, { { "ID", "root" }, { flag, true } });
        juce::StringArray own, recursive;

        PropertyListener ownListener;
        ownListener.setCallback (tree, { flag }, c.mode, [&] (const juce::Identifier& id, const juce::var& v)
        {
            own.add (id.toString() + "=" + v.toString());
        });

        RecursivePropertyListener recursiveListener;
        recursiveListener.setCallback (tree, { flag }, c.mode, [&] (juce::ValueTree v, const juce::Identifier& id)
        {
            if (v != tree)
                recursive.add (v["ID"].toString() + "." + id.toString() + "=" + v[id].toString());
        });

        tree.setProperty (flag, false, nullptr);

        // An element added after binding is watched too.
        juce::ValueTree late (nodeType, { { "ID", "late" } });
        juce::ValueTree nodes (nodesType);
        tree.appendChild (nodes, nullptr);
        nodes.appendChild (late, nullptr);
        late.setProperty (flag, true, nullptr);

        ownListener.handleUpdateNowIfNeeded();
        recursiveListener.handleUpdateNowIfNeeded();

        EXPECT_EQ (own, c.own);
        EXPECT_EQ (recursive, c.recursive);
    }
}

TEST (ValueTreeListenerDelivery, DestroyingAListenerCancelsItsPendingDelivery)
{
    juce::ValueTree tree (nodeType, { { flag, false } });
    tree.appendChild (juce::ValueTree (nodeType), nullptr);
    int calls = 0;

    {
        auto property = std::make_unique<PropertyListener>();
        auto recursive = std::make_unique<RecursivePropertyListener>();
        auto children = std::make_unique<ChildListener>();

        property->setCallback (tree, { flag }, Asynchronously, [&] (const juce::Identifier&, const juce::var&) { ++calls; });
        recursive->setCallback (tree, { flag }, Asynchronously, [&] (juce::ValueTree, const juce::Identifier&) { ++calls; });
        children->setCallback (tree, Asynchronously, [&] (juce::ValueTree, bool) { ++calls; });

        tree.setProperty (flag, true, nullptr);
        tree.appendChild (juce::ValueTree (nodeType), nullptr);

        EXPECT_TRUE (property->isUpdatePending());
        EXPECT_TRUE (recursive->isUpdatePending());
        EXPECT_TRUE (children->isUpdatePending());
    }

    // Every delivery was queued on the message loop; running it must not reach the freed listeners.
    quor::test::pumpMessagesFor (10);
    EXPECT_EQ (calls, 0);
}

TEST (ValueTreeHelpers, ForEachVisitsParentsBeforeChildrenAndStopsWhenAsked)
{
    const auto tree = juce::ValueTree::fromXml ("<a><b><c/><d/></b><e><f/></e></a>");

    struct Case { const char* stopAt; const char* expectedOrder; bool expectedResult; };

    const Case cases[] = {
        { "",  "a b c d e f", false },
        { "d", "a b c d",     true },
        { "a", "a",           true },
    };

    for (const auto& c : cases)
    {
        juce::StringArray visited;

        const auto result = Helpers::forEach (tree, [&] (juce::ValueTree& v)
        {
            visited.add (v.getType().toString());
            return v.getType().toString() == c.stopAt;
        });

        EXPECT_EQ (visited.joinIntoString (" "), c.expectedOrder);
        EXPECT_EQ (result, c.expectedResult);
    }
}
