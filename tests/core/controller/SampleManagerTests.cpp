#include "core/controller/KillStateHandler.h"
#include "core/controller/SampleManager.h"
#include "core/module_model/Processor.h"
#include "sampler/ModulatorSampler.h"
#include "TestAudioThread.h"
#include "TestController.h"
#include "core/module_model/TestModules.h"
#include "ThreadTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
using quor::MainController;
using quor::Processor;
using quor::test::TestModule;
using quor::SafeFunctionCall;
using quor::SampleThreadPool;
using quor::test::Gate;
using quor::test::TestAudioThread;
using quor::test::waitUntil;
using State = MainController::KillStateHandler::State;
using Status = SafeFunctionCall::Status;

/** A controller with its sample manager, and a record of what the queued calls did. */
struct SampleManagerTest : public ::testing::Test
{
    /** True once the preload job has run out of calls and left the pool. */
    bool jobIsIdle()
    {
        auto& job = sampleManager.getPreloadJob();
        return ! job.isQueued() && ! job.isRunning() && ! sampleManager.isPreloading();
    }

    void record (const std::string& what)
    {
        const std::lock_guard<std::mutex> sl (eventLock);
        events.push_back (what);
    }

    std::vector<std::string> getEvents()
    {
        const std::lock_guard<std::mutex> sl (eventLock);
        return events;
    }

    quor::test::TestController mc;
    MainController::SampleManager& sampleManager = mc.getSampleManager();
    MainController::KillStateHandler& handler = mc.getKillStateHandler();

    std::mutex eventLock;
    std::vector<std::string> events;
};

//==============================================================================
TEST_F (SampleManagerTest, ThreeCallsSilenceTheVoicesOnceAndRunInOrderOnTheSampleThread)
{
    TestAudioThread audio (handler);
    audio.processBlocks (1);

    TestModule a { &mc, "a" }, b { &mc, "b" }, c { &mc, "c" };
    std::atomic<int> numCalls { 0 };
    std::vector<bool> ranWithVoicesKilled;

    for (auto* module : { &a, &b, &c })
    {
        sampleManager.killVoicesAndCall (module, [&, module] (Processor* p)
        {
            EXPECT_EQ (p, module);
            EXPECT_EQ (handler.getCurrentThread(), MainController::KillStateHandler::TargetThread::SampleLoadingThread);
            EXPECT_EQ (juce::Thread::getCurrentThread()->getThreadName(), "Sample Loading Thread");
            ranWithVoicesKilled.push_back (handler.getState() == State::VoicesKilled);
            record (p == &a ? "a" : p == &b ? "b" : "c");
            ++numCalls;
            return Status::OK;
        });
    }

    // The callback resumes once all three are queued, as a host's would after a short stall.
    EXPECT_TRUE (sampleManager.isPreloading());
    audio.startRunning();

    ASSERT_TRUE (waitUntil ([&] { return numCalls.load() == 3 && jobIsIdle(); }));
    ASSERT_TRUE (waitUntil ([&] { return audio.getTimeline().back() == State::Running; }));
    audio.stopRunning();

    EXPECT_EQ (getEvents(), (std::vector<std::string> { "a", "b", "c" }));
    EXPECT_EQ (ranWithVoicesKilled, std::vector<bool> (3, true));

    const std::vector<State> expected { State::Running, State::FadingOut, State::VoicesKilled,
                                        State::FadingIn, State::Running };
    EXPECT_EQ (audio.getTimeline(), expected);
    EXPECT_TRUE (handler.allTicketsFree());
    EXPECT_TRUE (sampleManager.getPreloadMessage().isEmpty());
}

TEST_F (SampleManagerTest, CallsWithoutALiveModuleAreNotRunAndLeaveNoPendingEntry)
{
    TestAudioThread audio (handler);
    audio.processBlocks (1);
    audio.startRunning();

    Gate release;
    std::atomic<bool> blockerDone { false };
    auto deleted = std::make_unique<TestModule> (&mc, "deleted");
    TestModule marked { &mc, "marked" }, blocker { &mc, "blocker" };
    std::atomic<int> numUnexpectedCalls { 0 };

    // Holds the sample loading thread while the other calls are queued behind it.
    sampleManager.killVoicesAndCall (&blocker, [&] (Processor*)
    {
        release.wait();
        blockerDone = true;
        return Status::OK;
    });

    const auto mustNotRun = [&] (Processor*) { ++numUnexpectedCalls; return Status::OK; };

    EXPECT_FALSE (sampleManager.hasPendingFunction (nullptr));
    sampleManager.killVoicesAndCall (nullptr, mustNotRun);
    EXPECT_TRUE (sampleManager.hasPendingFunction (nullptr));

    sampleManager.killVoicesAndCall (deleted.get(), mustNotRun);
    sampleManager.killVoicesAndCall (&marked, mustNotRun);
    EXPECT_TRUE (sampleManager.hasPendingFunction (&marked));

    deleted.reset();
    marked.markPendingDeletion();
    release.open();

    ASSERT_TRUE (waitUntil ([&] { return blockerDone.load() && jobIsIdle(); }));
    EXPECT_EQ (numUnexpectedCalls.load(), 0);
    EXPECT_FALSE (sampleManager.hasPendingFunction (nullptr));
    EXPECT_FALSE (sampleManager.hasPendingFunction (&marked));

    // Their tickets were released all the same.
    EXPECT_TRUE (waitUntil ([&] { return handler.allTicketsFree() && audio.getTimeline().back() == State::Running; }));
    audio.stopRunning();
}

TEST_F (SampleManagerTest, CancelledCallDoesNotHoldUpTheCallsBehindItNorLeaveTheAudioSilent)
{
    TestAudioThread audio (handler);
    audio.processBlocks (1);
    audio.startRunning();

    Gate release;
    TestModule first { &mc, "first" }, second { &mc, "second" };

    sampleManager.killVoicesAndCall (&first, [&] (Processor*)
    {
        release.wait();
        record ("first");
        return Status::cancelled;
    });

    sampleManager.killVoicesAndCall (&second, [&] (Processor*) { record ("second"); return Status::OK; });
    release.open();

    ASSERT_TRUE (waitUntil ([&] { return getEvents().size() == 2 && jobIsIdle(); }));
    EXPECT_EQ (getEvents(), (std::vector<std::string> { "first", "second" }));
    EXPECT_FALSE (sampleManager.hasPendingFunction (&first));
    EXPECT_FALSE (sampleManager.hasPendingFunction (&second));

    EXPECT_TRUE (waitUntil ([&] { return handler.allTicketsFree() && audio.getTimeline().back() == State::Running; }));
    audio.stopRunning();
}

TEST_F (SampleManagerTest, KillCallRunsBeforeWaitingSampleJobsWithoutDroppingThem)
{
    auto& pool = sampleManager.getSampleThreadPool();
    TestModule module { &mc, "module" };

    quor::test::FunctionJob waiting ([&]
    {
        record ("waiting job");
        return SampleThreadPool::Job::Status::Finished;
    });

    // A job that queues another job and then a kill call, as sample loading code on the sample
    // thread might (an expansion installation waits in the pool the same way).
    quor::test::FunctionJob running ([&]
    {
        pool.addJob (&waiting);
        sampleManager.killVoicesAndCall (&module, [&] (Processor*) { record ("kill call"); return Status::OK; });
        record ("running job");
        return SampleThreadPool::Job::Status::Finished;
    });

    pool.addJob (&running);

    ASSERT_TRUE (waitUntil ([&] { return getEvents().size() == 3 && jobIsIdle() && ! running.isQueued() && ! waiting.isQueued(); }));
    EXPECT_EQ (getEvents(), (std::vector<std::string> { "running job", "kill call", "waiting job" }));
    EXPECT_FALSE (waiting.isStopRequested());
}

TEST_F (SampleManagerTest, NoCallIsLostWhileManyThreadsQueueThemAsTheJobComesAndGoes)
{
    TestAudioThread audio (handler);
    audio.processBlocks (1);
    audio.startRunning();

    constexpr int numThreads = 4, callsPerThread = 300;
    TestModule module { &mc, "module" };
    std::atomic<int> numCalls { 0 };
    std::vector<std::thread> threads;

    for (int t = 0; t < numThreads; ++t)
    {
        threads.emplace_back ([&]
        {
            for (int i = 0; i < callsPerThread; ++i)
            {
                sampleManager.killVoicesAndCall (&module, [&] (Processor*) { ++numCalls; return Status::OK; });

                // Now and then let the job run dry, so that calls also arrive while it finishes.
                if (i % 50 == 0)
                    waitUntil ([&] { return ! sampleManager.isPreloading(); }, 2000);
            }
        });
    }

    for (auto& t : threads)
        t.join();

    EXPECT_TRUE (waitUntil ([&] { return numCalls.load() == numThreads * callsPerThread; }, 30000))
        << numCalls.load() << " calls ran";
    EXPECT_TRUE (waitUntil ([&] { return jobIsIdle() && ! sampleManager.hasPendingFunction (&module); }));
    EXPECT_TRUE (waitUntil ([&] { return handler.allTicketsFree() && audio.getTimeline().back() == State::Running; }));
    audio.stopRunning();
}

TEST_F (SampleManagerTest, CallQueuedJustAsTheJobRunsDryStillRuns)
{
    TestModule module { &mc, "module" };
    std::atomic<int> numCalls { 0 };
    const auto count = [&] (Processor*) { ++numCalls; return Status::OK; };

    for (int round = 1; round <= 200; ++round)
    {
        sampleManager.killVoicesAndCall (&module, count);

        // The job clears the preloading flag on its way out, just before the pool marks it idle:
        // a call queued right then must not be left behind.
        const auto spinEnd = std::chrono::steady_clock::now() + std::chrono::seconds (2);

        while (sampleManager.isPreloading() && std::chrono::steady_clock::now() < spinEnd)
            ;

        ASSERT_FALSE (sampleManager.isPreloading()) << "round " << round;

        sampleManager.killVoicesAndCall (&module, count);

        ASSERT_TRUE (waitUntil ([&] { return numCalls.load() == 2 * round; }, 2000)) << "round " << round;
    }

    EXPECT_TRUE (waitUntil ([&] { return jobIsIdle(); }));
}

//==============================================================================
/** Records every preload state it is told, on the thread that tells it. */
struct RecordingPreloadListener : public MainController::SampleManager::PreloadListener
{
    void preloadStateChanged (bool isPreloading) override
    {
        states.push_back (isPreloading);
        calledOnMessageThread = calledOnMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
    }

    std::vector<bool> states;
    bool calledOnMessageThread = true;
};

TEST_F (SampleManagerTest, PreloadListenersHearStartAndEndOnceEachOnTheMessageThread)
{
    RecordingPreloadListener listener;
    auto gone = std::make_unique<RecordingPreloadListener>();

    sampleManager.addPreloadListener (&listener);
    sampleManager.addPreloadListener (&listener);
    sampleManager.addPreloadListener (gone.get());
    gone.reset();

    Gate release;
    TestModule module { &mc, "module" };

    sampleManager.killVoicesAndCall (&module, [&] (Processor*) { release.wait(); return Status::OK; });
    sampleManager.killVoicesAndCall (&module, [&] (Processor*) { return Status::OK; });

    ASSERT_TRUE (quor::test::pumpMessagesUntil ([&] { return ! listener.states.empty(); }));
    release.open();
    ASSERT_TRUE (quor::test::pumpMessagesUntil ([&] { return listener.states.size() >= 2 && jobIsIdle(); }));

    // Two calls, one listener added twice and one destroyed without removing itself: one start
    // and one end.
    EXPECT_EQ (listener.states, (std::vector<bool> { true, false }));
    EXPECT_TRUE (listener.calledOnMessageThread);

    sampleManager.removePreloadListener (nullptr);
    sampleManager.removePreloadListener (&listener);
    sampleManager.killVoicesAndCall (&module, [&] (Processor*) { return Status::OK; });
    ASSERT_TRUE (waitUntil ([&] { return jobIsIdle(); }));
    quor::test::pumpMessagesFor (100);
    EXPECT_EQ (listener.states.size(), 2u);
}

/** A module tree with two samplers, one of them with two sounds and lazy loading. */
struct DiskModeTest : public ::testing::Test
{
    DiskModeTest()
    {
        mc.root = &root;
        root.getHandler()->add (withSounds, nullptr);
        root.getHandler()->add (withoutSounds, nullptr);

        withSounds->setUseLazyLoading (true);

        for (int i = 0; i < 2; ++i)
            withSounds->addSound (std::make_unique<quor::ModulatorSamplerSound>());
    }

    ~DiskModeTest() override
    {
        mc.root = nullptr;
        mc.setIsBeingDeleted();
    }

    /** The preload size of each sound, and whether its buffer is valid. */
    std::vector<std::pair<int, bool>> sounds()
    {
        std::vector<std::pair<int, bool>> result;

        for (int i = 0; i < withSounds->getNumSounds(); ++i)
            result.emplace_back (withSounds->getSound (i)->getPreloadSize(), withSounds->getSound (i)->isPreloadValid());

        return result;
    }

    static constexpr int single = quor::ModulatorSampler::defaultPreloadSize;

    quor::test::ModuleTestController mc;
    quor::test::TestRootChain root { &mc, "Root" };
    quor::ModulatorSampler* withSounds = new quor::ModulatorSampler (&mc, "Sampler1", 4);
    quor::ModulatorSampler* withoutSounds = new quor::ModulatorSampler (&mc, "Sampler2", 4);
    MainController::SampleManager& sampleManager = mc.getSampleManager();
};

TEST_F (DiskModeTest, ModeOneDoublesThePreloadOfEverySamplerAndOtherModesMakeItSingle)
{
    struct Step
    {
        int mode;
        int expectedMultiplier;
    };

    // Mode 2 counts as single; the repeated mode 1 finds nothing to do.
    const Step steps[] = { { 1, 2 }, { 1, 2 }, { 2, 1 }, { 0, 1 }, { 1, 2 } };

    for (const auto& step : steps)
    {
        sampleManager.setDiskMode (step.mode);
        const auto size = step.expectedMultiplier * single;

        EXPECT_EQ (sampleManager.isUsingDoubledPreload(), step.mode == 1) << step.mode;
        EXPECT_EQ (withSounds->getPreloadMultiplier(), step.expectedMultiplier) << step.mode;
        EXPECT_EQ (withoutSounds->getPreloadMultiplier(), step.expectedMultiplier) << step.mode;
        EXPECT_EQ (sounds(), (std::vector<std::pair<int, bool>> (2, { size, true }))) << step.mode;
        EXPECT_TRUE (withSounds->getSound (0)->hasPlayFromPurger());
        EXPECT_EQ (withSounds->getMemoryUsage(), 2 * size * 2 * (juce::int64) sizeof (float)) << step.mode;
        EXPECT_EQ (withoutSounds->getMemoryUsage(), 0);
    }

    // A repeated mode leaves a sampler alone even when it differs.
    withoutSounds->setPreloadMultiplier (1);
    sampleManager.setDiskMode (1);
    EXPECT_EQ (withoutSounds->getPreloadMultiplier(), 1);
}

TEST_F (DiskModeTest, WhilePreloadingIsDeferredSamplersWithSoundsAreOnlyMarked)
{
    sampleManager.setPreloadDeferred (true);
    sampleManager.setDiskMode (1);

    EXPECT_TRUE (withSounds->isPreloadRefreshPending());
    EXPECT_FALSE (withoutSounds->isPreloadRefreshPending());
    EXPECT_EQ (withoutSounds->getPreloadMultiplier(), 2);

    // The sizes are set, but the buffers wait for the next full preload pass.
    EXPECT_EQ (sounds(), (std::vector<std::pair<int, bool>> (2, { 2 * single, false })));
}

TEST_F (DiskModeTest, SoundsOfPlayingSamplersChangeOnlyWithTheVoicesKilled)
{
    auto& handler = mc.getKillStateHandler();
    TestAudioThread audio (handler);
    audio.processBlocks (1);
    audio.startRunning();

    sampleManager.setDiskMode (1);

    ASSERT_TRUE (waitUntil ([&] { return withSounds->getMemoryUsage() > 0 && withoutSounds->getPreloadMultiplier() == 2
                                          && ! sampleManager.isPreloading(); }));
    ASSERT_TRUE (waitUntil ([&] { return handler.allTicketsFree() && audio.getTimeline().back() == State::Running; }));
    audio.stopRunning();

    EXPECT_EQ (sounds(), (std::vector<std::pair<int, bool>> (2, { 2 * single, true })));

    const auto timeline = audio.getTimeline();
    ASSERT_GE (timeline.size(), 3u);
    EXPECT_EQ (timeline[1], State::FadingOut);
    EXPECT_EQ (timeline[2], State::VoicesKilled);
}

//==============================================================================
TEST (SampleManagerTeardown, StopsTheJobAndDiscardsQueuedCallsWithoutRunningThem)
{
    // The module belongs to another controller, so that it may outlive the one torn down here.
    quor::test::TestController moduleController;
    TestModule module { &moduleController, "module" };

    auto mc = std::make_unique<quor::test::TestController>();
    auto& sampleManager = mc->getSampleManager();
    std::atomic<bool> firstSawStop { false }, secondRan { false };
    Gate firstStarted;

    sampleManager.killVoicesAndCall (&module, [&] (Processor*)
    {
        firstStarted.open();
        firstSawStop = waitUntil ([&] { return sampleManager.getPreloadJob().isStopRequested(); });
        return Status::OK;
    });

    sampleManager.killVoicesAndCall (&module, [&] (Processor*) { secondRan = true; return Status::OK; });

    ASSERT_TRUE (firstStarted.wait());
    mc.reset();

    EXPECT_TRUE (firstSawStop.load());
    EXPECT_FALSE (secondRan.load());
}

} // namespace
