#include "core/runtime/PooledUIUpdater.h"
#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

namespace
{

struct CountingListener : public quor::PooledUIUpdater::Listener
{
    void handlePooledMessage (quor::PooledUIUpdater::Broadcaster*) override   { ++deliveries; }
    int deliveries = 0;
};

/** The audio thread's side of a pooled change message: the first send of a round queues the
    broadcaster, every further send before the tick is merged into it.
*/
void BM_PooledChangeMessageSend (benchmark::State& state)
{
    quor::PooledUIUpdater updater;
    updater.suspendTimer (true);

    quor::PooledUIUpdater::Broadcaster broadcaster;
    CountingListener listener;
    broadcaster.attachToUpdater (&updater);
    broadcaster.addPooledListener (&listener);

    // The thread's first push creates its producer slot in the queue once.
    broadcaster.sendPooledChangeMessage();
    updater.timerCallback();

    const quor::bench::AllocationCounter allocationCounter;
    long long allocationsInTicks = 0;
    int sends = 0;

    for (auto _ : state)
    {
        broadcaster.sendPooledChangeMessage();
        benchmark::ClobberMemory();

        // A tick every 64 sends, untimed, so that both the queuing and the merging path run.
        if (++sends % 64 == 0)
        {
            state.PauseTiming();
            const quor::bench::AllocationCounter tickCounter;
            updater.timerCallback();
            allocationsInTicks += tickCounter.getNumAllocations();
            state.ResumeTiming();
        }
    }

    // The tick runs on the message thread, where allocating is fine; only the sends count.
    const auto allocations = allocationCounter.getNumAllocations() - allocationsInTicks;
    state.counters["allocations"] = benchmark::Counter (static_cast<double> (allocations));

    if (allocations != 0)
        state.SkipWithError ("a pooled change message allocated on the audio path");
}

BENCHMARK (BM_PooledChangeMessageSend);

} // namespace
