#pragma once

#include "core/runtime/LockfreeQueue.h"
#include "core/runtime/SuspendableTimer.h"

#include <atomic>

namespace quor
{

/** The one interface timer of a plug-in instance.

    Every 30 ms on the message thread it ticks each started `SimpleTimer`, then delivers the pooled
    change messages that `Broadcaster`s queued since the last tick to their `Listener`s. A pooled
    message is the cheap, coalescing way for any thread, the audio thread included, to say that
    something changed and should be shown: any number of sends between two ticks cost one delivery.

    Owned by the main controller. Ticks, timer registration and deliveries run on the message
    thread; `Broadcaster::sendPooledChangeMessage` may be called from any thread and never locks
    or allocates.
*/
class PooledUIUpdater : public SuspendableTimer
{
public:
    static constexpr int tickIntervalMs = 30;
    static constexpr size_t queueCapacity = 8192;

    //==============================================================================
    /** A callback ticked by the updater while started. Register and unregister with `start` and
        `stop` from any thread; off the message thread the change takes effect once the message
        thread has run it.
    */
    class SimpleTimer
    {
    public:
        SimpleTimer (PooledUIUpdater* updater, bool shouldStart);
        virtual ~SimpleTimer();

        virtual void timerCallback() = 0;

        void startOrStop (bool shouldStart);
        void start()                                { startOrStop (true); }
        void stop()                                 { startOrStop (false); }

        /** The state that the last registration step applied. */
        bool isTimerRunning() const noexcept        { return running.load(); }

    private:
        std::atomic<bool> running { false };
        juce::WeakReference<PooledUIUpdater> updater;

        JUCE_DECLARE_WEAK_REFERENCEABLE (SimpleTimer)
        JUCE_DECLARE_NON_COPYABLE (SimpleTimer)
    };

    class Broadcaster;

    //==============================================================================
    /** Receives the pooled messages of the broadcasters it was added to, on the message thread. */
    class Listener
    {
    public:
        virtual ~Listener();

        virtual void handlePooledMessage (Broadcaster* b) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    //==============================================================================
    /** Sends pooled change messages through the updater it is attached to.

        The listener list has no lock of its own: whoever adds or removes listeners serialises
        that (normally by doing it on the message thread).
    */
    class Broadcaster
    {
    public:
        Broadcaster();
        virtual ~Broadcaster();

        /** Replaces the updater that delivers the messages; null detaches. */
        void attachToUpdater (PooledUIUpdater* newUpdater);

        void addPooledListener (Listener* l);

        /** Removes every entry of the listener; null removes the entries of dead listeners. */
        void removePooledListener (Listener* l);

        /** Queues this broadcaster for delivery on the next tick. Any thread; never waits. A
            message sent while one is pending is merged into it.
        */
        void sendPooledChangeMessage() noexcept;

        bool isPending() const noexcept         { return pending.load(); }

    private:
        friend class PooledUIUpdater;

        void deliver();

        std::atomic<bool> pending { false };
        juce::Array<juce::WeakReference<Listener>> pooledListeners;
        juce::WeakReference<PooledUIUpdater> updater;

        juce::WeakReference<Broadcaster>::Master masterReference;
        friend class juce::WeakReference<Broadcaster>;

        JUCE_DECLARE_NON_COPYABLE (Broadcaster)
    };

    //==============================================================================
    PooledUIUpdater();
    ~PooledUIUpdater() override;

    /** One tick: the started timers, then the queued messages. Message thread only. */
    void timerCallback() override;

private:
    void registerTimer (SimpleTimer* t, bool shouldStart);

    juce::CriticalSection timerLock;
    juce::Array<juce::WeakReference<SimpleTimer>> timers;
    LockfreeQueue<juce::WeakReference<Broadcaster>> pendingBroadcasters { queueCapacity };

    JUCE_DECLARE_WEAK_REFERENCEABLE (PooledUIUpdater)
    JUCE_DECLARE_NON_COPYABLE (PooledUIUpdater)
};

} // namespace quor
