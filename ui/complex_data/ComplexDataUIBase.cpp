#include "ui/complex_data/ComplexDataUIBase.h"

namespace quor
{

ComplexDataUIBase::~ComplexDataUIBase()
{
    masterReference.clear();
}

//==============================================================================
ComplexDataUIBase::SourceListener::~SourceListener()
{
    masterReference.clear();
}

void ComplexDataUIBase::SourceNotifier::addSourceListener (SourceListener* l)
{
    for (auto& existing : listeners)
        if (existing.get() == l)
            return;

    listeners.add (l);
}

void ComplexDataUIBase::SourceNotifier::removeSourceListener (SourceListener* l)
{
    for (int i = listeners.size(); --i >= 0;)
        if (listeners.getReference (i).get() == l)
            listeners.remove (i);
}

void ComplexDataUIBase::SourceNotifier::setNewSource (ComplexDataUIBase* newSource)
{
    auto* oldSource = currentSource.get();

    if (oldSource == newSource)
        return;

    // A listener may unregister while it is told.
    for (auto& l : juce::Array<juce::WeakReference<SourceListener>> (listeners))
        if (auto* listener = l.get())
            listener->sourceHasChanged (oldSource, newSource);

    currentSource = newSource;
}

//==============================================================================
ComplexDataUIBase::EditorBase::~EditorBase()
{
    // JUCE insists that no component uses a look-and-feel when it is deleted.
    if (auto* c = component.getComponent(); c != nullptr && ownedLookAndFeel != nullptr
                                            && &c->getLookAndFeel() == ownedLookAndFeel.get())
        c->setLookAndFeel (nullptr);
}

void ComplexDataUIBase::EditorBase::setSpecialLookAndFeel (juce::LookAndFeel* l, bool shouldOwn)
{
    specialLookAndFeel = l;

    std::unique_ptr<juce::LookAndFeel> previouslyOwned;

    if (shouldOwn && l != ownedLookAndFeel.get())
    {
        previouslyOwned = std::move (ownedLookAndFeel);
        ownedLookAndFeel.reset (l);
    }

    if (auto* c = dynamic_cast<juce::Component*> (this))
    {
        component = c;
        c->setLookAndFeel (l);
    }

    // Deleted only now, after the component switched to the new one.
}

} // namespace quor
