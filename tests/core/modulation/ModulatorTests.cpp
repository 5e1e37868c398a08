#include "core/modulation/ModulationTestModules.h"
#include "core/module_model/TestModules.h"

#include <gtest/gtest.h>

using namespace quor;
using quor::test::TestEnvelope;
using quor::test::TestTimeVariantModulator;
using quor::test::TestVoiceStartModulator;

namespace
{
    struct ModulatorTest : public ::testing::Test
    {
        ~ModulatorTest() override
        {
            EXPECT_TRUE (quor::test::waitForQueuedDeletions());
        }

        quor::test::ModuleTestController mc;
    };

    /** Applies a gain modulation of value 0 to a buffer of ones, so sample k holds 1 - intensity(k). */
    std::vector<float> intensityCurve (TimeModulation& m, int numSamples)
    {
        std::vector<float> scratch ((size_t) numSamples, 0.0f), out ((size_t) numSamples, 1.0f);
        m.setScratchBuffer (scratch.data(), numSamples);
        m.calculateBlock (0, numSamples);
        m.applyTimeModulation (out.data(), 0, numSamples);

        for (auto& v : out)
            v = 1.0f - v;

        return out;
    }
}

TEST_F (ModulatorTest, ConstructionDefaultsFollowTheMode)
{
    struct Case { Modulation::Mode mode; float intensity; bool bipolar; };

    for (auto c : { Case { Modulation::GainMode, 1.0f, false }, Case { Modulation::PitchMode, 0.0f, true },
                    Case { Modulation::PanMode, 1.0f, true }, Case { Modulation::OverrideMode, 1.0f, false } })
    {
        TestVoiceStartModulator vs (&mc, "vs", c.mode);
        TestEnvelope env (&mc, "env", c.mode);

        for (Modulation* m : { static_cast<Modulation*> (&vs), static_cast<Modulation*> (&env) })
        {
            EXPECT_EQ (m->getIntensity(), c.intensity) << c.mode;
            EXPECT_EQ (m->isBipolar(), c.bipolar) << c.mode;
        }
    }
}

TEST_F (ModulatorTest, RestoreReadsBipolarOnlyOutsideGainModeWithModeDefaults)
{
    struct Case { Modulation::Mode mode; bool bipolarAfterRestore; };

    for (auto c : { Case { Modulation::GainMode, true }, Case { Modulation::PitchMode, true },
                    Case { Modulation::PanMode, true }, Case { Modulation::OverrideMode, false } })
    {
        // A tree without "Bipolar"; the gain modulator is made bipolar first to show it is not read.
        TestVoiceStartModulator source (&mc, "vs", c.mode);
        auto tree = source.exportAsValueTree();
        tree.removeProperty ("Bipolar", nullptr);
        tree.setProperty ("Intensity", 0.25, nullptr);

        TestVoiceStartModulator vs (&mc, "vs", c.mode);
        TestTimeVariantModulator tv (&mc, "tv", c.mode, [] (int) { return 0.0f; });
        vs.setIsBipolar (true);
        tv.setIsBipolar (true);

        vs.restoreFromValueTree (tree);
        tv.restoreFromValueTree (tree);

        EXPECT_EQ (vs.isBipolar(), c.bipolarAfterRestore) << c.mode;
        EXPECT_EQ (tv.isBipolar(), c.bipolarAfterRestore) << c.mode;
        EXPECT_EQ (vs.getIntensity(), 0.25f);
        EXPECT_EQ (tv.getIntensity(), 0.25f);
        EXPECT_EQ (source.exportAsValueTree().hasProperty ("Bipolar"), c.mode != Modulation::GainMode);
    }
}

TEST_F (ModulatorTest, EnvelopeRestoredWithoutRetriggerHasRetriggerOff)
{
    TestEnvelope env (&mc, "env", Modulation::GainMode);
    EXPECT_EQ (env.getAttribute (EnvelopeModulator::Retrigger), 1.0f);

    auto tree = env.exportAsValueTree();
    EXPECT_EQ ((double) tree.getProperty ("Retrigger"), 1.0);
    tree.removeProperty ("Retrigger", nullptr);

    env.restoreFromValueTree (tree);
    EXPECT_FALSE (env.shouldRetrigger());
    EXPECT_EQ (env.getDefaultValue (EnvelopeModulator::Retrigger), 1.0f);
}

TEST_F (ModulatorTest, IntensityRampsFiftyMillisecondsForTimeVariantAndJumpsForEnvelopes)
{
    TestTimeVariantModulator tv (&mc, "tv", Modulation::GainMode, [] (int) { return 0.0f; });
    TestEnvelope env (&mc, "env", Modulation::GainMode, 0.0f);

    // Before preparation a change applies at once.
    tv.setIntensity (0.5f);
    EXPECT_FLOAT_EQ (intensityCurve (tv, 4)[0], 0.5f);

    tv.prepareToPlay (44100.0, 512);
    env.prepareToPlay (44100.0, 512);
    tv.setIntensity (1.0f);
    env.setIntensity (0.25f);

    const auto ramp = intensityCurve (tv, 3000);
    EXPECT_LT (ramp[2203], 1.0f);
    EXPECT_GT (ramp[2203], 0.99f);
    EXPECT_FLOAT_EQ (ramp[2204], 1.0f);
    EXPECT_FLOAT_EQ (ramp[2999], 1.0f);
    EXPECT_NEAR (ramp[0], 0.5f + 0.5f / 2205.0f, 1.0e-6f);

    EXPECT_FLOAT_EQ (intensityCurve (env, 4)[0], 0.25f);
}

TEST_F (ModulatorTest, HeldKeysCountEachKeyOnceInMonophonicMode)
{
    TestEnvelope env (&mc, "env", Modulation::GainMode);
    env.setInternalAttribute (EnvelopeModulator::Monophonic, 1.0f);

    using T = QuorEvent::Type;
    struct Step { T type; int note; int expected; };

    for (auto s : { Step { T::NoteOff, 60, 0 }, Step { T::NoteOn, 60, 1 }, Step { T::NoteOn, 60, 1 },
                    Step { T::NoteOn, 62, 2 }, Step { T::NoteOff, 64, 2 }, Step { T::NoteOff, 60, 1 },
                    Step { T::AllNotesOff, 0, 0 } })
    {
        env.handleQuorEvent (QuorEvent (s.type, (juce::uint8) s.note, 100, 1));
        EXPECT_EQ (env.getNumPressedKeys(), s.expected);
    }
}

TEST_F (ModulatorTest, VoiceStartValuesAreGivenAtStartAndClearedAtStop)
{
    TestVoiceStartModulator vs (&mc, "vs", Modulation::GainMode, 0.3f);

    vs.handleQuorEvent (QuorEvent (QuorEvent::Type::NoteOn, 60, 100, 1));
    vs.value = 0.9f;
    vs.startVoice (2);
    EXPECT_EQ (vs.getVoiceStartValue (2), 0.3f);

    vs.stopVoice (2);
    EXPECT_EQ (vs.getVoiceStartValue (2), -1.0f);

    vs.setResetAfterStart (true);
    vs.startVoice (3);
    vs.startVoice (4);
    EXPECT_EQ (vs.getVoiceStartValue (3), 0.3f);
    EXPECT_EQ (vs.getVoiceStartValue (4), -1.0f);
}

TEST_F (ModulatorTest, ColourFadesByFourFifthsPerLevel)
{
    ModulatorChain outer (&mc, "Outer", 4, Modulation::GainMode, nullptr);
    auto* inner = new ModulatorChain (&mc, "Inner", 4, Modulation::GainMode, nullptr);
    outer.getHandler()->add (inner, nullptr);
    auto* leaf = new TestVoiceStartModulator (&mc, "Leaf", Modulation::GainMode, 1.0f, 4);
    inner->getHandler()->add (leaf, nullptr);

    outer.setColour (juce::Colour (0xff112233));

    EXPECT_EQ (inner->getColour().getAlpha(), 204);
    EXPECT_EQ (leaf->getColour().getAlpha(), 163);
    EXPECT_EQ (leaf->getColour().withAlpha ((juce::uint8) 255), juce::Colour (0xff112233));
}
