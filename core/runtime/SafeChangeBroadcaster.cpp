#include "core/runtime/SafeChangeBroadcaster.h"

namespace quor
{

SafeChangeListener::~SafeChangeListener()
{
    masterReference.clear();
}

void SafeChangeListener::handlePooledMessage (PooledUIUpdater::Broadcaster* b)
{
    changeListenerCallback (dynamic_cast<SafeChangeBroadcaster*> (b));
}

//==============================================================================
SafeChangeBroadcaster::SafeChangeBroadcaster (const juce::String& broadcasterName)
    : name (broadcasterName)
{
}

SafeChangeBroadcaster::~SafeChangeBroadcaster()
{
    asyncBroadcaster.cancelPendingUpdate();
    masterReference.clear();

    const juce::ScopedLock sl (listenerLock);
    listeners.clear();
}

void SafeChangeBroadcaster::addChangeListener (SafeChangeListener* l)
{
    {
        const juce::ScopedLock sl (listenerLock);

        for (auto& r : listeners)
            if (r.get() == l)
                return;

        listeners.add (l);
    }

    addPooledListener (l);
}

void SafeChangeBroadcaster::removeChangeListener (SafeChangeListener* l)
{
    {
        const juce::ScopedLock sl (listenerLock);

        for (int i = listeners.size(); --i >= 0;)
            if (listeners.getReference (i).get() == l)
                listeners.remove (i);
    }

    removePooledListener (l);
}

void SafeChangeBroadcaster::sendChangeMessage()
{
    if (! juce::MessageManager::existsAndIsLockedByCurrentThread())
    {
        asyncBroadcaster.triggerAsyncUpdate();
        return;
    }

    const juce::ScopedLock sl (listenerLock);

    // A callback may add or remove listeners. The size is read again for every element, so
    // listeners added meanwhile are called too; after a change the scan starts over and skips
    // the listeners already called, so nobody is skipped or called twice.
    juce::Array<SafeChangeListener*> called;

    for (int i = 0; i < listeners.size(); ++i)
    {
        auto* l = listeners.getReference (i).get();

        if (l == nullptr)
        {
            listeners.remove (i--);
            continue;
        }

        if (called.contains (l))
            continue;

        called.add (l);
        l->changeListenerCallback (this);

        if (i >= listeners.size() || listeners.getReference (i).get() != l)
            i = -1;
    }
}

} // namespace quor
