#pragma once

#include "core/controller/MainController.h"
#include "core/effects/MasterEffectProcessor.h"
#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace quor::bench
{

/** A main controller whose root synth chain the benchmark sets (none by default). */
struct BenchController : public MainController
{
    ModulatorSynthChain* getMainSynthChain() override               { return root; }
    const ModulatorSynthChain* getMainSynthChain() const override   { return root; }

    ModulatorSynthChain* root = nullptr;
};

/** A master effect that leaves the signal as it is, so that only the framework's work is measured. */
struct PassThroughEffect : public MasterEffectProcessor
{
    PassThroughEffect (MainController* mc, const juce::String& id) : MasterEffectProcessor (mc, id)
    {
        finaliseModChains();
    }

    ProcessorEditorBody* createEditor() override                { return nullptr; }
    juce::Identifier getType() const override                   { return "PassThrough"; }
    juce::String getDescription() const override                { return "pass-through"; }
    float getAttribute (int) const override                     { return 0.0f; }
    void setInternalAttribute (int, float) override             {}
    Processor* getChildProcessor (int) override                 { return nullptr; }
    const Processor* getChildProcessor (int) const override     { return nullptr; }
    int getNumChildProcessors() const override                  { return 0; }
    bool hasTail() const override                               { return false; }

    void applyEffect (juce::AudioSampleBuffer& buffer, int, int) override
    {
        benchmark::DoNotOptimize (buffer.getWritePointer (0));
    }
};

/** How the measured loop treats its stereo block before each call. */
enum class BlockStart
{
    keepSignal,     // a low sine, written once: effects process the same signal again and again
    silence         // cleared every time: generators add into an empty block
};

/** Calls `body` with a stereo block of `blockSize` samples in the benchmark loop and reports the
    heap allocations made meanwhile; a loop that allocated fails with `error`. Items per second
    count `itemsPerBlock` for each call.
*/
template <class Body>
void runBlocksWithoutAllocations (benchmark::State& state, int blockSize, BlockStart start,
                                  long long itemsPerBlock, Body&& body, const char* error)
{
    juce::AudioSampleBuffer buffer (2, blockSize);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (c, i, 0.25f * std::sin (0.01f * (float) i));

    const AllocationCounter allocationCounter;

    for (auto _ : state)
    {
        if (start == BlockStart::silence)
            buffer.clear();

        body (buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    // Read before the counter map allocates its entry.
    const auto allocations = allocationCounter.getNumAllocations();

    state.counters["allocations"] = benchmark::Counter (static_cast<double> (allocations));
    state.SetItemsProcessed (state.iterations() * itemsPerBlock);

    if (allocations != 0)
        state.SkipWithError (error);
}

/** Two pass-through master effects called directly on a stereo block: the floor against which
    the effect chain and the root chain measure their own work.
*/
inline void runTwoPassThroughEffectsDirectly (benchmark::State& state, int blockSize)
{
    BenchController mc;
    PassThroughEffect a (&mc, "A"), b (&mc, "B");
    a.prepareToPlay (44100.0, blockSize);
    b.prepareToPlay (44100.0, blockSize);

    runBlocksWithoutAllocations (state, blockSize, BlockStart::keepSignal, 2 * blockSize,
                                 [&] (juce::AudioSampleBuffer& buffer)
    {
        a.applyEffect (buffer, 0, blockSize);
        b.applyEffect (buffer, 0, blockSize);
    }, "direct processing allocated");
}

} // namespace quor::bench
