#include "core/runtime/LambdaBroadcaster.h"
#include "AllocationCounter.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <chrono>

namespace
{
struct Listener
{
    JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
};

/** Reported per iteration. */
void reportAllocations (benchmark::State& state, long long allocations)
{
    state.counters["allocations"] = benchmark::Counter (static_cast<double> (allocations), benchmark::Counter::kAvgIterations);
}

/** The audio thread's side of an async send through the pooled updater: the value becomes the last
    value and the pending flag is set; the listeners are called later on the pooled tick.
*/
template <typename... Ps>
void pooledSend (benchmark::State& state, Ps... values)
{
    quor::PooledUIUpdater pooledUpdater;
    pooledUpdater.suspendTimer (true);

    quor::LambdaBroadcaster<Ps...> broadcaster;
    broadcaster.enableLockFreeUpdate (&pooledUpdater);

    Listener listener;
    int deliveries = 0;
    broadcaster.addListener (listener, [&deliveries] (Listener&, Ps...) { ++deliveries; }, false);

    const quor::bench::AllocationCounter allocationCounter;

    for (auto _ : state)
    {
        broadcaster.sendMessage (juce::sendNotificationAsync, values...);
        benchmark::ClobberMemory();
    }

    // Read before the counter map allocates its entry.
    const auto allocations = allocationCounter.getNumAllocations();

    pooledUpdater.timerCallback();

    if (deliveries != 1)
        state.SkipWithError ("the pooled tick did not deliver the last value once");

    reportAllocations (state, allocations);

    if (allocations != 0)
        state.SkipWithError ("a pooled send allocated on the audio path");
}

void BM_LambdaBroadcasterPooledSendInt (benchmark::State& state)
{
    pooledSend (state, 42);
}

void BM_LambdaBroadcasterPooledSendNoteValue (benchmark::State& state)
{
    pooledSend (state, static_cast<unsigned short> (1234), static_cast<unsigned char> (64), 0.5);
}

/** For comparison: JUCE's AsyncUpdater, which a send without the pooled updater triggers. Every
    trigger here finds the previous update delivered, as it would once per audio block, so each one
    posts a message: a lock, the message queue (which may grow) and a write to the event loop's
    socket. Only the trigger is timed; the delivery runs between two triggers.
*/
void BM_JuceAsyncUpdaterTrigger (benchmark::State& state)
{
    struct NullUpdater : public juce::AsyncUpdater
    {
        void handleAsyncUpdate() override   { ++deliveries; }
        int deliveries = 0;
    };

    NullUpdater updater;
    auto* messageManager = juce::MessageManager::getInstance();
    long long allocations = 0;

    for (auto _ : state)
    {
        const quor::bench::AllocationCounter allocationCounter;
        const auto start = std::chrono::steady_clock::now();

        updater.triggerAsyncUpdate();

        const auto end = std::chrono::steady_clock::now();
        allocations += allocationCounter.getNumAllocations();
        state.SetIterationTime (std::chrono::duration<double> (end - start).count());

        while (updater.isUpdatePending())
            messageManager->runDispatchLoopUntil (0);
    }

    if (updater.deliveries != state.iterations())
        state.SkipWithError ("not every trigger was delivered");

    reportAllocations (state, allocations);
}

BENCHMARK (BM_LambdaBroadcasterPooledSendInt);
BENCHMARK (BM_LambdaBroadcasterPooledSendNoteValue);
BENCHMARK (BM_JuceAsyncUpdaterTrigger)->UseManualTime();

} // namespace
