#include "core/effects/EffectProcessorChain.h"
#include "modules/sound_generators/SynthBenchModules.h"
#include "BenchHelpers.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace quor;
using namespace quor::bench;

constexpr int blockSize = 512;

/** The master stage of an effect chain with two pass-through master effects, 2 x 512 samples. */
void BM_EffectChainRenderMasterEffects (benchmark::State& state)
{
    BenchController mc;
    BenchGenerator synth (&mc, "Synth", 1);
    EffectProcessorChain chain (&mc, "FX", 1, &synth);
    chain.getHandler()->add (new PassThroughEffect (&mc, "A"), nullptr);
    chain.getHandler()->add (new PassThroughEffect (&mc, "B"), nullptr);
    chain.prepareToPlay (44100.0, blockSize);

    runBlocksWithoutAllocations (state, blockSize, BlockStart::keepSignal, 2 * blockSize,
                                 [&] (juce::AudioSampleBuffer& b) { chain.renderMasterEffects (b); },
                                 "the master stage allocated");

    chain.getHandler()->clear();
}

/** The same two effects' processing called directly: the floor for the chain's overhead. */
void BM_EffectChainDirectApplyEffect (benchmark::State& state)
{
    runTwoPassThroughEffectsDirectly (state, blockSize);
}

} // namespace

BENCHMARK (BM_EffectChainRenderMasterEffects);
BENCHMARK (BM_EffectChainDirectApplyEffect);
