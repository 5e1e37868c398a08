#include "core/controller/KillStateHandler.h"
#include "core/controller/LockHelpers.h"
#include "core/controller/SampleManager.h"
#include "core/controller/SuspendHelpers.h"
#include "core/module_model/Processor.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "scripting/processors/JavascriptThreadPool.h"
#include "TestAudioThread.h"
#include "TestController.h"
#include "core/module_model/TestModules.h"
#include "ThreadTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
using quor::MainController;
using quor::Processor;
using quor::SafeFunctionCall;
using quor::SuspendHelpers;
using quor::test::Gate;
using quor::test::TestAudioThread;
using quor::test::waitUntil;
using KillStateHandler = MainController::KillStateHandler;
using State = KillStateHandler::State;
using TargetThread = KillStateHandler::TargetThread;

struct KillStateHandlerTest : public ::testing::Test
{
    quor::test::TestController mc;
    KillStateHandler& handler = mc.getKillStateHandler();
    quor::test::TestModule module { &mc, "module" };
};

std::string threadName()
{
    auto* t = juce::Thread::getCurrentThread();
    return t != nullptr ? t->getThreadName().toStdString() : std::string();
}

//==============================================================================
TEST_F (KillStateHandlerTest, BeforeTheFirstBlockWorkRunsAtOnceAndTakesNoTicket)
{
    EXPECT_FALSE (handler.hasStarted());
    EXPECT_EQ (handler.getState(), State::Starting);
    EXPECT_FALSE (handler.isRenderingNormally());

    {
        SuspendHelpers::ScopedTicket ticket (&mc);
        EXPECT_EQ (ticket.getTicket(), 0);
        EXPECT_TRUE (handler.allTicketsFree());
    }

    for (auto target : { TargetThread::SampleLoadingThread, TargetThread::ScriptingThread })
    {
        quor::test::runOnNewThread ([&]
        {
            const auto caller = std::this_thread::get_id();
            std::thread::id ranOn;

            EXPECT_TRUE (handler.deferToThread (&module, [&] (Processor* p)
            {
                EXPECT_EQ (p, &module);
                ranOn = std::this_thread::get_id();
                return SafeFunctionCall::Status::OK;
            }, target));

            EXPECT_EQ (ranOn, caller);
        });
    }
}

TEST_F (KillStateHandlerTest, TicketHeldForSomeBlocksFadesOutStaysSilentAndFadesInOnce)
{
    struct Case
    {
        int blocksHeld;
        std::vector<State> whileHeld, afterFree;
    };

    const auto killed = State::VoicesKilled;

    // A fade-out always ends in one silent block, even when the ticket is gone by then.
    const Case cases[] = {
        { 1,  { State::FadingOut },                                       { killed, State::FadingIn, State::Running } },
        { 2,  { State::FadingOut, killed },                               { State::FadingIn, State::Running } },
        { 10, { State::FadingOut, killed, killed, killed, killed, killed,
                killed, killed, killed, killed },                         { State::FadingIn, State::Running } },
    };

    TestAudioThread audio (handler);
    ASSERT_EQ (audio.processBlocks (1), std::vector<State> { State::Running });
    EXPECT_TRUE (handler.hasStarted());

    for (const auto& c : cases)
    {
        Gate taken, release;

        std::thread worker ([&]
        {
            SuspendHelpers::ScopedTicket ticket (&mc);
            EXPECT_NE (ticket.getTicket(), 0);
            taken.open();
            release.wait();
        });

        ASSERT_TRUE (taken.wait());
        EXPECT_EQ (audio.processBlocks (c.blocksHeld), c.whileHeld) << c.blocksHeld << " blocks";

        release.open();
        worker.join();

        EXPECT_EQ (audio.processBlocks ((int) c.afterFree.size()), c.afterFree) << c.blocksHeld << " blocks";
        EXPECT_EQ (audio.processBlocks (1), std::vector<State> { State::Running });
    }
}

TEST_F (KillStateHandlerTest, TicketTakenAndFreedBetweenTwoBlocksChangesNothing)
{
    TestAudioThread audio (handler);
    audio.processBlocks (1);

    quor::test::runOnNewThread ([&] { SuspendHelpers::ScopedTicket ticket (&mc); });

    EXPECT_EQ (audio.processBlocks (3), std::vector<State> (3, State::Running));
}

TEST_F (KillStateHandlerTest, MovingATicketHandsItOverAndLeavesTheSourceEmpty)
{
    TestAudioThread audio (handler);
    audio.processBlocks (1);

    SuspendHelpers::ScopedTicket source (&mc);
    const auto t = source.getTicket();

    {
        SuspendHelpers::ScopedTicket target (std::move (source));
        EXPECT_EQ (target.getTicket(), t);
        EXPECT_EQ (source.getTicket(), 0);
        EXPECT_FALSE (handler.allTicketsFree());
    }

    EXPECT_TRUE (handler.allTicketsFree());
}

//==============================================================================
TEST_F (KillStateHandlerTest, TicketsWrapAfter65535AndNeverIssueZero)
{
    for (int i = 1; i <= 65535; ++i)
    {
        const auto t = handler.requestNewTicket();

        if (t != i)
        {
            ADD_FAILURE() << "ticket " << i << " was " << t;
            break;
        }

        handler.freeTicket (t);
    }

    const auto wrapped = handler.requestNewTicket();
    EXPECT_EQ (wrapped, 1);
    EXPECT_TRUE (handler.freeTicket (wrapped));
}

TEST_F (KillStateHandlerTest, FreeingATicketThatIsNotPendingChangesNothing)
{
    const auto t = handler.requestNewTicket();

    EXPECT_FALSE (handler.freeTicket ((std::uint16_t) (t + 1)));
    EXPECT_FALSE (handler.allTicketsFree());

    EXPECT_TRUE (handler.freeTicket (t));
    EXPECT_TRUE (handler.allTicketsFree());
    EXPECT_FALSE (handler.freeTicket (t));
}

TEST_F (KillStateHandlerTest, CountsAtMost4095SimultaneousTickets)
{
    std::vector<std::uint16_t> tickets;

    for (int i = 0; i < 4096; ++i)
        tickets.push_back (handler.requestNewTicket());

    for (int i = 0; i < 4095; ++i)
        EXPECT_TRUE (handler.freeTicket (tickets[(size_t) i])) << i;

    // The 4096th went to the spare slot: it never counted and cannot be found.
    EXPECT_TRUE (handler.allTicketsFree());
    EXPECT_FALSE (handler.freeTicket (tickets.back()));
}

//==============================================================================
TEST_F (KillStateHandlerTest, DeferToSampleThreadFromMessageThreadRunsThereWhileVoicesAreKilled)
{
    TestAudioThread audio (handler);
    audio.processBlocks (1);
    audio.startRunning();

    Gate ran;
    std::string ranOn;
    TargetThread kind = TargetThread::Free;
    State stateDuringCall = State::Starting;

    EXPECT_FALSE (handler.deferToThread (&module, [&] (Processor* p)
    {
        EXPECT_EQ (p, &module);
        ranOn = threadName();
        kind = handler.getCurrentThread();
        stateDuringCall = handler.getState();
        ran.open();
        return SafeFunctionCall::Status::OK;
    }, TargetThread::SampleLoadingThread));

    ASSERT_TRUE (ran.wait());
    EXPECT_EQ (ranOn, "Sample Loading Thread");
    EXPECT_EQ (kind, TargetThread::SampleLoadingThread);
    EXPECT_EQ (stateDuringCall, State::VoicesKilled);

    EXPECT_TRUE (waitUntil ([&] { return handler.allTicketsFree() && audio.getTimeline().back() == State::Running; }));
    audio.stopRunning();

    const std::vector<State> expected { State::Running, State::FadingOut, State::VoicesKilled,
                                        State::FadingIn, State::Running };
    EXPECT_EQ (audio.getTimeline(), expected);
}

TEST_F (KillStateHandlerTest, DeferToScriptingThreadRunsTheFunctionOnTheScriptModuleThere)
{
    struct ScriptModule : public quor::test::TestModule, public quor::JavascriptProcessor
    {
        using TestModule::TestModule;
    } scriptModule { &mc, "script" };

    TestAudioThread audio (handler);
    audio.processBlocks (1);
    audio.startRunning();

    Gate ran;
    std::string ranOn;
    Processor* calledWith = nullptr;

    EXPECT_FALSE (handler.deferToThread (&scriptModule, [&] (Processor* p)
    {
        calledWith = p;
        ranOn = threadName();
        ran.open();
        return SafeFunctionCall::Status::OK;
    }, TargetThread::ScriptingThread));

    ASSERT_TRUE (ran.wait());

    // The pool still reads the module's weak reference after the call: stop it before the module
    // goes away.
    mc.getJavascriptThreadPool().shutdown();

    EXPECT_EQ (calledWith, static_cast<Processor*> (&scriptModule));
    EXPECT_EQ (ranOn, "Javascript Thread");

    audio.stopRunning();
}

TEST_F (KillStateHandlerTest, DeferToThreadOnTheTargetThreadRunsInlineOnceVoicesAreKilled)
{
    TestAudioThread audio (handler);
    audio.processBlocks (1);
    audio.startRunning();

    struct Case
    {
        bool voicesAlreadyKilled;
    };

    for (const auto c : { Case { false }, Case { true } })
    {
        SuspendHelpers::ScopedTicket otherWork;

        if (c.voicesAlreadyKilled)
        {
            otherWork = SuspendHelpers::ScopedTicket (&mc);
            ASSERT_TRUE (waitUntil ([&] { return handler.getState() == State::VoicesKilled; }));
        }

        bool deferredResult = false, ranInline = false;
        State stateDuringCall = State::Starting;

        ASSERT_TRUE (quor::test::runOnSampleLoadingThread (mc, [&]
        {
            const auto caller = std::this_thread::get_id();

            deferredResult = handler.deferToThread (&module, [&] (Processor*)
            {
                ranInline = std::this_thread::get_id() == caller;
                stateDuringCall = handler.getState();
                return SafeFunctionCall::Status::OK;
            }, TargetThread::SampleLoadingThread);
        }));

        EXPECT_TRUE (deferredResult);
        EXPECT_TRUE (ranInline);
        EXPECT_EQ (stateDuringCall, State::VoicesKilled);

        otherWork = {};
        EXPECT_TRUE (handler.allTicketsFree());
    }

    audio.stopRunning();
}

TEST_F (KillStateHandlerTest, KillWaitTimeoutStillRunsTheWorkUnderTheAudioLockAndReportsIt)
{
    // The host stops calling the audio callback after one block: the voices never fall silent.
    TestAudioThread audio (handler);
    audio.processBlocks (1);

    std::atomic<int> numReports { 0 };
    std::atomic<int> reportedWait { 0 };
    std::atomic<TargetThread> reportedThread { TargetThread::Free };

    handler.setKillTimeoutReporter ([&] (TargetThread t, int ms)
    {
        reportedThread = t;
        reportedWait = ms;
        ++numReports;
    });

    enum class Caller { MessageThread, SampleLoadingThread };

    for (auto caller : { Caller::MessageThread, Caller::SampleLoadingThread })
    {
        numReports = 0;
        Gate ran;
        bool heldAudioLock = false;
        bool heldIteratorLock = false;

        const auto work = [&] (Processor*)
        {
            heldAudioLock = quor::LockHelpers::isLockedBySameThread (&mc, quor::LockHelpers::Type::AudioLock);
            heldIteratorLock = quor::LockHelpers::isLockedBySameThread (&mc, quor::LockHelpers::Type::IteratorLock);
            ran.open();
            return SafeFunctionCall::Status::OK;
        };

        if (caller == Caller::MessageThread)
        {
            EXPECT_FALSE (handler.deferToThread (&module, work, TargetThread::SampleLoadingThread));
        }
        else
        {
            ASSERT_TRUE (quor::test::runOnSampleLoadingThread (mc, [&]
            {
                EXPECT_TRUE (handler.deferToThread (&module, work, TargetThread::SampleLoadingThread));
            }));
        }

        ASSERT_TRUE (ran.wait());
        EXPECT_TRUE (heldAudioLock);

        // Taken before the audio lock, as on every other path, so that the work may walk the tree.
        EXPECT_TRUE (heldIteratorLock);
        EXPECT_TRUE (waitUntil ([&] { return numReports.load() == 1; }));
        EXPECT_EQ (reportedThread.load(), TargetThread::SampleLoadingThread);
        EXPECT_EQ (reportedWait.load(), 1200);
        EXPECT_TRUE (waitUntil ([&] { return handler.allTicketsFree(); }));
        EXPECT_FALSE (quor::LockHelpers::isLockedBySameThread (&mc, quor::LockHelpers::Type::AudioLock));
    }
}

//==============================================================================
TEST_F (KillStateHandlerTest, OnlySampleAndScriptingThreadsWaitForKilledVoices)
{
    int timeout = 500;

    // Before the first block no audio runs: a thread that may wait is done at once.
    EXPECT_FALSE (handler.waitForKilledVoices (&timeout));
    EXPECT_EQ (timeout, 500);

    quor::test::runOnNewThread ([&] { EXPECT_FALSE (handler.waitForKilledVoices (&timeout)); });
    EXPECT_EQ (timeout, 500);

    ASSERT_TRUE (quor::test::runOnSampleLoadingThread (mc, [&] { EXPECT_TRUE (handler.waitForKilledVoices (&timeout)); }));
    EXPECT_EQ (timeout, 0);

    // The scripting thread is told apart by its identity; this test thread stands in for it.
    quor::test::runOnNewThread ([&]
    {
        handler.getThreadRegistry().setScriptingThread (juce::Thread::getCurrentThreadId());
        timeout = 500;
        EXPECT_TRUE (handler.waitForKilledVoices (&timeout));
        EXPECT_EQ (timeout, 0);
    });
}

TEST_F (KillStateHandlerTest, WaitForKilledVoicesReportsTheTimeWaitedOrGivesUpAfterItsSteps)
{
    TestAudioThread audio (handler);
    audio.processBlocks (1);

    // With the callback stopped the voices never fall silent: a timeout of 10 ms still allows
    // 10 steps of 20 ms, and the value is left as it was.
    int timeout = 10;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (quor::test::runOnSampleLoadingThread (mc, [&] { EXPECT_FALSE (handler.waitForKilledVoices (&timeout)); }));
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - start, 190.0);
    EXPECT_EQ (timeout, 10);

    // The callback resumes only once the thread has begun to wait: it waits at least one step.
    SuspendHelpers::ScopedTicket ticket (&mc);
    std::atomic<bool> waiting { false };
    timeout = 1000;

    std::thread resume ([&]
    {
        if (waitUntil ([&] { return waiting.load(); }))
            audio.startRunning();
    });

    ASSERT_TRUE (quor::test::runOnSampleLoadingThread (mc, [&]
    {
        waiting = true;
        EXPECT_TRUE (handler.waitForKilledVoices (&timeout));
    }));

    resume.join();
    EXPECT_GT (timeout, 0);
    EXPECT_EQ (timeout % 20, 0);

    // Already silent: no wait at all.
    ASSERT_TRUE (quor::test::runOnSampleLoadingThread (mc, [&] { EXPECT_TRUE (handler.waitForKilledVoices (&timeout)); }));
    EXPECT_EQ (timeout, 0);

    audio.stopRunning();
}

//==============================================================================
TEST_F (KillStateHandlerTest, NamesTheFrameworksIllegalOperations)
{
    const std::pair<int, const char*> names[] = {
        { 6, "" },
        { 7, "Processor insertion" },
        { 8, "Processor destructor" },
        { 9, "ValueTree operation" },
        { 10, "Sample creation" },
        { 11, "Sample deletion" },
        { 12, "Iterator creation" },
        { 13, "Script compilation" },
        { 14, "" },
        { -1, "" },
    };

    for (const auto& [kind, name] : names)
        EXPECT_EQ (handler.getOperationName (kind), juce::String (name)) << kind;
}

TEST (KillStateHandlerAudio, AudioRunsOnlyWithARootOnAirAndARegisteredAudioThread)
{
    quor::test::ModuleTestController mc;
    auto& h = mc.getKillStateHandler();
    quor::test::TestRootChain root (&mc, "Root");

    EXPECT_FALSE (h.isAudioRunning());

    mc.root = &root;
    root.setIsOnAir (true);
    EXPECT_FALSE (h.isAudioRunning()) << "no audio thread yet";

    TestAudioThread audio (h);
    ASSERT_EQ (audio.processBlocks (1).size(), 1u);
    EXPECT_TRUE (h.isAudioRunning());
    EXPECT_TRUE (h.voicesCanBeStarted());

    root.setIsOnAir (false);
    EXPECT_FALSE (h.isAudioRunning()) << "the root left the running tree";

    mc.root = nullptr;
}

TEST_F (KillStateHandlerTest, VoicesStartOnceRunningOrOnceAnAudioThreadRegistered)
{
    EXPECT_FALSE (handler.voicesCanBeStarted()) << "before the first block";

    handler.advanceBlockState();
    EXPECT_TRUE (handler.voicesCanBeStarted());
}

} // namespace
