#include "dsp_graph/nodes/PitchDetection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using quor::PitchDetectionHelpers;

void writeSine (float* destination, int length, double frequency, double sampleRate, float gain = 1.0f)
{
    for (int i = 0; i < length; ++i)
        destination[i] = gain * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate);
}

int toMidiNote (double frequency)
{
    return juce::roundToInt (69.0 + 12.0 * std::log2 (frequency / 440.0));
}

TEST (PitchDetection, FindsTheFrequencyOfASineAtItsOwnSampleRate)
{
    struct Case { double frequency; double sampleRate; int numChannels; int length; };

    for (auto c : { Case { 441.0, 44100.0, 1, 4096 },
                    Case { 441.0, 48000.0, 1, 4096 },
                    Case { 261.63, 44100.0, 1, 8192 },
                    Case { 261.63, 48000.0, 1, 8192 },
                    Case { 261.63, 44100.0, 2, 8192 },
                    Case { 261.63, 96000.0, 2, 16384 } })
    {
        SCOPED_TRACE (c.frequency);
        SCOPED_TRACE (c.sampleRate);
        SCOPED_TRACE (c.numChannels);

        juce::AudioBuffer<float> buffer (c.numChannels, c.length);
        writeSine (buffer.getWritePointer (0), c.length, c.frequency, c.sampleRate);

        // The right channel at a lower level: the mono mix keeps the pitch.
        if (c.numChannels == 2)
            writeSine (buffer.getWritePointer (1), c.length, c.frequency, c.sampleRate, 0.5f);

        const auto pitch = PitchDetectionHelpers::detectPitch (buffer, 0, c.length, c.sampleRate);

        EXPECT_NEAR (pitch, c.frequency, c.frequency * 0.01);
        EXPECT_EQ (toMidiNote (pitch), toMidiNote (c.frequency));
    }
}

TEST (PitchDetection, FindsNoPitchWithoutASignal)
{
    juce::AudioBuffer<float> silence (1, 4096);
    silence.clear();

    juce::AudioBuffer<float> cancelling (2, 4096);
    writeSine (cancelling.getWritePointer (0), 4096, 441.0, 44100.0);
    writeSine (cancelling.getWritePointer (1), 4096, 441.0, 44100.0, -1.0f);

    juce::AudioBuffer<float> tiny (1, 2);
    tiny.setSample (0, 0, 1.0f);
    tiny.setSample (0, 1, -1.0f);

    EXPECT_EQ (PitchDetectionHelpers::detectPitch (silence, 0, 4096, 44100.0), 0.0);
    EXPECT_EQ (PitchDetectionHelpers::detectPitch (cancelling, 0, 4096, 44100.0), 0.0);
    EXPECT_EQ (PitchDetectionHelpers::detectPitch (tiny, 0, 2, 44100.0), 0.0);
    EXPECT_EQ (PitchDetectionHelpers::detectPitch (juce::AudioBuffer<float>(), 0, 100, 44100.0), 0.0);
}

TEST (PitchDetection, AnalysesTheLargestPowerOfTwoAndLeavesTheInputAlone)
{
    // 2048 samples of a 441 Hz sine, then a loud 1000 Hz tone that lies beyond what is analysed.
    std::vector<float> samples (3000);
    writeSine (samples.data(), 2048, 441.0, 44100.0);
    writeSine (samples.data() + 2048, 3000 - 2048, 1000.0, 44100.0, 8.0f);
    const auto original = samples;

    EXPECT_NEAR (PitchDetectionHelpers::estimatePitch (samples.data(), 0, 3000), 441.0, 441.0 * 0.01);
    EXPECT_EQ (samples, original);
}

TEST (PitchDetection, AnalysesOnlyTheSectionThatLiesInsideTheBuffer)
{
    juce::AudioBuffer<float> buffer (1, 8192);
    writeSine (buffer.getWritePointer (0), 8192, 441.0, 44100.0);

    // Asking for more than is there analyses what is there, without reading past the end.
    EXPECT_NEAR (PitchDetectionHelpers::detectPitch (buffer, 4096, 100000, 44100.0), 441.0, 441.0 * 0.01);
    EXPECT_EQ (PitchDetectionHelpers::detectPitch (buffer, 9000, 4096, 44100.0), 0.0);
}

} // namespace
