#pragma once

#include "core/runtime/PooledUIUpdater.h"

namespace quor
{

class SafeChangeBroadcaster;

/** Receives change messages of `SafeChangeBroadcaster`s, direct or pooled, on the message thread,
    through the one callback `changeListenerCallback`. Listeners are held weakly and never have to
    unregister.
*/
class SafeChangeListener : public PooledUIUpdater::Listener
{
public:
    ~SafeChangeListener() override;

    /** A pooled message of a `SafeChangeBroadcaster` reaches `changeListenerCallback`; any other
        kind of broadcaster arrives there as null.
    */
    void handlePooledMessage (PooledUIUpdater::Broadcaster* b) override;

    virtual void changeListenerCallback (SafeChangeBroadcaster* b) = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (SafeChangeListener)
};

/** A change broadcaster that holds its listeners by weak reference.

    `sendChangeMessage` calls the listeners at once on the message thread (or on the thread that
    holds the message-manager lock) and posts one coalesced delivery from any other thread. Because
    posting a message may allocate, the audio thread uses `sendPooledChangeMessage` instead.
    Add and remove listeners on the message thread; a listener may do so from within its callback.
*/
class SafeChangeBroadcaster : public PooledUIUpdater::Broadcaster
{
public:
    explicit SafeChangeBroadcaster (const juce::String& name = {});
    ~SafeChangeBroadcaster() override;

    void sendChangeMessage();

    void addChangeListener (SafeChangeListener* l);

    /** Removes every entry of the listener; null removes the entries of dead listeners. */
    void removeChangeListener (SafeChangeListener* l);

    const juce::String& getName() const noexcept    { return name; }

private:
    struct AsyncBroadcaster : public juce::AsyncUpdater
    {
        explicit AsyncBroadcaster (SafeChangeBroadcaster& o) : owner (o) {}
        void handleAsyncUpdate() override               { owner.sendChangeMessage(); }

        SafeChangeBroadcaster& owner;
    };

    juce::String name;
    AsyncBroadcaster asyncBroadcaster { *this };
    juce::CriticalSection listenerLock;
    juce::Array<juce::WeakReference<SafeChangeListener>> listeners;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SafeChangeBroadcaster)
    JUCE_DECLARE_NON_COPYABLE (SafeChangeBroadcaster)
};

} // namespace quor
