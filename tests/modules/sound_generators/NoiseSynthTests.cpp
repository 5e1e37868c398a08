#include "modules/sound_generators/NoiseSynth.h"
#include "modules/sound_generators/SynthTestModules.h"

#include "core/modulation/ModulationTestModules.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quor;
using namespace quor::test;

namespace
{

constexpr int blockSize = 512;

struct GeneratorTestController : public SettingsTestController
{
    GeneratorTestController()   { setIsBeingDeleted(); }
};

} // namespace

//==============================================================================
TEST (NoiseSynth, VoicesPlayUniformNoiseWithinTheGainOnBothChannels)
{
    for (const auto level : { 1.0f, 0.5f })
    {
        SCOPED_TRACE ("gain chain at " + std::to_string (level));

        GeneratorTestController mc;
        NoiseSynth synth (&mc, "Noise", 4);
        synth.getGainChain()->getHandler()->add (new TestEnvelope (&mc, "Env", Modulation::GainMode, level), nullptr);
        synth.prepareToPlay (44100.0, blockSize);
        startAudio (mc);

        EventBuffer notes;
        notes.addEvent (makeNoteOn (60, 100, 0, 1));
        notes.addEvent (makeNoteOn (64, 100, 0, 2));

        juce::AudioSampleBuffer out (2, blockSize);
        int numAbove = 0, numBelow = 0;
        double sum = 0.0;
        constexpr int numBlocks = 32;

        for (int b = 0; b < numBlocks; ++b)
        {
            out.clear();
            synth.renderNextBlock (out, b == 0 ? notes : EventBuffer());
            ASSERT_EQ (synth.getNumActiveVoices(), 2);

            for (int v = 0; v < 2; ++v)
            {
                const auto& voiceBuffer = synth.getVoice (v)->getVoiceBuffer();

                for (int i = 0; i < blockSize; ++i)
                {
                    const auto x = voiceBuffer.getSample (0, i);
                    ASSERT_EQ (voiceBuffer.getSample (1, i), x) << "voice " << v << " sample " << i;
                    ASSERT_LE (std::abs (x), level) << "voice " << v << " sample " << i;

                    numAbove += x > 0.9f * level ? 1 : 0;
                    numBelow += x < -0.9f * level ? 1 : 0;
                    sum += x;
                }
            }
        }

        // Uniform over the range: about 5 % of the samples in each outer tenth, a mean near 0.
        constexpr int numSamples = numBlocks * blockSize * 2;
        EXPECT_NEAR (numAbove, numSamples / 20, numSamples / 100);
        EXPECT_NEAR (numBelow, numSamples / 20, numSamples / 100);
        EXPECT_NEAR (sum / numSamples, 0.0, 0.02 * level);

        // Each voice has its own sequence.
        EXPECT_NE (synth.getVoice (0)->getVoiceBuffer().getSample (0, 7), synth.getVoice (1)->getVoiceBuffer().getSample (0, 7));
    }
}
