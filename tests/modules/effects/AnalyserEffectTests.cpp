#include "AllocationCounter.h"
#include "core/module_model/TestModules.h"
#include "dsp_graph/nodes/AnalyserHelpers.h"
#include "modules/effects/UtilityEffects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

using quor::AnalyserEffect;
using quor::test::ModuleTestController;

namespace
{
    struct AnalyserEffectTest : public ::testing::Test
    {
        quor::SimpleRingBuffer& ring()      { return *analyser.getRingBuffer(); }

        /** A stereo block whose sample i of channel c is `start + i + 0.5 c`. */
        static juce::AudioSampleBuffer ramp (int numSamples, float start)
        {
            juce::AudioSampleBuffer b (2, numSamples);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < numSamples; ++i)
                    b.setSample (c, i, start + (float) i + 0.5f * (float) c);

            return b;
        }

        ModuleTestController mc;
        AnalyserEffect analyser { &mc, "Analyser" };
    };

    constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
}

TEST_F (AnalyserEffectTest, AttributesChooseThePolicyAndTheLength)
{
    using Step = std::function<void (AnalyserEffect&)>;

    auto set = [] (int index, float v) { return Step ([=] (AnalyserEffect& a) { a.setInternalAttribute (index, v); }); };

    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        float previewType, bufferSize;
        int channels, classIndex;
    };

    const Case cases[] = {
        { "new", {}, 1.0f, 8192.0f, 2, 0 },
        { "spectrum", { set (0, 4.0f) }, 4.0f, 8192.0f, 1, 3001 },
        { "spectrum, too long", { set (0, 4.0f), set (1, 100000.0f) }, 4.0f, 32768.0f, 1, 3001 },
        { "goniometer", { set (0, 2.0f), set (1, 1000.0f) }, 2.0f, 1000.0f, 2, 3003 },
        { "goniometer, too short", { set (0, 2.0f), set (1, 100.0f) }, 2.0f, 512.0f, 2, 3003 },
        { "oscilloscope", { set (0, 3.0f) }, 3.0f, 8192.0f, 1, 3002 },
        { "unknown type keeps the policy", { set (0, 2.0f), set (0, 7.0f) }, 7.0f, 8192.0f, 2, 3003 },
        { "not finite", { set (0, 4.0f), set (0, notANumber), set (1, notANumber), set (1, std::numeric_limits<float>::infinity()) },
          4.0f, 8192.0f, 1, 3001 },
    };

    for (const auto& c : cases)
    {
        AnalyserEffect a (&mc, "A");

        for (const auto& s : c.steps)
            s (a);

        EXPECT_EQ (a.getAttribute (0), c.previewType) << c.name;
        EXPECT_EQ (a.getAttribute (1), c.bufferSize) << c.name;
        EXPECT_EQ (a.getAttribute (5), -1.0f) << c.name;
        EXPECT_EQ (a.getRingBuffer()->getNumChannels(), c.channels) << c.name;
        EXPECT_EQ (a.getRingBuffer()->getPropertyObject()->getClassIndex(), c.classIndex) << c.name;
    }
}

TEST_F (AnalyserEffectTest, IdentityAndDescriptions)
{
    EXPECT_EQ (analyser.getType().toString(), "Analyser");
    EXPECT_EQ (analyser.getName(), "Analyser");
    EXPECT_EQ (analyser.getDescription(), "A audio analysis module");
    EXPECT_FALSE (analyser.hasTail());
    EXPECT_FALSE (analyser.isSuspendedOnSilence());
    EXPECT_EQ (analyser.getDisplayBuffer (0), analyser.getRingBuffer());
    EXPECT_EQ (analyser.getIdentifierForParameterIndex (0).toString(), "PreviewType");
    EXPECT_EQ (analyser.getIdentifierForParameterIndex (1).toString(), "BufferSize");
    EXPECT_EQ (analyser.getAttributeDescription (0), "The index of the visualisation type.");
    EXPECT_EQ (analyser.getAttributeDescription (1), "The buffer size of the internal ring buffer.");
    EXPECT_EQ (ring().getGlobalUIUpdater(), mc.getGlobalUIUpdater());
}

TEST_F (AnalyserEffectTest, RestoresTheProductTreeAsAMonoSpectrumBuffer)
{
    auto tree = analyser.exportAsValueTree();
    tree.setProperty ("BufferSize", 8192, nullptr);
    tree.setProperty ("PreviewType", 4, nullptr);

    AnalyserEffect restored (&mc, "Analyser");
    restored.setInternalAttribute (1, 2000.0f);
    restored.restoreFromValueTree (tree);

    EXPECT_EQ (restored.getAttribute (0), 4.0f);
    EXPECT_EQ (restored.getRingBuffer()->getNumChannels(), 1);
    EXPECT_EQ (restored.getRingBuffer()->getRingBufferSize(), 8192);
    EXPECT_EQ (restored.getRingBuffer()->getPropertyObject()->getClassIndex(), dravix::analyse::Helpers::FFT::classIndex);

    const auto exported = restored.exportAsValueTree();
    EXPECT_EQ ((int) exported["BufferSize"], 8192);
    EXPECT_EQ ((int) exported["PreviewType"], 4);

    // Without a size the current policy's minimum is taken.
    tree.removeProperty ("BufferSize", nullptr);
    AnalyserEffect shortOne (&mc, "Analyser");
    shortOne.restoreFromValueTree (tree);
    EXPECT_EQ (shortOne.getRingBuffer()->getRingBufferSize(), 1024);
}

TEST_F (AnalyserEffectTest, PassesAudioAndKeepsTheLatestBlocksInOrder)
{
    analyser.setInternalAttribute (1, 4096.0f);
    analyser.prepareToPlay (48000.0, 512);
    EXPECT_EQ (ring().getSampleRate(), 48000.0);

    // Nine blocks of 512 into a ring of 4096: the last eight remain, oldest first.
    for (int block = 0; block < 9; ++block)
    {
        auto b = ramp (512, 1000.0f * (float) block);
        const auto original = ramp (512, 1000.0f * (float) block);

        quor::test::AllocationCounter allocations;
        analyser.applyEffect (b, 0, 512);
        EXPECT_EQ (allocations.getNumAllocations(), 0);

        for (int c = 0; c < 2; ++c)
            EXPECT_EQ (std::memcmp (b.getReadPointer (c), original.getReadPointer (c), 512 * sizeof (float)), 0);
    }

    juce::AudioSampleBuffer copy (2, 4096);
    EXPECT_EQ (ring().read (copy), 9 * 512);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 4096; ++i)
            ASSERT_EQ (copy.getSample (c, i), 1000.0f * (float) (1 + i / 512) + (float) (i % 512) + 0.5f * (float) c) << c << " " << i;
}

TEST_F (AnalyserEffectTest, InactiveBufferGetsNothing)
{
    ring().setActive (false);

    auto b = ramp (256, 1.0f);
    analyser.applyEffect (b, 0, 256);

    juce::AudioSampleBuffer copy (2, 8192);
    EXPECT_EQ (ring().read (copy), 0);
    EXPECT_EQ (copy.getMagnitude (0, 8192), 0.0f);
    EXPECT_EQ (b.getSample (1, 255), 256.5f);
}

TEST_F (AnalyserEffectTest, SpectrumBufferTakesTheFirstChannel)
{
    analyser.setInternalAttribute (0, 4.0f);

    auto b = ramp (8192, 0.0f);
    analyser.applyEffect (b, 0, 8192);

    juce::AudioSampleBuffer copy (1, 8192);
    EXPECT_EQ (ring().read (copy), 8192);
    EXPECT_EQ (copy.getSample (0, 100), 100.0f);
}
