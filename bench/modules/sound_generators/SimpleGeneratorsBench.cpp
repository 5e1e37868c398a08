#include "core/controller/KillStateHandler.h"
#include "modules/sound_generators/NoiseSynth.h"
#include "modules/sound_generators/SineSynth.h"
#include "modules/sound_generators/SynthBenchModules.h"
#include "BenchHelpers.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>

namespace
{
using namespace quor;
using namespace quor::bench;

constexpr int blockSize = 512;
constexpr int voiceCount = 256;
constexpr double sampleRate = 44100.0;

/** Seconds per voice-sample, shown as ns. */
benchmark::Counter perVoiceSample (int numVoices)
{
    return benchmark::Counter ((double) numVoices * blockSize,
                               benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

/** One note-on per voice: every MIDI note twice, distinct event ids. */
EventBuffer makeVoiceNotes()
{
    EventBuffer notes;

    for (int i = 0; i < voiceCount; ++i)
    {
        QuorEvent e (QuorEvent::Type::NoteOn, (juce::uint8) (i % 128), 100, 1);
        e.setEventId (i + 1);
        notes.addEvent (e);
    }

    return notes;
}

/** A generator of the type with all its voices held by an envelope, rendered block by block. */
template <class Generator>
void renderAllVoices (benchmark::State& state, const char* error)
{
    BenchController mc;
    mc.getKillStateHandler().advanceBlockState();

    Generator generator (&mc, "Generator", voiceCount);
    generator.getGainChain()->getHandler()->add (new HoldEnvelope (&mc, voiceCount), nullptr);
    generator.setInternalAttribute (ModulatorSynth::Gain, 1.0f);
    generator.setInternalAttribute (ModulatorSynth::VoiceLimit, (float) voiceCount);
    generator.setKillRetriggeredNote (false);
    generator.prepareToPlay (sampleRate, blockSize);

    juce::AudioSampleBuffer first (2, blockSize);
    first.clear();
    generator.renderNextBlock (first, makeVoiceNotes());

    // A generator counts at most 255 active voices, so the 256th note takes the oldest voice.
    const auto numPlaying = generator.getNumActiveVoices();

    if (numPlaying < voiceCount - 1)
    {
        state.SkipWithError ("the voices did not start");
        return;
    }

    const EventBuffer noEvents;
    runBlocksWithoutAllocations (state, blockSize, BlockStart::silence, (long long) numPlaying * blockSize,
                                 [&] (juce::AudioSampleBuffer& b) { generator.renderNextBlock (b, noEvents); },
                                 error);
    state.counters["voices"] = numPlaying;
    state.counters["voice-sample"] = perVoiceSample (numPlaying);
}

/** 256 sine notes held (255 voices sound), 512 samples per block. */
void BM_SineSynthRender256Voices (benchmark::State& state)
{
    renderAllVoices<SineSynth> (state, "rendering the sine generator allocated");
}

/** 256 noise notes held (255 voices sound), 512 samples per block. */
void BM_NoiseSynthRender256Voices (benchmark::State& state)
{
    renderAllVoices<NoiseSynth> (state, "rendering the noise generator allocated");
}

/** The floor: one `std::sin` per voice and sample, added into both channels. */
void BM_PlainSinLoop256Voices (benchmark::State& state)
{
    std::array<double, voiceCount> phases {}, deltas {};

    for (int i = 0; i < voiceCount; ++i)
        deltas[(size_t) i] = juce::MathConstants<double>::twoPi * 440.0 * std::pow (2.0, ((i % 128) - 69) / 12.0) / sampleRate;

    std::array<float, blockSize> voiceBlock {};

    runBlocksWithoutAllocations (state, blockSize, BlockStart::silence, (long long) voiceCount * blockSize,
                                 [&] (juce::AudioSampleBuffer& b)
    {
        for (size_t v = 0; v < (size_t) voiceCount; ++v)
        {
            auto phase = phases[v];

            for (int i = 0; i < blockSize; ++i)
            {
                voiceBlock[(size_t) i] = (float) std::sin (phase);
                phase += deltas[v];
            }

            phases[v] = std::fmod (phase, juce::MathConstants<double>::twoPi);

            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::add (b.getWritePointer (c), voiceBlock.data(), blockSize);
        }
    }, "the plain loop allocated");
    state.counters["voices"] = voiceCount;
    state.counters["voice-sample"] = perVoiceSample (voiceCount);
}

} // namespace

BENCHMARK (BM_SineSynthRender256Voices);
BENCHMARK (BM_NoiseSynthRender256Voices);
BENCHMARK (BM_PlainSinLoop256Voices);
