#include "core/controller/KillStateHandler.h"
#include "core/controller/LockFreeDispatcher.h"
#include "core/controller/MultiProducerQueue.h"
#include "TestController.h"
#include "ThreadTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace
{
    using quor::Dispatchable;
    using Status = quor::Dispatchable::Status;
    using ReturnStatus = quor::MultithreadedQueueHelpers::ReturnStatus;
    using Dispatcher = quor::MainController::LockFreeDispatcher;

    struct Target : public Dispatchable {};

    /** Records which jobs ran, with what object and on which thread. */
    struct CallLog
    {
        struct Call
        {
            int id;
            Dispatchable* object;
            bool onMessageThread;
        };

        /** A job that logs its call and then returns `result`. */
        Dispatchable::Function job (int id, Status result = Status::Done)
        {
            return [this, id, result] (Dispatchable* d)
            {
                calls.push_back ({ id, d, juce::MessageManager::existsAndIsCurrentThread() });
                return result;
            };
        }

        std::vector<int> ids() const
        {
            std::vector<int> result;

            for (const auto& c : calls)
                result.push_back (c.id);

            return result;
        }

        std::vector<Call> calls;
    };

    class LockFreeDispatcherTest : public ::testing::Test
    {
    protected:
        /** One audio block's step of the kill-state machine, on a thread of its own. */
        void runBlock()
        {
            quor::test::runOnNewThread ([this] { mc.getKillStateHandler().advanceBlockState(); });
        }

        quor::test::TestController mc;
        Dispatcher dispatcher { &mc };
        CallLog log;
        Target target;
    };
}

//==============================================================================
TEST (MultiProducerQueue, DrainFollowsTheReturnStatusAndReleasesEveryElementTaken)
{
    struct Case
    {
        ReturnStatus atElementTwo;
        std::vector<int> firstDrain;
        std::vector<int> secondDrain;
    };

    const Case cases[] = {
        { ReturnStatus::ContinueDraining, { 0, 1, 2, 3, 4 }, {} },
        { ReturnStatus::SkipFurtherCalls, { 0, 1, 2 },       {} },
        { ReturnStatus::AbortDraining,    { 0, 1, 2 },       { 3, 4 } },
    };

    for (const auto& c : cases)
    {
        quor::MultiProducerQueue<std::shared_ptr<int>> queue (32);
        std::vector<std::weak_ptr<int>> pushed;

        for (int i = 0; i < 5; ++i)
        {
            auto e = std::make_shared<int> (i);
            pushed.push_back (e);
            queue.push (std::move (e));
        }

        std::vector<int> called;

        queue.callForEveryElementInQueue ([&] (std::shared_ptr<int>& e)
        {
            called.push_back (*e);
            return *e == 2 ? c.atElementTwo : ReturnStatus::ContinueDraining;
        });

        EXPECT_EQ (called, c.firstDrain) << "status " << (int) c.atElementTwo;

        // Only the elements that stay queued are still alive.
        for (int i = 0; i < 5; ++i)
        {
            const bool stillQueued = std::find (c.secondDrain.begin(), c.secondDrain.end(), i) != c.secondDrain.end();
            EXPECT_EQ (! pushed[(size_t) i].expired(), stillQueued) << "element " << i << ", status " << (int) c.atElementTwo;
        }

        called.clear();
        queue.callForEveryElementInQueue ([&] (std::shared_ptr<int>& e)
        {
            called.push_back (*e);
            return ReturnStatus::ContinueDraining;
        });

        EXPECT_EQ (called, c.secondDrain) << "status " << (int) c.atElementTwo;
    }
}

TEST (MultiProducerQueue, KeepsEachProducersOrder)
{
    constexpr int numThreads = 4;
    constexpr int numPerThread = 2000;

    // Fewer reserved slots than elements: the queue grows instead of refusing.
    quor::MultiProducerQueue<std::pair<int, int>> queue (256);
    std::vector<std::thread> threads;

    for (int t = 0; t < numThreads; ++t)
        threads.emplace_back ([&queue, t]
        {
            for (int i = 0; i < numPerThread; ++i)
                queue.push ({ t, i });
        });

    for (auto& t : threads)
        t.join();

    std::vector<int> next (numThreads, 0);
    bool inOrder = true;

    queue.callForEveryElementInQueue ([&] (std::pair<int, int>& e)
    {
        inOrder = inOrder && e.second == next[(size_t) e.first];
        ++next[(size_t) e.first];
        return ReturnStatus::ContinueDraining;
    });

    EXPECT_TRUE (inOrder);
    EXPECT_EQ (next, std::vector<int> (numThreads, numPerThread));
}

//==============================================================================
TEST_F (LockFreeDispatcherTest, RunsAtOnceOnTheMessageThreadBeforeTheFirstBlock)
{
    dispatcher.callOnMessageThread (&target, log.job (1));

    ASSERT_EQ (log.ids(), std::vector<int> { 1 });
    EXPECT_EQ (log.calls[0].object, &target);

    dispatcher.timerCallback();
    EXPECT_EQ (log.ids(), std::vector<int> { 1 }) << "a finished call must not be queued";
}

TEST_F (LockFreeDispatcherTest, AnUnfinishedImmediateCallRunsOnceMoreFromTheTimer)
{
    // Whatever the immediate call reports other than done, the job runs again on the next tick;
    // a job that is still not done then is dropped, not queued again.
    const std::pair<const char*, Dispatchable::Function> immediateOutcomes[] = {
        { "not done yet", [] (Dispatchable*) { return Status::NotDoneYet; } },
        { "abort",        [] (Dispatchable*) { return Status::Abort; } },
        { "cancelled",    [] (Dispatchable*) { return Status::Cancelled; } },
        { "AbortSignal",  [] (Dispatchable*) -> Status { throw Dispatcher::AbortSignal(); } },
    };

    for (const auto& outcome : immediateOutcomes)
    {
        const auto* name = outcome.first;
        int numCalls = 0;

        dispatcher.callOnMessageThread (&target, [&numCalls, immediate = outcome.second] (Dispatchable* d)
        {
            if (++numCalls == 1)
                return immediate (d);

            return Status::NotDoneYet;
        });

        EXPECT_EQ (numCalls, 1) << name;

        dispatcher.timerCallback();
        EXPECT_EQ (numCalls, 2) << name;

        dispatcher.timerCallback();
        EXPECT_EQ (numCalls, 2) << name;
    }
}

TEST_F (LockFreeDispatcherTest, JobsWaitWhileTheVoicesAreKilled)
{
    auto& killState = mc.getKillStateHandler();

    runBlock();                                     // Starting -> Running
    const auto ticket = killState.requestNewTicket();
    runBlock();                                     // -> FadingOut

    // The voices still sound during the fade-out, so work may run at once.
    dispatcher.callOnMessageThread (&target, log.job (1));
    EXPECT_EQ (log.ids(), std::vector<int> { 1 });

    runBlock();                                     // -> VoicesKilled
    ASSERT_FALSE (killState.isRenderingNormally());

    dispatcher.callOnMessageThread (&target, log.job (2));
    quor::test::runOnNewThread ([&] { dispatcher.callOnMessageThread (&target, log.job (3)); });

    dispatcher.timerCallback();
    EXPECT_EQ (log.ids(), std::vector<int> { 1 });

    // Returning the ticket alone changes nothing until the audio thread has moved on.
    killState.freeTicket (ticket);
    dispatcher.timerCallback();
    EXPECT_EQ (log.ids(), std::vector<int> { 1 });

    runBlock();                                     // -> FadingIn
    dispatcher.timerCallback();

    auto ids = log.ids();
    std::sort (ids.begin(), ids.end());
    EXPECT_EQ (ids, (std::vector<int> { 1, 2, 3 }));

    for (const auto& c : log.calls)
        EXPECT_TRUE (c.onMessageThread) << "job " << c.id;
}

TEST_F (LockFreeDispatcherTest, AnAbortInTheMiddleKeepsTheRestForTheNextTick)
{
    const std::pair<const char*, Dispatchable::Function> aborts[] = {
        { "Abort status", [] (Dispatchable*) { return Status::Abort; } },
        { "AbortSignal",  [] (Dispatchable*) -> Status { throw Dispatcher::AbortSignal(); } },
    };

    for (const auto& a : aborts)
    {
        const auto* name = a.first;
        CallLog calls;
        int numAborts = 0;

        // Queued from one worker thread, so they come out in this order.
        quor::test::runOnNewThread ([&]
        {
            dispatcher.callOnMessageThread (&target, calls.job (1));
            dispatcher.callOnMessageThread (&target, [&numAborts, abort = a.second] (Dispatchable* d)
            {
                ++numAborts;
                return abort (d);
            });
            dispatcher.callOnMessageThread (&target, calls.job (3));
        });

        dispatcher.timerCallback();
        EXPECT_EQ (calls.ids(), std::vector<int> { 1 }) << name;
        EXPECT_EQ (numAborts, 1) << name;

        dispatcher.timerCallback();
        EXPECT_EQ (calls.ids(), (std::vector<int> { 1, 3 })) << name;
        EXPECT_EQ (numAborts, 1) << name << ": the aborting job was removed before it ran";
    }
}

TEST_F (LockFreeDispatcherTest, SkipsJobsWhoseObjectHasDied)
{
    auto doomed = std::make_unique<Target>();

    quor::test::runOnNewThread ([&]
    {
        dispatcher.callOnMessageThread (doomed.get(), log.job (1));
        dispatcher.callOnMessageThread (&target, log.job (2));
    });

    doomed.reset();
    dispatcher.timerCallback();

    EXPECT_EQ (log.ids(), std::vector<int> { 2 });
}

TEST_F (LockFreeDispatcherTest, RunsAJobQueuedWithoutAnObjectFromAWorkerThread)
{
    quor::test::runOnNewThread ([&] { dispatcher.callOnMessageThread (nullptr, log.job (1)); });
    EXPECT_TRUE (log.calls.empty()) << "never called off the message thread";

    dispatcher.timerCallback();

    ASSERT_EQ (log.ids(), std::vector<int> { 1 });
    EXPECT_EQ (log.calls[0].object, nullptr);
    EXPECT_TRUE (log.calls[0].onMessageThread);
}

TEST_F (LockFreeDispatcherTest, ItsOwnTimerRunsQueuedJobs)
{
    quor::test::runOnNewThread ([&] { dispatcher.callOnMessageThread (&target, log.job (1)); });

    EXPECT_TRUE (quor::test::pumpMessagesUntil ([&] { return ! log.calls.empty(); }));
    EXPECT_TRUE (log.calls[0].onMessageThread);
}

TEST_F (LockFreeDispatcherTest, ClearingTheQueueOrDestroyingTheDispatcherCallsNoJob)
{
    quor::test::runOnNewThread ([&] { dispatcher.callOnMessageThread (&target, log.job (1)); });
    dispatcher.clearQueueWithoutCalling();
    dispatcher.timerCallback();

    {
        Dispatcher other (&mc);
        quor::test::runOnNewThread ([&] { other.callOnMessageThread (&target, log.job (2)); });
    }

    EXPECT_TRUE (log.calls.empty());
}

//==============================================================================
namespace
{
    struct CountingPresetListener : public Dispatcher::PresetLoadListener
    {
        void newPresetLoaded() override    { ++numNotifications; }
        int numNotifications = 0;
    };
}

TEST_F (LockFreeDispatcherTest, AddingAPresetLoadListenerNotifiesItAtOnceEveryTime)
{
    CountingPresetListener listener;

    dispatcher.addPresetLoadListener (&listener);
    EXPECT_EQ (listener.numNotifications, 1);

    dispatcher.addPresetLoadListener (&listener);
    EXPECT_EQ (listener.numNotifications, 2) << "an already listed listener is notified again";

    {
        CountingPresetListener shortLived;
        dispatcher.addPresetLoadListener (&shortLived);
    }

    // Null stands for dead entries and must not be called.
    dispatcher.addPresetLoadListener (nullptr);
    dispatcher.removePresetLoadListener (nullptr);
    dispatcher.removePresetLoadListener (&listener);

    EXPECT_EQ (listener.numNotifications, 2);
}
