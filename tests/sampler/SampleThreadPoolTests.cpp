#include "sampler/SampleThreadPool.h"
#include "ThreadTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
using quor::SampleThreadPool;
using quor::test::Gate;
using Status = SampleThreadPool::Job::Status;

using quor::test::waitUntil;

/** A pool and a log of the jobs it ran, in order. */
struct SampleThreadPoolTest : public ::testing::Test
{
    struct LoggingJob : public SampleThreadPool::Job
    {
        LoggingJob (SampleThreadPoolTest& t, const juce::String& name, std::function<Status()> f = {})
            : Job (name), test (t), function (std::move (f))
        {
        }

        Status runJob() override
        {
            test.log (getName());
            return function ? function() : Status::Finished;
        }

        SampleThreadPoolTest& test;
        std::function<Status()> function;
    };

    void log (const juce::String& name)
    {
        const std::lock_guard<std::mutex> sl (logLock);
        runs.push_back (name.toStdString());
    }

    std::vector<std::string> getRuns()
    {
        const std::lock_guard<std::mutex> sl (logLock);
        return runs;
    }

    /** A job that keeps the pool's thread busy until `release` opens. */
    std::unique_ptr<LoggingJob> makeBlocker()
    {
        return std::make_unique<LoggingJob> (*this, "blocker", [this]
        {
            blockerStarted.open();
            release.wait();
            return Status::Finished;
        });
    }

    std::mutex logLock;
    std::vector<std::string> runs;
    Gate blockerStarted, release;

    SampleThreadPool pool;
};

//==============================================================================
TEST_F (SampleThreadPoolTest, RunsOnItsOwnNamedThreadAndWakesAtOnceForANewJob)
{
    std::string threadName;
    bool sawItselfRunning = false;

    LoggingJob job (*this, "job", [&]
    {
        threadName = juce::Thread::getCurrentThread()->getThreadName().toStdString();
        sawItselfRunning = pool.getCurrentlyRunningJob() != nullptr && pool.getCurrentlyRunningJob()->isRunning();
        return Status::Finished;
    });

    pool.addJob (&job);
    ASSERT_TRUE (waitUntil ([&] { return ! job.isQueued(); }));

    EXPECT_EQ (threadName, "Sample Loading Thread");
    EXPECT_TRUE (sawItselfRunning);
    EXPECT_EQ (job.getPool(), &pool);
    EXPECT_FALSE (job.isRunning());
    EXPECT_EQ (pool.getCurrentlyRunningJob(), nullptr);

    // The thread is idle again now; a new job must not wait for its 500 ms idle step to end.
    const auto added = std::chrono::steady_clock::now();
    pool.addJob (&job);
    ASSERT_TRUE (waitUntil ([&] { return ! job.isQueued(); }));
    EXPECT_LT (std::chrono::steady_clock::now() - added, std::chrono::milliseconds (400));
}

TEST_F (SampleThreadPoolTest, RunsJobsInQueueOrderAndRequeuesRunAgainAtTheEnd)
{
    auto blocker = makeBlocker();
    int numRunsOfA = 0;

    LoggingJob a (*this, "a", [&] { return ++numRunsOfA == 1 ? Status::RunAgain : Status::Finished; });
    LoggingJob b (*this, "b");
    LoggingJob twice (*this, "twice");

    pool.addJob (blocker.get());
    ASSERT_TRUE (blockerStarted.wait());

    pool.addJob (&a);
    pool.addJob (&b);
    pool.addJob (&twice);
    pool.addJob (&twice);
    release.open();

    ASSERT_TRUE (waitUntil ([&] { return getRuns().size() == 6; }));
    EXPECT_EQ (getRuns(), (std::vector<std::string> { "blocker", "a", "b", "twice", "twice", "a" }));
    EXPECT_TRUE (waitUntil ([&] { return ! a.isQueued() && ! b.isQueued() && ! twice.isQueued(); }));
}

TEST_F (SampleThreadPoolTest, SkipsAJobDestroyedWhileQueued)
{
    auto blocker = makeBlocker();
    auto doomed = std::make_unique<LoggingJob> (*this, "doomed");
    LoggingJob next (*this, "next");

    pool.addJob (blocker.get());
    ASSERT_TRUE (blockerStarted.wait());

    pool.addJob (doomed.get());
    pool.addJob (&next);
    doomed.reset();
    release.open();

    ASSERT_TRUE (waitUntil ([&] { return ! next.isQueued(); }));
    EXPECT_EQ (getRuns(), (std::vector<std::string> { "blocker", "next" }));
}

TEST_F (SampleThreadPoolTest, ClearingPendingTasksWaitsForTheRunningJobAndStopsTheRest)
{
    std::atomic<bool> clearingStarts { false };

    // Still busy for a while after the other thread has gone to clear the queue.
    LoggingJob busy (*this, "busy", [&]
    {
        blockerStarted.open();
        waitUntil ([&] { return clearingStarts.load(); });

        const auto workEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds (100);

        while (std::chrono::steady_clock::now() < workEnd)
            std::this_thread::yield();

        return Status::Finished;
    });

    LoggingJob a (*this, "a"), b (*this, "b"), urgent (*this, "urgent");

    pool.addJob (&busy);
    ASSERT_TRUE (blockerStarted.wait());
    pool.addJob (&a);
    pool.addJob (&b);
    pool.addJobFirst (&urgent);

    std::atomic<bool> busyWasDone { false };

    quor::test::runOnNewThread ([&]
    {
        clearingStarts = true;
        pool.clearPendingTasks();
        busyWasDone = ! busy.isRunning() && getRuns().size() == 1;
    });

    EXPECT_TRUE (busyWasDone.load());

    for (auto* job : { &a, &b, &urgent })
    {
        EXPECT_FALSE (job->isQueued()) << job->getName();
        EXPECT_TRUE (job->isStopRequested()) << job->getName();
    }

    // Nothing else runs afterwards: a job queued now is the next one.
    LoggingJob after (*this, "after");
    pool.addJob (&after);
    ASSERT_TRUE (waitUntil ([&] { return ! after.isQueued(); }));
    EXPECT_EQ (getRuns(), (std::vector<std::string> { "busy", "after" }));
}

TEST_F (SampleThreadPoolTest, JobsAddedFirstRunBeforeWaitingJobsWhichStillRun)
{
    auto blocker = makeBlocker();
    LoggingJob a (*this, "a"), b (*this, "b"), first (*this, "first"), second (*this, "second");

    pool.addJob (blocker.get());
    ASSERT_TRUE (blockerStarted.wait());

    pool.addJob (&a);
    pool.addJob (&b);
    pool.addJobFirst (&first);
    pool.addJobFirst (&second);
    release.open();

    ASSERT_TRUE (waitUntil ([&] { return getRuns().size() == 5; }));
    EXPECT_EQ (getRuns(), (std::vector<std::string> { "blocker", "first", "second", "a", "b" }));

    for (auto* job : { &a, &b, &first, &second })
    {
        EXPECT_TRUE (waitUntil ([job] { return ! job->isQueued(); })) << job->getName();
        EXPECT_FALSE (job->isStopRequested()) << job->getName();
    }
}

TEST_F (SampleThreadPoolTest, JobAddedAgainWhileItRunsStaysQueuedUntilItsSecondRun)
{
    std::atomic<bool> queuedBetweenRuns { false };
    int numRuns = 0;

    LoggingJob between (*this, "between");
    LoggingJob job (*this, "job", [&]
    {
        if (++numRuns == 1)
        {
            pool.addJob (&job);
            pool.addJobFirst (&between);
        }

        return Status::Finished;
    });

    between.function = [&]
    {
        queuedBetweenRuns = job.isQueued() && ! job.isRunning();
        return Status::Finished;
    };

    pool.addJob (&job);

    ASSERT_TRUE (waitUntil ([&] { return getRuns().size() == 3 && ! job.isQueued(); }));
    EXPECT_EQ (getRuns(), (std::vector<std::string> { "job", "between", "job" }));
    EXPECT_TRUE (queuedBetweenRuns.load());
}

TEST (SampleThreadPoolStop, WaitsForARunningJobInsteadOfKillingIt)
{
    auto pool = std::make_unique<SampleThreadPool>();
    std::atomic<bool> finished { false };
    Gate started;

    // Work that takes a while to notice the exit request and to wind down.
    struct SlowJob : public SampleThreadPool::Job
    {
        SlowJob (Gate& g, std::atomic<bool>& f) : Job ("slow"), started (g), finished (f) {}

        Status runJob() override
        {
            started.open();
            waitUntil ([this] { return getPool()->threadShouldExit(); });

            const auto windDownEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds (200);

            while (std::chrono::steady_clock::now() < windDownEnd)
                std::this_thread::yield();

            finished = true;
            return Status::Finished;
        }

        Gate& started;
        std::atomic<bool>& finished;
    } job (started, finished);

    pool->addJob (&job);
    ASSERT_TRUE (started.wait());

    EXPECT_FALSE (pool->stop (20));
    EXPECT_TRUE (finished.load());
    EXPECT_FALSE (pool->isThreadRunning());

    pool.reset();
}

} // namespace
