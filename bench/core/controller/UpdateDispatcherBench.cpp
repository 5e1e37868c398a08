#include "core/controller/UpdateDispatcher.h"
#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{

constexpr int numListeners = 1000;

struct CountingListener : public quor::UpdateDispatcher::Listener
{
    using Listener::Listener;
    void handleAsyncUpdate() override   { ++deliveries; }
    int deliveries = 0;
};

struct CountingAsyncUpdater : public juce::AsyncUpdater
{
    void handleAsyncUpdate() override   { ++deliveries; }
    int deliveries = 0;
};

/** A block's worth of triggers from the producer (the benchmark's thread, which is not the
    message thread's timer) and the one tick that drains them, untimed. Items are triggers.
*/
void BM_UpdateDispatcherTriggers (benchmark::State& state)
{
    quor::UpdateDispatcher dispatcher (nullptr);
    dispatcher.stopTimer();

    std::vector<std::unique_ptr<CountingListener>> listeners;

    for (int i = 0; i < numListeners; ++i)
        listeners.push_back (std::make_unique<CountingListener> (&dispatcher));

    const quor::bench::AllocationCounter allocationCounter;
    long long allocationsInTicks = 0;

    for (auto _ : state)
    {
        for (auto& l : listeners)
            l->triggerAsyncUpdate();

        benchmark::ClobberMemory();

        state.PauseTiming();
        const quor::bench::AllocationCounter tickCounter;
        dispatcher.timerCallback();
        allocationsInTicks += tickCounter.getNumAllocations();
        state.ResumeTiming();
    }

    const auto allocations = allocationCounter.getNumAllocations() - allocationsInTicks;
    state.counters["allocations"] = benchmark::Counter (static_cast<double> (allocations));
    state.SetItemsProcessed (state.iterations() * numListeners);

    if (listeners.front()->deliveries != (int) state.iterations())
        state.SkipWithError ("a tick did not deliver every trigger");

    if (allocations != 0)
        state.SkipWithError ("a trigger allocated on the producer");
}

/** The anchor: as many JUCE async updaters, each triggered once per block; their messages are
    delivered by the message loop, untimed.
*/
void BM_JuceAsyncUpdaterTriggers (benchmark::State& state)
{
    std::vector<std::unique_ptr<CountingAsyncUpdater>> updaters;

    for (int i = 0; i < numListeners; ++i)
        updaters.push_back (std::make_unique<CountingAsyncUpdater>());

    const quor::bench::AllocationCounter allocationCounter;
    long long allocationsInDelivery = 0;

    for (auto _ : state)
    {
        for (auto& u : updaters)
            u->triggerAsyncUpdate();

        benchmark::ClobberMemory();

        state.PauseTiming();
        const quor::bench::AllocationCounter deliveryCounter;

        for (auto& u : updaters)
            u->handleUpdateNowIfNeeded();

        // Lets the loop drop the posted messages, which find nothing left to deliver.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
        allocationsInDelivery += deliveryCounter.getNumAllocations();
        state.ResumeTiming();
    }

    state.counters["allocations"] = benchmark::Counter (static_cast<double> (allocationCounter.getNumAllocations() - allocationsInDelivery));
    state.SetItemsProcessed (state.iterations() * numListeners);
}

BENCHMARK (BM_UpdateDispatcherTriggers);
BENCHMARK (BM_JuceAsyncUpdaterTriggers)->Iterations (300);

} // namespace
