#include "core/controller/ApplicationDataFolders.h"
#include "core/controller/DebugLogger.h"
#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
using quor::DebugLogger;

/** The main controller is not needed by the producers measured here. */
constexpr quor::MainController* noController = nullptr;

/** A running log in a temporary folder, removed again at the end. */
struct TemporaryLog
{
    TemporaryLog()
    {
        quor::setUserApplicationSupportFolder (root);
        started = logger.startLogging().wasOk();
    }

    ~TemporaryLog()
    {
        logger.stopLogging();
        quor::setUserApplicationSupportFolder ({});
        root.deleteRecursively();
    }

    const juce::File root { juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getNonexistentChildFile ("DebugLoggerBench", {}, false) };
    DebugLogger logger { noController };
    bool started = false;
};

/** What the audio thread pays per block while a log runs and nothing goes wrong: the callback
    bookkeeping, the audio-lock probe, two channel checks and an assertion.
*/
void BM_DebugLoggerCleanBlock (benchmark::State& state)
{
    TemporaryLog log;
    juce::CriticalSection audioLock;
    std::vector<float> left (512, 0.5f), right (512, -0.5f);

    if (! log.started)
    {
        state.SkipWithError ("Could not start the log");
        return;
    }

    const quor::bench::AllocationCounter allocationCounter;

    for (auto _ : state)
    {
        log.logger.checkAudioCallbackProperties (44100.0, 512);
        log.logger.checkPriorityInversion (audioLock);
        benchmark::DoNotOptimize (log.logger.checkSampleData (nullptr, DebugLogger::Location::SynthRendering, true, left.data(), 512));
        benchmark::DoNotOptimize (log.logger.checkSampleData (nullptr, DebugLogger::Location::SynthRendering, false, right.data(), 512));
        log.logger.checkAssertion (nullptr, DebugLogger::Location::SynthRendering, true, 0.0);
    }

    const auto allocations = allocationCounter.getNumAllocations();

    state.counters["allocations"] = benchmark::Counter (static_cast<double> (allocations));
    state.SetItemsProcessed (state.iterations());

    if (allocations != 0)
        state.SkipWithError ("The debug logger allocated on the audio path");
}

/** Recording failures and texts from the audio thread: a batch of 128 of each, then a flush on
    the same thread outside the measured and counted part.
*/
void BM_DebugLoggerRecordFailuresAndTexts (benchmark::State& state)
{
    TemporaryLog log;
    std::vector<float> clicks (512, 0.0f);
    clicks[7] = 40.0f;
    const juce::Identifier voiceId ("Voice");

    if (! log.started)
    {
        state.SkipWithError ("Could not start the log");
        return;
    }

    long long allocations = 0;

    for (auto _ : state)
    {
        {
            const quor::bench::AllocationCounter allocationCounter;

            for (int i = 0; i < 128; ++i)
            {
                benchmark::DoNotOptimize (log.logger.checkSampleData (nullptr, DebugLogger::Location::SampleRendering, true,
                                                                      clicks.data(), 512, voiceId));
                log.logger.logMessage ("Error at preloading sample");
            }

            allocations += allocationCounter.getNumAllocations();
        }

        state.PauseTiming();
        log.logger.timerCallback();

        // A fresh log whenever the error cap has switched the checks off.
        if (! log.logger.isLogging())
        {
            log.logger.getLogFile().deleteFile();
            log.started = log.logger.startLogging().wasOk();
        }

        state.ResumeTiming();
    }

    state.counters["allocations"] = benchmark::Counter (static_cast<double> (allocations));
    state.SetItemsProcessed (state.iterations() * 256);

    if (allocations != 0)
        state.SkipWithError ("The debug logger allocated while recording on the audio path");
}
}

BENCHMARK (BM_DebugLoggerCleanBlock);
BENCHMARK (BM_DebugLoggerRecordFailuresAndTexts);
