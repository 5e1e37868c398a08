#include "core/controller/KillStateHandler.h"
#include "modules/sound_generators/AudioLooper.h"
#include "modules/sound_generators/SynthBenchModules.h"
#include "BenchHelpers.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
using namespace quor;
using namespace quor::bench;

constexpr int blockSize = 512;
constexpr int voiceCount = 256;
constexpr int fileLength = 48000;
constexpr double sampleRate = 44100.0;

float sourceValue (int channel, int i)
{
    return 0.5f * std::sin (0.013f * (float) i + (float) channel);
}

/** Hands every buffer one generated stereo second instead of a file, so that the benchmark
    needs no application folder.
*/
struct GeneratedAudioProvider : public MultiChannelAudioBuffer::DataProvider
{
    SampleReference::Ptr loadFile (const juce::String& referenceString) override
    {
        SampleReference::Ptr r (new SampleReference (true, referenceString));
        r->buffer.setSize (2, fileLength);
        r->sampleRate = sampleRate;

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < fileLength; ++i)
                r->buffer.setSample (c, i, sourceValue (c, i));

        return r;
    }

    juce::String parseFileReference (const juce::String& referenceString) override   { return referenceString; }
};

/** The read increment of voice `i`: notes around the root, as pitch tracking gives them. */
double getDelta (int i)
{
    return std::pow (2.0, ((i % 25) - 12) / 12.0);
}

/** A looper of `numVoices` held looping voices that read the generated file by resampling
    (sync mode 1) with pitch tracking, so that every voice interpolates at its own fractional
    increment. Notes 52 ... 76 around root note 64, repeated.
*/
struct RunningLooper
{
    RunningLooper (MainController& mc, const juce::String& id, int numVoices)
        : looper (&mc, id, numVoices)
    {
        looper.getGainChain()->getHandler()->add (new HoldEnvelope (&mc, numVoices), nullptr);
        looper.setInternalAttribute (ModulatorSynth::Gain, 1.0f);
        looper.setInternalAttribute (ModulatorSynth::VoiceLimit, (float) numVoices);
        looper.setKillRetriggeredNote (false);
        looper.setInternalAttribute (AudioLooper::LoopEnabled, 1.0f);
        looper.setInternalAttribute (AudioLooper::PitchTracking, 1.0f);
        looper.setInternalAttribute (AudioLooper::RootNote, 64.0f);
        looper.getAudioBuffer().setProvider (new GeneratedAudioProvider());
        looper.getAudioBuffer().fromBase64String ("generated");
        looper.prepareToPlay (sampleRate, blockSize);

        EventBuffer notes;

        for (int i = 0; i < numVoices; ++i)
        {
            QuorEvent e (QuorEvent::Type::NoteOn, (juce::uint8) (52 + i % 25), 100, 1);
            e.setEventId (i + 1);
            notes.addEvent (e);
        }

        juce::AudioSampleBuffer first (2, blockSize);
        first.clear();
        looper.renderNextBlock (first, notes);
    }

    AudioLooper looper;
};

/** 256 voices as the product holds them: two loopers of 128 voices each (a generator counts at
    most 255 active voices), rendered into one block.
*/
void BM_AudioLooperResampling256Voices (benchmark::State& state)
{
    BenchController mc;
    mc.getKillStateHandler().advanceBlockState();

    RunningLooper a (mc, "Audio Loop Player1", voiceCount / 2), b (mc, "Audio Loop Player2", voiceCount / 2);

    if (a.looper.getNumActiveVoices() + b.looper.getNumActiveVoices() != voiceCount)
    {
        state.SkipWithError ("the voices did not start");
        return;
    }

    const EventBuffer noEvents;
    runBlocksWithoutAllocations (state, blockSize, BlockStart::silence, voiceCount * blockSize,
                                 [&] (juce::AudioSampleBuffer& buffer)
    {
        a.looper.renderNextBlock (buffer, noEvents);
        b.looper.renderNextBlock (buffer, noEvents);
    }, "rendering the looper allocated");

    state.counters["time_per_voice_sample"] = benchmark::Counter ((double) voiceCount * blockSize,
                                                                  benchmark::Counter::kIsIterationInvariantRate
                                                                      | benchmark::Counter::kInvert);
}

/** The same reads in a plain loop: linear interpolation with a wrap, added into the block. The
    floor against which the looper's per-voice work is measured.
*/
void BM_PlainLinearInterpolation256Voices (benchmark::State& state)
{
    juce::AudioSampleBuffer source (2, fileLength);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < fileLength; ++i)
            source.setSample (c, i, sourceValue (c, i));

    std::vector<double> positions ((size_t) voiceCount, 0.0);
    const auto* left = source.getReadPointer (0);
    const auto* right = source.getReadPointer (1);

    runBlocksWithoutAllocations (state, blockSize, BlockStart::silence, voiceCount * blockSize,
                                 [&] (juce::AudioSampleBuffer& b)
    {
        auto* outL = b.getWritePointer (0);
        auto* outR = b.getWritePointer (1);

        for (int v = 0; v < voiceCount; ++v)
        {
            auto pos = positions[(size_t) v];
            const auto delta = getDelta (v);

            for (int i = 0; i < blockSize; ++i)
            {
                const auto p = (int) pos;
                const auto a = p % fileLength;
                const auto next = (p + 1) % fileLength;
                const auto frac = (float) (pos - p);

                outL[i] += left[a] * (1.0f - frac) + left[next] * frac;
                outR[i] += right[a] * (1.0f - frac) + right[next] * frac;
                pos += delta;
            }

            positions[(size_t) v] = std::fmod (pos, (double) fileLength);
        }
    }, "the plain loop allocated");

    state.counters["time_per_voice_sample"] = benchmark::Counter ((double) voiceCount * blockSize,
                                                                  benchmark::Counter::kIsIterationInvariantRate
                                                                      | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK (BM_AudioLooperResampling256Voices);
BENCHMARK (BM_PlainLinearInterpolation256Voices);
