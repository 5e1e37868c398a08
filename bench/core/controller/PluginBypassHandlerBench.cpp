#include "core/controller/PluginBypassHandler.h"
#include "AllocationCounter.h"
#include "tests/TestController.h"

#include <benchmark/benchmark.h>

namespace
{
struct Listener
{
    JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
};

void reportAllocations (benchmark::State& state, long long allocations)
{
    state.counters["allocations"] = benchmark::Counter (static_cast<double> (allocations), benchmark::Counter::kAvgIterations);

    if (allocations != 0)
        state.SkipWithError ("the block stamp allocated on the audio path");
}

/** Anchor: a call the compiler cannot drop that does nothing. */
[[gnu::noinline]] void emptyCall (void* p) noexcept
{
    benchmark::DoNotOptimize (p);
}

void BM_BypassStampAnchorEmptyCall (benchmark::State& state)
{
    int dummy = 0;

    for (auto _ : state)
        emptyCall (&dummy);
}

/** The audio thread's per-block stamp while someone listens (the working case) and without. */
void measureStamp (benchmark::State& state, bool withListener)
{
    quor::test::TestController mc;
    auto& bypass = mc.getPluginBypassHandler();
    Listener listener;

    if (withListener)
        bypass.getBypassBroadcaster().addListener (listener, [] (Listener&, bool) {}, false);

    const quor::bench::AllocationCounter allocationCounter;

    for (auto _ : state)
    {
        bypass.stampBlock();
        benchmark::ClobberMemory();
    }

    reportAllocations (state, allocationCounter.getNumAllocations());
}

void BM_BypassStampWithListener (benchmark::State& state)     { measureStamp (state, true); }
void BM_BypassStampWithoutListener (benchmark::State& state)  { measureStamp (state, false); }
} // namespace

BENCHMARK (BM_BypassStampAnchorEmptyCall);
BENCHMARK (BM_BypassStampWithListener);
BENCHMARK (BM_BypassStampWithoutListener);
