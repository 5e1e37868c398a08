#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <memory>

namespace quor
{

class PooledUIUpdater;

/** The change events of a complex data object and the listeners that receive them.

    Each data object owns one. Listeners live in a fixed array of weak references, so adding one
    never allocates a slot and a listener that died without unregistering is skipped. Events are
    delivered either synchronously on the sending thread, under the updater's recursive mutex, or
    coalesced into one pending event that the interface timer delivers on the message thread: a
    stronger event type displaces a weaker one, an equal one replaces the value.

    Threads: adding and removing listeners and synchronous sends take the mutex and may run on any
    thread but the audio thread. Asynchronous sends and `sendDisplayIndexMessage` never lock or
    allocate and may run on the audio thread; the pending event is one atomic word of type and
    payload, so asynchronous values are numbers or nothing (other values travel as void).
*/
class ComplexDataUIUpdaterBase
{
public:
    /** A higher value is the stronger event: it wins when events are coalesced. */
    enum class EventType : int
    {
        Idle = 0,           ///< nothing pending; never delivered
        DisplayIndex,       ///< the displayed position changed; the position as a double
        ContentChange,      ///< the data changed; the changed index, -1 for all of it
        ContentRedirected   ///< the object got a new buffer, size, range or file; void
    };

    /** Receives the events of the data objects it was added to. */
    class EventListener
    {
    public:
        virtual ~EventListener();

        virtual void onComplexDataEvent (EventType type, juce::var value) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (EventListener)
    };

    static constexpr int numListenerSlots = 128;

    /** The last slot stays empty: a listener beyond this many is refused. */
    static constexpr int maxNumListeners = numListenerSlots - 1;

    ComplexDataUIUpdaterBase();
    virtual ~ComplexDataUIUpdaterBase();

    /** Adds a listener unless it is already there or the list is full; dead entries are reclaimed
        first. Returns whether the listener is registered afterwards.
    */
    bool addEventListener (EventListener* l);
    void removeEventListener (EventListener* l);

    /** The one entry for all events.

        With `juce::sendNotificationSync` the listeners are called now, each followed by the
        current display position unless the event is a `DisplayIndex`. An unforced synchronous
        send is dropped when an event that covers it is still pending (a stronger one, or the same
        one); a pending event is cleared only by delivering it. Any other notification kind but
        `dontSendNotification` makes the event pending for the next interface tick.
    */
    void sendMessage (EventType type, const juce::var& value, juce::NotificationType notification,
                      bool forceUpdate = false);

    /** Lock-free, allocation-free post of a display position for the next tick; the audio
        thread's way to move a play head.
    */
    void sendDisplayIndexMessage (float position) noexcept;

    float getLastDisplayValue() const noexcept      { return lastDisplayValue.load (std::memory_order_relaxed); }

    /** Sets the interface timer that delivers pending events; only the first non-null one is
        kept.
    */
    void setGlobalUIUpdater (PooledUIUpdater* updater);
    PooledUIUpdater* getGlobalUIUpdater() const noexcept    { return globalUIUpdater.load(); }

    int getNumListeners() const;

private:
    class Updater;

    using PendingWord = juce::uint64;

    static PendingWord encode (EventType type, const juce::var& value) noexcept;
    static EventType getType (PendingWord word) noexcept;
    static juce::var decodeValue (PendingWord word);

    void post (EventType type, PendingWord word) noexcept;
    void deliverPendingEvent();
    void startUpdaterIfNeeded();
    void removeDeadListeners();
    void removeSlot (int index);

    juce::CriticalSection lock;
    std::atomic<PooledUIUpdater*> globalUIUpdater { nullptr };
    std::unique_ptr<Updater> updater;
    std::atomic<bool> updaterCreated { false };

    std::atomic<float> lastDisplayValue { 1.0f };
    std::atomic<PendingWord> pendingEvent { 0 };

    std::array<juce::WeakReference<EventListener>, numListenerSlots> listeners;
    std::atomic<int> numListeners { 0 };

    JUCE_DECLARE_NON_COPYABLE (ComplexDataUIUpdaterBase)
};

} // namespace quor
