#include "core/runtime/LockfreeAsyncUpdater.h"
#include "core/runtime/SuspendableTimer.h"
#include "ThreadTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
    struct CountingTimer : public quor::SuspendableTimer
    {
        void timerCallback() override    { ++ticks; }
        int ticks = 0;
    };

    struct CountingUpdater : public quor::LockfreeAsyncUpdater
    {
        void handleAsyncUpdate() override    { ++updates; }
        std::atomic<int> updates { 0 };
    };
}

TEST (SuspendableTimer, KeepsTheIntervalForResume)
{
    CountingTimer t;

    t.suspendTimer (true);
    t.startTimer (50);
    EXPECT_FALSE (t.isTimerRunning());
    EXPECT_EQ (t.getLastInterval(), 50);

    t.suspendTimer (false);
    EXPECT_TRUE (t.isTimerRunning());
    EXPECT_TRUE (quor::test::pumpMessagesUntil ([&] { return t.ticks > 0; }));

    t.suspendTimer (true);
    t.stopTimer();
    t.suspendTimer (false);
    EXPECT_FALSE (t.isTimerRunning()) << "resuming after a stop must not start it";
}

TEST (LockfreeAsyncUpdater, CoalescesTriggersFromSeveralThreads)
{
    CountingUpdater u;
    u.suspend (true);

    std::vector<std::thread> threads;

    for (int i = 0; i < 3; ++i)
        threads.emplace_back ([&] { u.triggerAsyncUpdate(); });

    for (auto& t : threads)
        t.join();

    // Nothing is handled while suspended, and nothing is lost either.
    quor::test::pumpMessagesFor (80);
    EXPECT_EQ (u.updates.load(), 0);
    EXPECT_TRUE (u.isUpdatePending());

    u.suspend (false);
    ASSERT_TRUE (quor::test::pumpMessagesUntil ([&] { return u.updates.load() > 0; }));
    quor::test::pumpMessagesFor (80);
    EXPECT_EQ (u.updates.load(), 1);
}

TEST (LockfreeAsyncUpdater, CancelledTriggerIsNotHandled)
{
    CountingUpdater u;

    u.triggerAsyncUpdate();
    u.cancelPendingUpdate();

    quor::test::pumpMessagesFor (80);
    EXPECT_EQ (u.updates.load(), 0);
}
