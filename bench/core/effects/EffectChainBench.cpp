#include "core/effects/EffectProcessorChain.h"
#include "core/controller/MainController.h"
#include "modules/sound_generators/ModulatorSynth.h"
#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace quor;

struct BenchController : public MainController
{
    ModulatorSynthChain* getMainSynthChain() override               { return nullptr; }
    const ModulatorSynthChain* getMainSynthChain() const override   { return nullptr; }
};

/** A master effect that leaves the signal as it is, so that only the chain's own work is measured. */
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

struct BenchSynth : public ModulatorSynth
{
    explicit BenchSynth (MainController* mc) : ModulatorSynth (mc, "Synth", 1) {}

    ProcessorEditorBody* createEditor() override                { return nullptr; }
    juce::Identifier getType() const override                   { return "BenchSynth"; }
    juce::String getDescription() const override                { return "bench synth"; }
    float getAttribute (int) const override                     { return 0.0f; }
    void setInternalAttribute (int, float) override             {}
    Processor* getChildProcessor (int) override                 { return nullptr; }
    const Processor* getChildProcessor (int) const override     { return nullptr; }
    int getNumChildProcessors() const override                  { return 0; }
};

constexpr int blockSize = 512;

template <class Body>
void runAndCountAllocations (benchmark::State& state, Body&& body, const char* error)
{
    juce::AudioSampleBuffer buffer (2, blockSize);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (c, i, 0.25f * std::sin (0.01f * (float) i));

    const quor::bench::AllocationCounter allocationCounter;

    for (auto _ : state)
    {
        body (buffer);
        benchmark::DoNotOptimize (buffer);
        benchmark::ClobberMemory();
    }

    // Read before the counter map allocates its entry.
    const auto allocations = allocationCounter.getNumAllocations();

    state.counters["allocations"] = benchmark::Counter (static_cast<double> (allocations));
    state.SetItemsProcessed (state.iterations() * 2 * blockSize);

    if (allocations != 0)
        state.SkipWithError (error);
}

/** The master stage of an effect chain with two pass-through master effects, 2 x 512 samples. */
void BM_EffectChainRenderMasterEffects (benchmark::State& state)
{
    BenchController mc;
    BenchSynth synth (&mc);
    EffectProcessorChain chain (&mc, "FX", 1, &synth);
    chain.getHandler()->add (new PassThroughEffect (&mc, "A"), nullptr);
    chain.getHandler()->add (new PassThroughEffect (&mc, "B"), nullptr);
    chain.prepareToPlay (44100.0, blockSize);

    runAndCountAllocations (state, [&] (juce::AudioSampleBuffer& b) { chain.renderMasterEffects (b); },
                            "the master stage allocated");

    chain.getHandler()->clear();
}

/** The same two effects' processing called directly: the floor for the chain's overhead. */
void BM_EffectChainDirectApplyEffect (benchmark::State& state)
{
    BenchController mc;
    PassThroughEffect a (&mc, "A"), b (&mc, "B");
    a.prepareToPlay (44100.0, blockSize);
    b.prepareToPlay (44100.0, blockSize);

    runAndCountAllocations (state, [&] (juce::AudioSampleBuffer& buffer)
    {
        a.applyEffect (buffer, 0, blockSize);
        b.applyEffect (buffer, 0, blockSize);
    }, "direct processing allocated");
}

} // namespace

BENCHMARK (BM_EffectChainRenderMasterEffects);
BENCHMARK (BM_EffectChainDirectApplyEffect);
