#pragma once

#include <juce_events/juce_events.h>

namespace quor
{

/** Holds the state of the overlay that covers the interface when the plug-in cannot work
    normally, and tells its listeners about it.

    Any thread sets a state with an optional custom message; the listeners get it asynchronously
    on the message thread, with the state and message as they are at delivery, so several sends
    between two deliveries cost one call per listener. Once `CriticalCustomErrorMessage` has been
    sent the state never changes again, so a critical message stays on screen.

    A base of the main controller. `sendOverlayMessage` and `addOverlayListener` may be called
    from any thread; sending takes a spin lock for a few instructions and posts one message
    through JUCE's message queue, so it is not meant for the audio thread. Listeners are called on
    the message thread with the listener lock held; destroy the broadcaster on the message thread.
*/
class OverlayMessageBroadcaster
{
public:
    /** Overlay states with fixed values. */
    enum State : int
    {
        AppDataDirectoryNotFound = 0,
        CriticalCustomErrorMessage = 8,     // shows the custom message; final once set
        SamplesNotInstalled = 9,
        SamplesNotFound = 10,
        IllegalBufferSize = 11,
        CustomErrorMessage = 12,            // shows the custom message
        CustomInformation = 13              // shows the custom message
    };

    /** Told about overlay changes on the message thread. Held by weak reference. */
    class Listener
    {
    public:
        virtual void overlayMessageSent (int state, const juce::String& message) = 0;

        virtual ~Listener();

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    OverlayMessageBroadcaster();
    virtual ~OverlayMessageBroadcaster();

    /** Sets the state and the custom message and schedules a delivery, unless the critical state
        is already set. Any thread.
    */
    void sendOverlayMessage (int newState, const juce::String& customMessage);

    /** Adds the listener unless it is already listed. Any thread. */
    void addOverlayListener (Listener* l);

    /** Removes every entry of the listener; with null, every entry whose listener has died. */
    void removeOverlayListener (Listener* l);

    /** The standard text of a state, or an empty string for states that show the custom message
        and for unknown values.
    */
    static juce::String getOverlayTextMessage (int state);

    int getCurrentOverlayState() const noexcept;

private:
    struct InternalAsyncUpdater : public juce::AsyncUpdater
    {
        explicit InternalAsyncUpdater (OverlayMessageBroadcaster& o) : owner (o) {}
        void handleAsyncUpdate() override    { owner.deliver(); }

        OverlayMessageBroadcaster& owner;
    };

    void deliver();

    int state = AppDataDirectoryNotFound;
    juce::String customMessage;
    juce::SpinLock stateLock;
    InternalAsyncUpdater updater { *this };

    juce::CriticalSection listenerLock;
    juce::Array<juce::WeakReference<Listener>> listeners;

    JUCE_DECLARE_NON_COPYABLE (OverlayMessageBroadcaster)
};

} // namespace quor
