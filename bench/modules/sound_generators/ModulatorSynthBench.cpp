#include "core/controller/KillStateHandler.h"
#include "modules/sound_generators/SynthBenchModules.h"
#include "BenchHelpers.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace quor;
using namespace quor::bench;

constexpr int blockSize = 512;
constexpr int voiceCount = 64;

/** A generator rendering 64 held voices, 2 x 512 samples per block, no events. */
void BM_ModulatorSynthRender64Voices (benchmark::State& state)
{
    BenchController mc;
    mc.getKillStateHandler().advanceBlockState();

    BenchGenerator generator (&mc, "Generator", voiceCount);
    generator.getGainChain()->getHandler()->add (new HoldEnvelope (&mc, voiceCount), nullptr);
    generator.prepareToPlay (44100.0, blockSize);

    juce::AudioSampleBuffer first (2, blockSize);
    first.clear();
    generator.renderNextBlock (first, makeNotes (voiceCount));

    if (generator.getNumActiveVoices() != voiceCount)
    {
        state.SkipWithError ("the voices did not start");
        return;
    }

    const EventBuffer noEvents;
    runBlocksWithoutAllocations (state, blockSize, BlockStart::silence, voiceCount * blockSize,
                                 [&] (juce::AudioSampleBuffer& b) { generator.renderNextBlock (b, noEvents); },
                                 "rendering the generator allocated");
}

/** The same voices' samples computed and mixed in a plain loop: the floor for the framework. */
void BM_PlainLoopRender64Voices (benchmark::State& state)
{
    BenchController mc;
    BenchGenerator generator (&mc, "Generator", voiceCount);
    generator.prepareToPlay (44100.0, blockSize);

    for (int i = 0; i < voiceCount; ++i)
        static_cast<BenchVoice*> (generator.getVoice (i))->setPitchDelta (0.001 * (31 + i));

    runBlocksWithoutAllocations (state, blockSize, BlockStart::silence, voiceCount * blockSize,
                                 [&] (juce::AudioSampleBuffer& b)
    {
        for (int i = 0; i < voiceCount; ++i)
        {
            auto* v = static_cast<BenchVoice*> (generator.getVoice (i));
            v->calculateBlock (0, blockSize);

            for (int c = 0; c < 2; ++c)
                b.addFrom (c, 0, v->getVoiceBuffer(), c, 0, blockSize);
        }
    }, "the plain loop allocated");
}

} // namespace

BENCHMARK (BM_ModulatorSynthRender64Voices);
BENCHMARK (BM_PlainLoopRender64Voices);
