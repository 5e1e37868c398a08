#include "core/controller/ThreadRegistry.h"
#include "ThreadTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

using quor::ThreadRegistry;
using TargetThread = ThreadRegistry::TargetThread;

TEST (ThreadRegistry, TellsKnownThreadsApartInPriorityOrder)
{
    ThreadRegistry registry;

    EXPECT_EQ (registry.getCurrentThread(), TargetThread::MessageThread);

    quor::test::runOnNewThread ([&]
    {
        EXPECT_EQ (registry.getCurrentThread(), TargetThread::UnknownThread);

        registry.setScriptingThread (juce::Thread::getCurrentThreadId());
        EXPECT_EQ (registry.getCurrentThread(), TargetThread::ScriptingThread);

        registry.setSampleLoadingThread (juce::Thread::getCurrentThreadId());
        EXPECT_EQ (registry.getCurrentThread(), TargetThread::SampleLoadingThread);

        // Once a thread has rendered audio it stays an audio thread, whatever else it runs.
        registry.registerAudioThread();
        EXPECT_EQ (registry.getCurrentThread(), TargetThread::AudioThread);
    });
}

TEST (ThreadRegistry, NeverRegistersTheMessageThreadAsAudioThread)
{
    ThreadRegistry registry;
    registry.registerAudioThread();

    EXPECT_EQ (registry.getNumAudioThreads(), 0);
    EXPECT_EQ (registry.getCurrentThread(), TargetThread::MessageThread);
}

TEST (ThreadRegistry, RecognisesAtMost31AudioThreads)
{
    ThreadRegistry registry;
    constexpr int numThreads = ThreadRegistry::maxAudioThreads + 1;

    // All threads stay alive until every one has registered, so no thread identity is reused.
    quor::test::Gate allRegistered;
    std::atomic<int> numDone { 0 };
    std::vector<TargetThread> kinds ((size_t) numThreads);
    std::vector<std::thread> threads;

    for (int i = 0; i < numThreads; ++i)
    {
        threads.emplace_back ([&, i]
        {
            // Register one after the other so that the last one is the one left out.
            while (numDone.load() != i)
                std::this_thread::yield();

            registry.registerAudioThread();
            kinds[(size_t) i] = registry.getCurrentThread();

            if (++numDone == numThreads)
                allRegistered.open();

            allRegistered.wait();
        });
    }

    for (auto& t : threads)
        t.join();

    for (int i = 0; i < numThreads - 1; ++i)
        EXPECT_EQ (kinds[(size_t) i], TargetThread::AudioThread) << "thread " << i;

    EXPECT_EQ (kinds.back(), TargetThread::UnknownThread);
    EXPECT_EQ (registry.getNumAudioThreads(), ThreadRegistry::maxAudioThreads);
}

TEST (ThreadRegistry, ExportThreadIsAnAudioThreadOnlyWhileItIsCurrent)
{
    ThreadRegistry registry;
    quor::test::Gate firstChecked, secondChecked, release;

    TargetThread firstWhileCurrent {}, firstAfterReplace {}, secondWhileCurrent {}, secondAfterClear {};

    std::thread first ([&]
    {
        registry.setCurrentExportThread (juce::Thread::getCurrentThreadId());
        firstWhileCurrent = registry.getCurrentThread();
        firstChecked.open();

        secondChecked.wait();
        firstAfterReplace = registry.getCurrentThread();
        release.wait();
    });

    std::thread second ([&]
    {
        firstChecked.wait();
        registry.setCurrentExportThread (juce::Thread::getCurrentThreadId());
        secondWhileCurrent = registry.getCurrentThread();
        secondChecked.open();

        registry.setCurrentExportThread (nullptr);
        secondAfterClear = registry.getCurrentThread();
        release.wait();
    });

    // Both threads stay alive while the other checks, so their identities stay distinct.
    secondChecked.wait();
    release.open();
    first.join();
    second.join();

    EXPECT_EQ (firstWhileCurrent, TargetThread::AudioThread);
    EXPECT_EQ (firstAfterReplace, TargetThread::UnknownThread);
    EXPECT_EQ (secondWhileCurrent, TargetThread::AudioThread);
    EXPECT_EQ (secondAfterClear, TargetThread::UnknownThread);
    EXPECT_EQ (registry.getNumAudioThreads(), 0);
    EXPECT_EQ (registry.getCurrentExportThread(), nullptr);
}

TEST (ThreadRegistry, ReusesTheSlotOfARemovedExportThread)
{
    ThreadRegistry registry;

    for (int i = 0; i < 3 * ThreadRegistry::maxAudioThreads; ++i)
    {
        quor::test::runOnNewThread ([&]
        {
            registry.setCurrentExportThread (juce::Thread::getCurrentThreadId());
            EXPECT_EQ (registry.getCurrentThread(), TargetThread::AudioThread);
            registry.setCurrentExportThread (nullptr);
        });
    }

    quor::test::runOnNewThread ([&]
    {
        registry.registerAudioThread();
        EXPECT_EQ (registry.getCurrentThread(), TargetThread::AudioThread);
    });
}
