#include "core/controller/KillStateHandler.h"
#include "AllocationCounter.h"
#include "tests/TestController.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr size_t maxTimedCalls = 1 << 21;

/** Times every call of the audio side's per-block step and reports the median and the 99.9th
    percentile, which show whether the step ever waits. With `churn`, a worker thread takes and
    returns kill tickets as fast as it can for the whole run.
*/
void measureAdvanceBlockState (benchmark::State& state, bool churn)
{
    quor::test::TestController mc;
    auto& handler = mc.getKillStateHandler();
    handler.advanceBlockState();

    std::atomic<bool> stop { false };
    std::atomic<long long> numTickets { 0 };
    std::thread worker;

    if (churn)
    {
        worker = std::thread ([&]
        {
            while (! stop.load (std::memory_order_relaxed))
            {
                handler.freeTicket (handler.requestNewTicket());
                numTickets.fetch_add (1, std::memory_order_relaxed);
            }
        });

        while (numTickets.load() == 0)
            std::this_thread::yield();
    }

    std::vector<long long> nanoseconds;
    nanoseconds.reserve (maxTimedCalls);

    const quor::bench::AllocationCounter allocationCounter;

    for (auto _ : state)
    {
        const auto start = Clock::now();
        handler.advanceBlockState();
        const auto end = Clock::now();

        if (nanoseconds.size() < maxTimedCalls)
            nanoseconds.push_back (std::chrono::duration_cast<std::chrono::nanoseconds> (end - start).count());
    }

    const auto numAllocations = allocationCounter.getNumAllocations();

    stop = true;

    if (worker.joinable())
        worker.join();

    std::sort (nanoseconds.begin(), nanoseconds.end());

    const auto percentile = [&] (double p)
    {
        if (nanoseconds.empty())
            return 0.0;

        const auto index = std::min (nanoseconds.size() - 1, (size_t) (p * (double) nanoseconds.size()));
        return (double) nanoseconds[index];
    };

    state.counters["median_ns"] = percentile (0.5);
    state.counters["p99.9_ns"] = percentile (0.999);
    state.counters["max_ns"] = nanoseconds.empty() ? 0.0 : (double) nanoseconds.back();
    state.counters["tickets"] = (double) numTickets.load();
    state.counters["allocations"] = (double) numAllocations;
}

void BM_AdvanceBlockStateWhileTicketsChurn (benchmark::State& state)
{
    measureAdvanceBlockState (state, true);
}

void BM_AdvanceBlockStateWithoutTickets (benchmark::State& state)
{
    measureAdvanceBlockState (state, false);
}

} // namespace

BENCHMARK (BM_AdvanceBlockStateWhileTicketsChurn)->Iterations (1 << 20)->UseRealTime();
BENCHMARK (BM_AdvanceBlockStateWithoutTickets)->Iterations (1 << 20)->UseRealTime();
