#include "modules/modulators/SimpleEnvelope.h"
#include "BenchHelpers.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
using namespace quor;
using namespace quor::bench;

constexpr int blockSize = 512;
constexpr int voiceCount = 256;

/** Long enough that no stage ends while the benchmark runs, so the mix stays as it was set up. */
constexpr float endlessStageMs = 1.0e7f;

enum Mix
{
    attackOnly = 0,
    sustainOnly,
    releaseOnly,
    thirdsOfEach
};

/** Which stage voice `v` is kept in. */
int stageOfVoice (int mix, int v)
{
    return mix == thirdsOfEach ? v % 3 : mix;
}

/** Reports the time of one voice-sample, the figure to compare with the plain loop. */
void addTimePerVoiceSample (benchmark::State& state)
{
    state.counters["time_per_voice_sample"] = benchmark::Counter ((double) voiceCount * blockSize,
                                                                benchmark::Counter::kIsIterationInvariantRate
                                                                    | benchmark::Counter::kInvert);
}

/** 256 voices of one envelope, each rendering 512 samples into the scratch block as the
    modulator chain's evaluation does. Arguments: the stage mix and linear (1) or exponential (0).
*/
void BM_SimpleEnvelope256Voices (benchmark::State& state)
{
    const auto mix = (int) state.range (0);
    const auto linear = state.range (1) != 0;

    BenchController mc;
    SimpleEnvelope envelope (&mc, "Envelope", voiceCount, Modulation::GainMode);
    envelope.prepareToPlay (44100.0, blockSize);
    envelope.setInternalAttribute (SimpleEnvelope::LinearMode, linear ? 1.0f : 0.0f);
    envelope.setInternalAttribute (SimpleEnvelope::Release, endlessStageMs);

    std::vector<float> scratch ((size_t) blockSize);

    auto renderVoice = [&] (int v)
    {
        envelope.setCurrentVoice (v);
        envelope.setScratchBuffer (scratch.data(), blockSize);
        envelope.calculateBlock (0, blockSize);
        benchmark::DoNotOptimize (scratch.data());
    };

    // Voices meant to sustain or release start with no attack, so one block takes them to 1.
    for (int v = 0; v < voiceCount; ++v)
    {
        const auto stage = stageOfVoice (mix, v);
        envelope.setInternalAttribute (SimpleEnvelope::Attack, stage == attackOnly ? endlessStageMs : 0.0f);
        envelope.startVoice (v);
        renderVoice (v);

        if (stage == releaseOnly)
            envelope.stopVoice (v);
    }

    runBlocksWithoutAllocations (state, blockSize, BlockStart::keepSignal, (long long) voiceCount * blockSize,
                                 [&] (juce::AudioSampleBuffer&)
    {
        for (int v = 0; v < voiceCount; ++v)
            renderVoice (v);
    }, "the envelope allocated");

    addTimePerVoiceSample (state);
}

/** A float ramped linearly per voice in a plain loop: the floor for the envelope. */
void BM_PlainLinearRamp256Voices (benchmark::State& state)
{
    std::vector<float> values ((size_t) voiceCount, 0.0f), scratch ((size_t) blockSize);
    const auto step = 1.0f / (endlessStageMs * 44.1f);

    runBlocksWithoutAllocations (state, blockSize, BlockStart::keepSignal, (long long) voiceCount * blockSize,
                                 [&] (juce::AudioSampleBuffer&)
    {
        for (int v = 0; v < voiceCount; ++v)
        {
            auto value = values[(size_t) v];

            for (int i = 0; i < blockSize; ++i)
            {
                value += step;
                scratch[(size_t) i] = value;
            }

            values[(size_t) v] = value;
            benchmark::DoNotOptimize (scratch.data());
        }
    }, "the plain loop allocated");

    addTimePerVoiceSample (state);
}

} // namespace

BENCHMARK (BM_SimpleEnvelope256Voices)
    ->ArgNames ({ "mix", "linear" })
    ->ArgsProduct ({ { attackOnly, sustainOnly, releaseOnly, thirdsOfEach }, { 1, 0 } });
BENCHMARK (BM_PlainLinearRamp256Voices);
