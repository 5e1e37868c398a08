#include "core/controller/ScopedGlitchDetector.h"

#include "core/controller/MainController.h"
#include "core/module_model/Processor.h"

#include <atomic>

namespace quor
{

namespace
{
    constexpr int numLocations = static_cast<int> (DebugLogger::Location::numLocations);

    /** The share of the block duration that each location may take, by location code. */
    constexpr double budgets[numLocations] =
    {
        0.0,    // Empty
        0.7,    // MainRenderCallback
        0.5,    // SynthChainRendering
        0.0,    // SynthPreVoiceRendering
        0.0,    // SynthPostVoiceRenderingGainMod
        0.0,    // SynthPostVoiceRendering
        0.15,   // SynthRendering
        0.04,   // TimerCallback
        0.2,    // SynthVoiceRendering
        0.1,    // MultiMicSampleRendering
        0.1,    // SampleRendering
        0.0,    // SampleLoaderPreFillVoiceBufferRead
        0.0,    // SampleLoaderPreFillVoiceBufferWrite
        0.0,    // SampleLoaderPostFillVoiceBuffer
        0.0,    // SampleLoaderPostFillVoiceBufferWrapped
        0.0,    // SampleVoiceBufferFill
        0.0,    // SampleVoiceBufferFillPost
        0.0,    // SampleLoaderReadOperation
        0.3,    // MasterEffectRendering
        0.1,    // ConvolutionRendering
        0.1,    // VoiceEffectRendering
        0.15,   // ScriptFXRendering
        0.0,    // ScriptFXRenderingPost
        0.05,   // ModulatorChainVoiceRendering
        0.04,   // ModulatorChainTimeVariantRendering
        0.0,    // DspInstanceRendering
        0.0,    // DspInstanceRenderingPost
        0.05,   // NoteOnCallback
        0.0,    // NoteOffCallback
        0.04,   // ScriptMidiEventCallback
        0.02,   // SampleStart
        0.0,    // DeleteOneSample
        0.0,    // DeleteAllSamples
        0.0,    // AddOneSample
        0.0,    // AddMultipleSamples
        0.0,    // SampleMapLoading
        0.0,    // SampleMapLoadingFromFile
        0.0     // SamplePreloadThread
    };

    /** Shared by every controller of the process and never reset. Several audio threads and
        the sample-loading threads time their work at once, hence atomics; the totals only need
        to add up, not to be ordered with anything else.
    */
    struct ProcessTotals
    {
        std::atomic<int> lastOffender { 0 };
        std::atomic<double> accumulatedMs[numLocations] {};
        std::atomic<int> counts[numLocations] {};
    };

    ProcessTotals totals;

    std::atomic<ScopedGlitchDetector::Clock> clock { &juce::Time::getMillisecondCounterHiRes };

    double now() noexcept
    {
        return clock.load (std::memory_order_relaxed)();
    }

    bool isInTable (DebugLogger::Location l) noexcept
    {
        return juce::isPositiveAndBelow (static_cast<int> (l), numLocations);
    }

    DebugLogger* getLogger (Processor* module) noexcept
    {
        if (module == nullptr)
            return nullptr;

        auto* mc = module->getMainController();
        return mc != nullptr ? &mc->getDebugLogger() : nullptr;
    }

    /** Adds one measurement to the location's totals and returns the new average. */
    double addToTotals (int index, double elapsedMs) noexcept
    {
        auto& accumulated = totals.accumulatedMs[index];
        auto sum = accumulated.load (std::memory_order_relaxed);

        while (! accumulated.compare_exchange_weak (sum, sum + elapsedMs, std::memory_order_relaxed))
        {
        }

        const auto count = totals.counts[index].fetch_add (1, std::memory_order_relaxed) + 1;
        return (sum + elapsedMs) / count;
    }
}

//==============================================================================
ScopedGlitchDetector::ScopedGlitchDetector (Processor* m, Location l) noexcept
    : location (l)
{
    // Only a measured scope needs to know at its end whether the module still lives, so the
    // usual case (no log) leaves the module's shared reference count alone.
    if (auto* logger = getLogger (m); logger != nullptr && logger->isLogging())
    {
        module = m;
        startTime = now();
    }

    // A new scope of the offending location lets every location report again. Reading first
    // keeps the usual case from writing to a cache line that every audio thread shares.
    auto offender = static_cast<int> (location);

    if (offender != 0 && totals.lastOffender.load (std::memory_order_relaxed) == offender)
        totals.lastOffender.compare_exchange_strong (offender, 0, std::memory_order_relaxed);
}

ScopedGlitchDetector::~ScopedGlitchDetector()
{
    // A scope that started while no log ran has no start to measure from: it is skipped even
    // when a log has been started meanwhile.
    if (startTime == 0.0 || ! isInTable (location))
        return;

    auto* m = module.get();
    auto* logger = getLogger (m);

    if (logger == nullptr || ! logger->isLogging())
        return;

    const auto elapsed = now() - startTime;
    const auto index = static_cast<int> (location);
    const auto averageMs = addToTotals (index, elapsed);

    const auto budget = getBudget (location);

    if (budget <= 0.0 || totals.lastOffender.load (std::memory_order_relaxed) != 0)
        return;

    const auto sampleRate = m->getSampleRate();
    const auto blockSize = m->getBlockSize();

    // An unprepared module has no block duration to compare with.
    if (! (sampleRate > 0.0) || blockSize <= 0)
        return;

    const auto blockDuration = blockSize * 1000.0 / sampleRate;
    const auto limit = budget * logger->getWarningLevelFactor();

    if (elapsed <= blockDuration * limit)
        return;

    // Only the scope that claims the free offender slot reports, so two threads that overrun
    // at once still write one warning.
    auto noOffender = 0;

    if (! totals.lastOffender.compare_exchange_strong (noOffender, index, std::memory_order_relaxed))
        return;

    DebugLogger::PerformanceData measurement;
    measurement.location = location;
    measurement.peak = static_cast<float> (elapsed * 100.0 / blockDuration);
    measurement.average = static_cast<float> (averageMs / blockDuration * 100.0);
    measurement.limit = static_cast<float> (limit);
    measurement.module = m;

    logger->logPerformanceWarning (measurement);
}

double ScopedGlitchDetector::getBudget (Location l) noexcept
{
    const auto index = static_cast<int> (l);

    // Only the audio-path locations carry a budget; the sample-management ones are timed only.
    if (index < 1 || index > 30)
        return 0.0;

    return budgets[index];
}

int ScopedGlitchDetector::getNumMeasurements (Location l) noexcept
{
    return isInTable (l) ? totals.counts[static_cast<int> (l)].load (std::memory_order_relaxed) : 0;
}

double ScopedGlitchDetector::getTotalTime (Location l) noexcept
{
    return isInTable (l) ? totals.accumulatedMs[static_cast<int> (l)].load (std::memory_order_relaxed) : 0.0;
}

void ScopedGlitchDetector::setClock (Clock newClock) noexcept
{
    clock.store (newClock != nullptr ? newClock : &juce::Time::getMillisecondCounterHiRes);
}

} // namespace quor
