#pragma once

#include <juce_events/juce_events.h>

namespace quor
{

/** A message-thread timer that its owner can suspend and resume without forgetting the interval
    it was started with.

    While suspended, `startTimer` and `stopTimer` only record the interval; it takes effect on
    resume. Module classes that own such timers implement `Manager` to suspend them together.
    Use it on the message thread only; `timerCallback` is called there.
*/
class SuspendableTimer
{
public:
    /** Implemented by owners of suspendable timers: forward the state to `suspendTimer` of each. */
    struct Manager
    {
        virtual ~Manager() = default;
        virtual void onSuspendStateChange (bool shouldBeSuspended) = 0;
    };

    SuspendableTimer();
    virtual ~SuspendableTimer();

    virtual void timerCallback() = 0;

    /** Remembers the interval and starts ticking with it unless suspended. */
    void startTimer (int intervalMs);

    /** Forgets the interval and stops ticking unless suspended. */
    void stopTimer();

    /** Suspending stops the ticks; resuming restarts them with the last interval, if any. */
    void suspendTimer (bool shouldBeSuspended);

    bool isSuspended() const noexcept        { return suspended; }
    bool isTimerRunning() const noexcept     { return internalTimer.isTimerRunning(); }

    /** The interval the timer runs with when not suspended, or -1 when it is stopped. */
    int getLastInterval() const noexcept     { return lastInterval; }

private:
    struct Internal : public juce::Timer
    {
        explicit Internal (SuspendableTimer& o) : owner (o) {}
        void timerCallback() override            { owner.timerCallback(); }

        SuspendableTimer& owner;
    };

    Internal internalTimer { *this };
    bool suspended = false;
    int lastInterval = -1;

    JUCE_DECLARE_NON_COPYABLE (SuspendableTimer)
};

} // namespace quor
