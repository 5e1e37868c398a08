#include "core/controller/ApplicationDataFolders.h"
#include "core/controller/DebugLogger.h"
#include "core/controller/ScopedGlitchDetector.h"
#include "AllocationCounter.h"
#include "BenchHelpers.h"

#include <benchmark/benchmark.h>

namespace
{
using quor::DebugLogger;
using quor::ScopedGlitchDetector;

/** A prepared module of a controller whose log runs in a temporary folder when asked to. */
struct ProbedModule
{
    explicit ProbedModule (bool shouldLog)
    {
        module.prepareToPlay (44100.0, 512);

        if (shouldLog)
        {
            quor::setUserApplicationSupportFolder (root);
            logging = mc.getDebugLogger().startLogging().wasOk();
        }
    }

    ~ProbedModule()
    {
        mc.getDebugLogger().stopLogging();
        quor::setUserApplicationSupportFolder ({});
        root.deleteRecursively();
    }

    const juce::File root { juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getNonexistentChildFile ("GlitchDetectorBench", {}, false) };
    quor::bench::BenchController mc;
    quor::bench::PassThroughEffect module { &mc, "Probed" };
    bool logging = false;
};

/** Times `body` in the benchmark loop, reports the heap allocations made meanwhile and fails
    when there were any.
*/
template <class Body>
void runWithoutAllocations (benchmark::State& state, Body&& body)
{
    const quor::bench::AllocationCounter allocationCounter;

    for (auto _ : state)
    {
        body();
        benchmark::ClobberMemory();
    }

    // Read before the counter map allocates its entry.
    const auto allocations = allocationCounter.getNumAllocations();

    state.counters["allocations"] = benchmark::Counter (static_cast<double> (allocations));
    state.SetItemsProcessed (state.iterations());

    if (allocations != 0)
        state.SkipWithError ("A glitch probe allocated");
}

/** The floor: the loop with an empty scope and no probe. */
void BM_GlitchDetectorEmptyScope (benchmark::State& state)
{
    ProbedModule p (false);
    runWithoutAllocations (state, [&] { benchmark::DoNotOptimize (&p.module); });
}

/** What every renderer pays while no log runs: a look at the logger and the pending offender. */
void BM_GlitchDetectorScopeLoggingOff (benchmark::State& state)
{
    ProbedModule p (false);

    runWithoutAllocations (state, [&]
    {
        const ScopedGlitchDetector detector (&p.module, DebugLogger::Location::MasterEffectRendering);
        benchmark::DoNotOptimize (&detector);
    });
}

/** A scope within its budget while a log runs: a weak reference, two clock readings and the totals. */
void BM_GlitchDetectorScopeLoggingOn (benchmark::State& state)
{
    ProbedModule p (true);

    if (! p.logging)
    {
        state.SkipWithError ("Could not start the log");
        return;
    }

    runWithoutAllocations (state, [&]
    {
        const ScopedGlitchDetector detector (&p.module, DebugLogger::Location::MasterEffectRendering);
        benchmark::DoNotOptimize (&detector);
    });
}
}

BENCHMARK (BM_GlitchDetectorEmptyScope);
BENCHMARK (BM_GlitchDetectorScopeLoggingOff);
BENCHMARK (BM_GlitchDetectorScopeLoggingOn);
