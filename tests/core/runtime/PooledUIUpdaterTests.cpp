#include "core/runtime/PooledUIUpdater.h"
#include "ThreadTestHelpers.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using quor::PooledUIUpdater;

namespace
{
    struct CountingTimer : public PooledUIUpdater::SimpleTimer
    {
        using SimpleTimer::SimpleTimer;
        void timerCallback() override       { ++ticks; if (onTick) onTick(); }

        int ticks = 0;
        std::function<void()> onTick;
    };

    struct RecordingListener : public PooledUIUpdater::Listener
    {
        void handlePooledMessage (PooledUIUpdater::Broadcaster* b) override
        {
            received.push_back (b);

            if (onMessage)
                onMessage (b);
        }

        std::vector<PooledUIUpdater::Broadcaster*> received;
        std::function<void (PooledUIUpdater::Broadcaster*)> onMessage;
    };

    struct PooledUIUpdaterTest : public testing::Test
    {
        PooledUIUpdaterTest()
        {
            // The tests drive the ticks themselves.
            updater.suspendTimer (true);
        }

        PooledUIUpdater updater;
    };
}

TEST_F (PooledUIUpdaterTest, CoalescesSendsBetweenTwoTicks)
{
    PooledUIUpdater::Broadcaster b;
    RecordingListener first, second;
    b.attachToUpdater (&updater);
    b.addPooledListener (&first);
    b.addPooledListener (&second);
    b.addPooledListener (&first);

    b.sendPooledChangeMessage();
    b.sendPooledChangeMessage();
    EXPECT_TRUE (b.isPending());

    updater.timerCallback();
    EXPECT_EQ (first.received.size(), 1u);
    EXPECT_EQ (second.received.size(), 1u);
    EXPECT_FALSE (b.isPending());

    updater.timerCallback();
    EXPECT_EQ (first.received.size(), 1u);
}

TEST_F (PooledUIUpdaterTest, SkipsDeadBroadcastersAndListeners)
{
    RecordingListener survivor;
    auto dyingListener = std::make_unique<RecordingListener>();
    auto dyingBroadcaster = std::make_unique<PooledUIUpdater::Broadcaster>();
    PooledUIUpdater::Broadcaster b;

    for (auto* x : { dyingBroadcaster.get(), &b })
    {
        x->attachToUpdater (&updater);
        x->addPooledListener (dyingListener.get());
        x->addPooledListener (&survivor);
        x->sendPooledChangeMessage();
    }

    dyingBroadcaster.reset();
    dyingListener.reset();
    updater.timerCallback();

    ASSERT_EQ (survivor.received.size(), 1u);
    EXPECT_EQ (survivor.received[0], &b);
}

TEST_F (PooledUIUpdaterTest, MessageSentFromAListenerArrivesOnTheNextTick)
{
    PooledUIUpdater::Broadcaster b;
    RecordingListener l;
    b.attachToUpdater (&updater);
    b.addPooledListener (&l);
    l.onMessage = [&] (auto*) { b.sendPooledChangeMessage(); };

    b.sendPooledChangeMessage();
    updater.timerCallback();
    EXPECT_EQ (l.received.size(), 1u);

    updater.timerCallback();
    EXPECT_EQ (l.received.size(), 2u);
}

TEST_F (PooledUIUpdaterTest, DeliversOncePerBroadcasterFromFourProducerThreads)
{
    constexpr int numBroadcasters = 64;
    std::vector<std::unique_ptr<PooledUIUpdater::Broadcaster>> broadcasters;
    RecordingListener l;

    for (int i = 0; i < numBroadcasters; ++i)
    {
        broadcasters.push_back (std::make_unique<PooledUIUpdater::Broadcaster>());
        broadcasters.back()->attachToUpdater (&updater);
        broadcasters.back()->addPooledListener (&l);
    }

    std::vector<std::thread> producers;

    for (int p = 0; p < 4; ++p)
        producers.emplace_back ([&]
        {
            for (int round = 0; round < 100; ++round)
                for (auto& b : broadcasters)
                    b->sendPooledChangeMessage();
        });

    for (auto& t : producers)
        t.join();

    updater.timerCallback();
    EXPECT_EQ (l.received.size(), (size_t) numBroadcasters);
}

TEST_F (PooledUIUpdaterTest, RecoversAfterTheQueueWasFull)
{
    const auto numBroadcasters = PooledUIUpdater::queueCapacity + 256;
    std::vector<std::unique_ptr<PooledUIUpdater::Broadcaster>> broadcasters;
    RecordingListener l;

    for (size_t i = 0; i < numBroadcasters; ++i)
    {
        broadcasters.push_back (std::make_unique<PooledUIUpdater::Broadcaster>());
        broadcasters.back()->attachToUpdater (&updater);
        broadcasters.back()->addPooledListener (&l);
        broadcasters.back()->sendPooledChangeMessage();
    }

    auto& last = *broadcasters.back();
    EXPECT_FALSE (last.isPending()) << "a push that failed must not leave the broadcaster marked";

    updater.timerCallback();
    const auto deliveredFirst = l.received.size();
    EXPECT_GE (deliveredFirst, PooledUIUpdater::queueCapacity);
    EXPECT_LT (deliveredFirst, numBroadcasters);

    last.sendPooledChangeMessage();
    updater.timerCallback();
    ASSERT_EQ (l.received.size(), deliveredFirst + 1);
    EXPECT_EQ (l.received.back(), &last);
}

TEST_F (PooledUIUpdaterTest, TicksOnlyStartedTimers)
{
    CountingTimer started (&updater, true), stopped (&updater, false), orphan (nullptr, true);

    started.start();
    orphan.start();
    updater.timerCallback();

    EXPECT_EQ (started.ticks, 1);
    EXPECT_EQ (stopped.ticks, 0);
    EXPECT_EQ (orphan.ticks, 0);
    EXPECT_FALSE (orphan.isTimerRunning());

    started.stop();
    stopped.start();
    updater.timerCallback();

    EXPECT_EQ (started.ticks, 1);
    EXPECT_EQ (stopped.ticks, 1);
}

TEST_F (PooledUIUpdaterTest, TimerStartedInATickRunsInTheSamePass)
{
    CountingTimer late (&updater, false);
    CountingTimer early (&updater, true);
    early.onTick = [&] { late.start(); };

    updater.timerCallback();
    EXPECT_EQ (early.ticks, 1);
    EXPECT_EQ (late.ticks, 1);

    early.onTick = [&] { early.stop(); };
    updater.timerCallback();
    updater.timerCallback();
    EXPECT_EQ (early.ticks, 2);
    EXPECT_EQ (late.ticks, 3);
}

TEST_F (PooledUIUpdaterTest, TimerStartedOffTheMessageThreadRunsAfterThePostedStep)
{
    CountingTimer t (&updater, false);

    quor::test::runOnNewThread ([&] { t.start(); });
    EXPECT_FALSE (t.isTimerRunning());

    updater.timerCallback();
    EXPECT_EQ (t.ticks, 0);

    ASSERT_TRUE (quor::test::pumpMessagesUntil ([&] { return t.isTimerRunning(); }));
    updater.timerCallback();
    EXPECT_EQ (t.ticks, 1);
}

TEST_F (PooledUIUpdaterTest, TimerDestroyedOffTheMessageThreadIsPurged)
{
    auto t = std::make_unique<CountingTimer> (&updater, true);
    quor::test::runOnNewThread ([&] { t.reset(); });

    updater.timerCallback();
    quor::test::pumpMessagesFor (20);
    updater.timerCallback();
    SUCCEED();
}

TEST (PooledUIUpdater, ObjectsOutlivingTheUpdaterDoNothing)
{
    auto updater = std::make_unique<PooledUIUpdater>();
    CountingTimer t (updater.get(), false);
    PooledUIUpdater::Broadcaster b;
    RecordingListener l;
    b.attachToUpdater (updater.get());
    b.addPooledListener (&l);
    b.sendPooledChangeMessage();

    updater.reset();

    b.sendPooledChangeMessage();
    t.start();
    EXPECT_FALSE (t.isTimerRunning());
    EXPECT_TRUE (l.received.empty());
}

TEST (PooledUIUpdater, TicksFromItsOwnTimer)
{
    PooledUIUpdater updater;
    CountingTimer t (&updater, true);

    EXPECT_TRUE (quor::test::pumpMessagesUntil ([&] { return t.ticks >= 2; }));
}
