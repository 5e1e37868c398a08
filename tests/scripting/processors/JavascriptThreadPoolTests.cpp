#include "core/controller/KillStateHandler.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "scripting/processors/JavascriptThreadPool.h"
#include "TestController.h"
#include "ThreadTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

using quor::JavascriptProcessor;
using quor::JavascriptThreadPool;
using Task = JavascriptThreadPool::Task;

namespace
{
    /** A pool whose thread is not started, so the test decides when its queues are worked. */
    struct JavascriptThreadPoolTest : public testing::Test
    {
        /** A task that records its name and returns the given result. */
        Task::Function record (const juce::String& name, juce::Result result = juce::Result::ok())
        {
            return [this, name, result] (JavascriptProcessor&)
            {
                log.add (name);
                return result;
            };
        }

        void addFromWorkerThread (Task::Type type, JavascriptProcessor* p, const Task::Function& f)
        {
            quor::test::runOnNewThread ([&] { pool.addJob (type, p, f); });
        }

        quor::test::TestController mc;
        JavascriptThreadPool pool { &mc };
        JavascriptProcessor first, second;
        juce::StringArray log;
    };
}

TEST_F (JavascriptThreadPoolTest, RunsAtOnceOnTheMessageThreadBeforeAudioStarts)
{
    pool.addJob (Task::LowPriorityCallback, &first, record ("now"));
    EXPECT_EQ (log, juce::StringArray ("now"));
}

TEST_F (JavascriptThreadPoolTest, DropsJobsHandedInOnAnAudioThread)
{
    quor::test::runOnNewThread ([&]
    {
        mc.getKillStateHandler().registerAudioThread();

        for (auto type : { Task::Compilation, Task::LowPriorityCallback, Task::DeferredPaintRoutine })
            pool.addJob (type, &first, record ("audio"));
    });

    pool.executeQueues();
    EXPECT_TRUE (log.isEmpty());
}

TEST_F (JavascriptThreadPoolTest, WorksCompilationsThenCallbacksThenPaintRoutines)
{
    addFromWorkerThread (Task::DeferredPaintRoutine, &second, record ("paint"));
    addFromWorkerThread (Task::LowPriorityCallback, &second, record ("callback"));
    addFromWorkerThread (Task::Compilation, &first, record ("compile"));

    pool.executeQueues();

    // The compilation empties the callback and paint queues queued before it.
    EXPECT_EQ (log, juce::StringArray ("compile"));

    log.clear();
    addFromWorkerThread (Task::DeferredPaintRoutine, &second, record ("paint"));
    addFromWorkerThread (Task::LowPriorityCallback, &second, record ("callback"));
    pool.executeQueues();

    EXPECT_EQ (log, juce::StringArray ("callback", "paint"));
}

TEST_F (JavascriptThreadPoolTest, ErrorInACallbackEndsThePassAndEmptiesThePaintQueue)
{
    addFromWorkerThread (Task::LowPriorityCallback, &first, record ("failing", juce::Result::fail ("oops")));
    addFromWorkerThread (Task::LowPriorityCallback, &first, record ("later"));
    addFromWorkerThread (Task::DeferredPaintRoutine, &first, record ("paint"));

    EXPECT_EQ (pool.executeQueues(), "oops");
    EXPECT_EQ (log, juce::StringArray ("failing"));

    pool.executeQueues();
    EXPECT_EQ (log, juce::StringArray ("failing", "later"));
}

TEST_F (JavascriptThreadPoolTest, TasksReportWhyTheyCannotRun)
{
    auto dying = std::make_unique<JavascriptProcessor>();
    const Task orphan (Task::LowPriorityCallback, dying.get(), record ("never"));
    dying.reset();

    const Task empty (Task::LowPriorityCallback, &first, {});

    EXPECT_EQ (orphan.call (pool).getErrorMessage(), "Processor deleted");
    EXPECT_EQ (empty.call (pool).getErrorMessage(), "invalid function");
}

TEST_F (JavascriptThreadPoolTest, ShutdownDiscardsQueuedWorkAndGivesBackTickets)
{
    // Once audio runs, a queued compilation holds a kill ticket. The audio thread stays alive so
    // that no later thread inherits its identity.
    quor::test::Gate audioStarted, testDone;

    std::thread audio ([&]
    {
        mc.getKillStateHandler().registerAudioThread();
        mc.getKillStateHandler().advanceBlockState();
        audioStarted.open();
        testDone.wait();
    });

    ASSERT_TRUE (audioStarted.wait());

    addFromWorkerThread (Task::Compilation, &first, record ("compile"));
    EXPECT_FALSE (mc.getKillStateHandler().allTicketsFree());

    pool.shutdown();
    EXPECT_TRUE (mc.getKillStateHandler().allTicketsFree());

    pool.executeQueues();
    EXPECT_TRUE (log.isEmpty());

    testDone.open();
    audio.join();
}

TEST (JavascriptThreadPool, RunsQueuedWorkOnItsOwnThread)
{
    quor::test::TestController mc;
    JavascriptProcessor p;
    std::atomic<juce::Thread::ThreadID> ranOn { nullptr };
    quor::test::Gate ran;

    quor::test::runOnNewThread ([&]
    {
        mc.getJavascriptThreadPool().addJob (Task::LowPriorityCallback, &p, [&] (JavascriptProcessor&)
        {
            ranOn = juce::Thread::getCurrentThreadId();
            ran.open();
            return juce::Result::ok();
        });
    });

    ASSERT_TRUE (ran.wait());
    EXPECT_EQ (ranOn.load(), mc.getJavascriptThreadPool().getThreadId());
}
