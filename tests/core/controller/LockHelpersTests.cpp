#include "core/controller/KillStateHandler.h"
#include "core/controller/LockHelpers.h"
#include "core/controller/MainController.h"
#include "TestController.h"
#include "ThreadTestHelpers.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <optional>

using quor::LockHelpers;
using LockType = LockHelpers::Type;
using Error = LockHelpers::BadLockException::Error;
using TargetThread = quor::ThreadRegistry::TargetThread;

namespace
{
    struct LockHelpersTest : public testing::Test
    {
        TargetThread holderKind (LockType t) const
        {
            return mc.getKillStateHandler().getLockHolders().getHolderKind (t);
        }

        /** The error getLockChecked reports on the calling thread, or nothing when it grants the lock. */
        std::optional<Error> errorOf (LockType t) const
        {
            try
            {
                LockHelpers::getLockChecked (&mc, t);
                return std::nullopt;
            }
            catch (const LockHelpers::BadLockException& e)
            {
                return e.error;
            }
        }

        /** Runs f on a thread that the controller knows as an audio thread. */
        template <typename Fn>
        void onAudioThread (Fn&& f)
        {
            quor::test::runOnNewThread ([&]
            {
                mc.getKillStateHandler().registerAudioThread();
                f();
            });
        }

        quor::test::TestController mc;
    };
}

TEST_F (LockHelpersTest, NestedSafeLockOnTheHoldingThreadLocksOnlyOnce)
{
    onAudioThread ([&]
    {
        {
            LockHelpers::SafeLock outer (&mc, LockType::AudioLock);
            EXPECT_EQ (holderKind (LockType::AudioLock), TargetThread::AudioThread);

            {
                LockHelpers::SafeLock inner (&mc, LockType::AudioLock);
            }

            EXPECT_EQ (holderKind (LockType::AudioLock), TargetThread::AudioThread);
            EXPECT_TRUE (mc.getKillStateHandler().currentThreadHoldsLock (LockType::AudioLock));
        }

        EXPECT_EQ (holderKind (LockType::AudioLock), TargetThread::Free);
    });
}

TEST_F (LockHelpersTest, RefusesLocksThatBreakTheRules)
{
    struct Case
    {
        const char* name;
        std::optional<LockType> held;
        LockType requested;
        std::optional<Error> expected;
    };

    const Case cases[] = {
        { "script lock under the audio lock",   LockType::AudioLock,    LockType::ScriptLock,   Error::PossibleDeadlock },
        { "sample lock under the iterator lock", LockType::IteratorLock, LockType::SampleLock,   Error::PossibleDeadlock },
        { "iterator lock under the sample lock", LockType::SampleLock,   LockType::IteratorLock, Error::SampleLockWhileIterating },
        { "iterator lock under the audio lock",  LockType::AudioLock,    LockType::IteratorLock, std::nullopt },
        { "audio lock under the script lock",    LockType::ScriptLock,   LockType::AudioLock,    std::nullopt },
        { "the same lock again",                 LockType::SampleLock,   LockType::SampleLock,   Error::LockedBySameThread },
        { "the message lock",                    std::nullopt,           LockType::MessageLock,  Error::WhyULockMessageThread },
        { "a spare lock kind",                   LockType::AudioLock,    (LockType) 7,           std::nullopt },
    };

    for (const auto& c : cases)
    {
        onAudioThread ([&]
        {
            std::optional<LockHelpers::SafeLock> held;

            if (c.held)
                held.emplace (&mc, *c.held);

            EXPECT_EQ (errorOf (c.requested), c.expected) << c.name;

            // SafeLock swallows the refusal and runs the section without the lock.
            LockHelpers::SafeLock section (&mc, c.requested);

            if (c.expected && (! c.held || c.requested != *c.held))
            {
                EXPECT_EQ (holderKind (c.requested), TargetThread::Free) << c.name;
            }
        });

        for (int t = 0; t < LockHelpers::numLockTypes; ++t)
            EXPECT_EQ (holderKind ((LockType) t), TargetThread::Free) << c.name;
    }
}

TEST_F (LockHelpersTest, MessageLockIsNeverGranted)
{
    // The message thread already "holds" the message lock.
    EXPECT_EQ (errorOf (LockType::MessageLock), Error::LockedBySameThread);
    EXPECT_TRUE (LockHelpers::isLockedBySameThread (&mc, LockType::MessageLock));

    quor::test::runOnNewThread ([&]
    {
        EXPECT_EQ (errorOf (LockType::MessageLock), Error::WhyULockMessageThread);
        EXPECT_FALSE (LockHelpers::isLockedBySameThread (&mc, LockType::MessageLock));
    });
}

TEST_F (LockHelpersTest, ThreadHoldingTheMessageManagerLockGetsNoTypedLock)
{
    std::optional<Error> error;
    std::atomic<bool> done { false };

    std::thread worker ([&]
    {
        const juce::MessageManagerLock mml;

        if (mml.lockWasGained())
            error = errorOf (LockType::AudioLock);

        done = true;
    });

    // The message thread has to run its loop to hand its lock over.
    for (int i = 0; i < 1000 && ! done; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    worker.join();
    EXPECT_EQ (error, Error::MessageThreadIsLocked);
}

TEST_F (LockHelpersTest, SafeLockWithoutRealLockLeavesTheHolderTableAlone)
{
    onAudioThread ([&]
    {
        LockHelpers::SafeLock sl (&mc, LockType::AudioLock, false);
        EXPECT_EQ (holderKind (LockType::AudioLock), TargetThread::Free);
        EXPECT_FALSE (mc.getKillStateHandler().currentThreadHoldsLock (LockType::AudioLock));
    });
}

TEST_F (LockHelpersTest, TwoThreadsOfOneKindExcludeEachOther)
{
    quor::test::Gate holding, checked;
    bool otherThinksItHoldsTheLock = true;
    std::optional<Error> otherError = Error::LockedBySameThread;

    std::thread first ([&]
    {
        mc.getKillStateHandler().registerAudioThread();
        LockHelpers::SafeLock sl (&mc, LockType::SampleLock);
        holding.open();
        checked.wait();
    });

    std::thread second ([&]
    {
        mc.getKillStateHandler().registerAudioThread();
        holding.wait();

        // Same kind of thread, but not the holder: it must wait for the lock, not walk in.
        otherThinksItHoldsTheLock = mc.getKillStateHandler().currentThreadHoldsLock (LockType::SampleLock);
        otherError = errorOf (LockType::SampleLock);
        checked.open();
    });

    first.join();
    second.join();

    EXPECT_FALSE (otherThinksItHoldsTheLock);
    EXPECT_EQ (otherError, std::nullopt);
}

TEST_F (LockHelpersTest, SafeLockKeepsMutualExclusionBetweenAudioThreads)
{
    std::atomic<int> inside { 0 };
    std::atomic<int> overlaps { 0 };
    int counter = 0;

    auto work = [&]
    {
        mc.getKillStateHandler().registerAudioThread();

        for (int i = 0; i < 20000; ++i)
        {
            LockHelpers::SafeLock sl (&mc, LockType::AudioLock);

            if (inside.fetch_add (1) != 0)
                ++overlaps;

            ++counter;
            inside.fetch_sub (1);
        }
    };

    std::thread a (work), b (work), c (work);
    a.join();
    b.join();
    c.join();

    EXPECT_EQ (overlaps.load(), 0);
    EXPECT_EQ (counter, 60000);
}

TEST (BadLockException, ComposesItsMessage)
{
    using E = LockHelpers::BadLockException;

    const std::pair<E, const char*> cases[] = {
        { { LockType::ScriptLock,   Error::PossibleDeadlock },         "Error at acquiring ScriptLock: PossibleDeadlock" },
        { { LockType::MessageLock,  Error::WhyULockMessageThread },    "Error at acquiring MessageLock: WhyULockMessageThread" },
        { { LockType::AudioLock,    Error::LockedBySameThread },       "Error at acquiring AudioLock: LockedBySameThread" },
        { { LockType::SampleLock,   Error::MessageThreadIsLocked },    "Error at acquiring SampleLock: MessageThreadIsLocked" },
        { { LockType::IteratorLock, Error::SampleLockWhileIterating }, "Error at acquiring IteratorLock: SampleLockWhileIterating" },
        { { (LockType) 9,           (Error) 5 },                       "Error at acquiring : " },
    };

    for (const auto& [e, text] : cases)
        EXPECT_EQ (e.getErrorMessage(), juce::String (text));
}
