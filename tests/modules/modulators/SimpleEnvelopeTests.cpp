#include "core/modulation/ModulationTestModules.h"
#include "modules/modulators/SimpleEnvelope.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quor;
using BufferedChain = ModulatorChain::BufferedChain;

namespace
{
    constexpr double sampleRate = 44100.0;
    constexpr int blockSize = 512;

    /** A simple envelope in the gain chain of a module, rendered as a sound generator renders it:
        events and voice starts go through the chain, values come out of the chain's buffer.
    */
    struct SimpleEnvelopeTest : public ::testing::Test
    {
        SimpleEnvelopeTest()
        {
            owner->chains.addChain (owner.get(), "Gain", BufferedChain::Normal, Modulation::GainMode);
            owner->chains.finalise();
            owner->chains.prepareToPlay (sampleRate, blockSize);

            env = new SimpleEnvelope (&mc, "env", owner->getNumVoices(), Modulation::GainMode);
            chain().getHandler()->add (env, nullptr);
            envAlive = env;
        }

        ~SimpleEnvelopeTest() override
        {
            owner.reset();
            EXPECT_TRUE (quor::test::waitForQueuedDeletions());
            EXPECT_TRUE (quor::test::pumpMessagesUntil ([this] { return envAlive == nullptr; }));
        }

        BufferedChain& record()     { return owner->chains[0]; }
        ModulatorChain& chain()     { return *record().getChain(); }

        ModulatorChain& attackChain()
        {
            return *dynamic_cast<ModulatorChain*> (env->getChildProcessor (0));
        }

        float noteOn (int voice, int note = 60)
        {
            chain().handleQuorEvent (QuorEvent (QuorEvent::Type::NoteOn, (juce::uint8) note, 100, 1));
            return record().startVoice (voice);
        }

        void noteOff (int voice, int note = 60)
        {
            chain().handleQuorEvent (QuorEvent (QuorEvent::Type::NoteOff, (juce::uint8) note, 0, 1));
            chain().stopVoice (voice);
        }

        /** The voice's next values, rendered in sub-blocks of an odd size so that every stage
            also has to carry on across block boundaries.
        */
        std::vector<float> render (int voice, int numSamples)
        {
            constexpr int subBlock = 100;
            std::vector<float> values;

            for (int done = 0; done < numSamples; done += subBlock)
            {
                const auto n = juce::jmin (subBlock, numSamples - done);
                record().calculateMonophonicModulationValues (0, n);
                record().calculateModulationValuesForVoice (voice, 0, n);

                for (int k = 0; k < n; ++k)
                    values.push_back (record().getOutput() != nullptr ? record().getOutput()[k] : record().constantValue);
            }

            return values;
        }

        /** The 1-based sample on which the values first satisfy `reached`, or 0. */
        template <class Predicate>
        static int firstSample (const std::vector<float>& values, Predicate reached)
        {
            for (size_t i = 0; i < values.size(); ++i)
                if (reached (values[i]))
                    return (int) i + 1;

            return 0;
        }

        quor::test::ModuleTestController mc;
        std::unique_ptr<quor::test::ChainOwner> owner = std::make_unique<quor::test::ChainOwner> (&mc);
        SimpleEnvelope* env = nullptr;
        juce::WeakReference<Modulator> envAlive;
    };

    bool isOne (float v)    { return v == 1.0f; }
    bool isZero (float v)   { return v == 0.0f; }
}

TEST_F (SimpleEnvelopeTest, EndsEachStageOnTheSampleItsTimeGives)
{
    // 5 ms are 220.5 samples and 10.5 ms 463.05 samples at 44.1 kHz. The exponential release
    // stops at -80 dB, which its curve passes after 0.9247 of the release time (sample 428.2).
    struct Case { bool linear; float attackMs, releaseMs, startValue; int attackEnd, releaseEnd; };

    const Case cases[] = {
        { true,  5.0f, 10.5f, 0.0f, 221, 464 },
        { false, 5.0f, 10.5f, 0.0f, 221, 429 },
        { true,  0.0f, 0.0f,  1.0f, 1,   1 },
        { false, 0.0f, 0.0f,  1.0f, 1,   1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.linear ? "linear " : "exponential ") + juce::String (c.attackMs) + " ms");

        env->setAttribute (SimpleEnvelope::LinearMode, c.linear ? 1.0f : 0.0f, dispatch::DispatchType::synchronous);
        env->setAttribute (SimpleEnvelope::Attack, c.attackMs, dispatch::DispatchType::synchronous);
        env->setAttribute (SimpleEnvelope::Release, c.releaseMs, dispatch::DispatchType::synchronous);

        EXPECT_EQ (noteOn (3), c.startValue);
        EXPECT_TRUE (env->isPlaying (3));

        const auto attack = render (3, 600);
        EXPECT_EQ (firstSample (attack, isOne), c.attackEnd);
        EXPECT_TRUE (std::all_of (attack.begin() + c.attackEnd - 1, attack.end(), isOne)) << "sustain holds 1";

        // The curve itself: a straight line, or 1.3 (1 - (0.3 / 1.3)^(n / length)).
        const auto length = c.attackMs / 1000.0 * sampleRate;

        for (int i = 0; i + 1 < c.attackEnd; ++i)
        {
            const auto n = (double) (i + 1);
            const auto expected = c.linear ? n / length : 1.3 * (1.0 - std::pow (0.3 / 1.3, n / length));
            ASSERT_NEAR (attack[(size_t) i], expected, 1.0e-4) << "sample " << i;
        }

        noteOff (3);
        EXPECT_TRUE (env->isPlaying (3));

        const auto release = render (3, 600);
        EXPECT_EQ (firstSample (release, isZero), c.releaseEnd);
        EXPECT_TRUE (std::all_of (release.begin() + c.releaseEnd - 1, release.end(), isZero));
        EXPECT_TRUE (std::is_sorted (release.rbegin(), release.rend())) << "falls steadily";
        EXPECT_FALSE (env->isPlaying (3));
    }
}

TEST_F (SimpleEnvelopeTest, AttackTimeChainScalesTheAttackOfEachVoice)
{
    // 9 ms are 396.9 samples; the chain's 0.5 halves them to 198.45.
    env->setAttribute (SimpleEnvelope::Attack, 9.0f, dispatch::DispatchType::synchronous);
    attackChain().getHandler()->add (new quor::test::TestVoiceStartModulator (&mc, "half", Modulation::GainMode, 0.5f), nullptr);

    struct Case { bool chainBypassed; int attackEnd; };

    for (auto c : { Case { false, 199 }, Case { true, 397 }, Case { false, 199 } })
    {
        attackChain().setBypassed (c.chainBypassed, dispatch::DispatchType::synchronous);

        EXPECT_EQ (noteOn (7), 0.0f);
        EXPECT_EQ (firstSample (render (7, 500), isOne), c.attackEnd) << "bypassed " << c.chainBypassed;
    }

    // A chain value of 0 leaves no attack at all.
    dynamic_cast<quor::test::TestVoiceStartModulator*> (attackChain().getChildProcessor (0))->value = 0.0f;
    attackChain().setBypassed (false, dispatch::DispatchType::synchronous);
    EXPECT_EQ (noteOn (8), 1.0f);
    EXPECT_EQ (render (8, 1)[0], 1.0f);
}

TEST_F (SimpleEnvelopeTest, PolyphonicRestartBeginsAtZeroAndEarlyReleaseFallsFromTheValueReached)
{
    const auto step = 1.0f / 220.5f;

    noteOn (0);
    const auto rising = render (0, 100);
    EXPECT_NEAR (rising.back(), 100 * step, 1.0e-5f);

    // Restarting a sounding voice starts it from 0 again.
    EXPECT_EQ (noteOn (0), 0.0f);
    EXPECT_NEAR (render (0, 1)[0], step, 1.0e-6f);

    const auto beforeRelease = render (0, 49).back();
    noteOff (0);
    const auto falling = render (0, 1);
    EXPECT_NEAR (falling[0], beforeRelease - 1.0f / 441.0f, 1.0e-6f) << "release starts where the attack was";

    // Other voices are untouched, and a reset silences a voice at once.
    EXPECT_FALSE (env->isPlaying (1));
    env->reset (0);
    EXPECT_FALSE (env->isPlaying (0));
    EXPECT_EQ (render (0, 10), std::vector<float> (10, 0.0f));

    // Voice indices outside the envelope's voices are ignored.
    env->stopVoice (owner->getNumVoices());
    env->reset (-1);
    EXPECT_FALSE (env->isPlaying (owner->getNumVoices()));
}

TEST_F (SimpleEnvelopeTest, MonophonicLegatoContinuesUntilTheLastKeyIsReleased)
{
    env->setAttribute (EnvelopeModulator::Monophonic, 1.0f, dispatch::DispatchType::synchronous);
    env->setAttribute (EnvelopeModulator::Retrigger, 0.0f, dispatch::DispatchType::synchronous);
    const auto step = 1.0f / 220.5f;

    EXPECT_EQ (noteOn (0, 60), 0.0f);
    const auto reached = render (0, 100).back();

    // A second key returns the running value and keeps the attack going.
    EXPECT_FLOAT_EQ (noteOn (1, 64), reached);
    const auto afterSecondKey = render (1, 50);
    EXPECT_NEAR (afterSecondKey[0], reached + step, 1.0e-5f);

    // Releasing one of the two keys does not release.
    noteOff (0, 60);
    const auto afterFirstRelease = render (1, 20);
    EXPECT_GT (afterFirstRelease.back(), afterSecondKey.back());

    noteOff (1, 64);
    const auto release = render (1, 1000);
    EXPECT_LT (release[0], afterFirstRelease.back());
    EXPECT_EQ (release.back(), 0.0f);

    // One shared state: any voice index plays for ever and renders the same values.
    for (int v : { 0, 1, 100 })
        EXPECT_TRUE (env->isPlaying (v));

    EXPECT_EQ (render (100, 5), std::vector<float> (5, 0.0f));
}

TEST_F (SimpleEnvelopeTest, MonophonicRetriggerRestartsTheAttackFromTheCurrentValue)
{
    env->setAttribute (EnvelopeModulator::Monophonic, 1.0f, dispatch::DispatchType::synchronous);
    const auto step = 1.0f / 220.5f;

    noteOn (0, 60);
    const auto sustained = render (0, 300);
    ASSERT_EQ (sustained.back(), 1.0f);

    noteOff (0, 60);
    const auto released = render (0, 200).back();
    ASSERT_GT (released, 0.0f);

    // The new key starts the attack where the release had got to, not at 0.
    EXPECT_EQ (noteOn (1, 62), 0.0f);
    EXPECT_NEAR (render (1, 1)[0], released + step, 1.0e-5f);

    // With a second key held as well, a retrigger still restarts the attack.
    const auto held = render (1, 30).back();
    EXPECT_EQ (noteOn (2, 64), 0.0f);
    EXPECT_NEAR (render (2, 1)[0], held + step, 1.0e-5f);
}

TEST_F (SimpleEnvelopeTest, AllNotesOffReleasesMonophonicEnvelopeWithKeysHeld)
{
    env->setAttribute (EnvelopeModulator::Monophonic, 1.0f, dispatch::DispatchType::synchronous);
    env->setAttribute (EnvelopeModulator::Retrigger, 0.0f, dispatch::DispatchType::synchronous);

    noteOn (0, 60);
    noteOn (1, 64);
    ASSERT_EQ (render (0, 300).back(), 1.0f);

    chain().handleQuorEvent (QuorEvent (QuorEvent::Type::AllNotesOff, 0, 0, 1));
    EXPECT_EQ (env->getNumPressedKeys(), 0);
    EXPECT_EQ (render (0, 1000).back(), 0.0f);

    // The key set is empty, so a new key is the first one again and starts a fresh attack.
    EXPECT_EQ (noteOn (0, 67), 0.0f);
    EXPECT_GT (render (0, 10).back(), 0.0f);
}

TEST_F (SimpleEnvelopeTest, AttributesClampTimesAndReadSwitchesAboveOneHalf)
{
    struct Case { int index; float set, expected; };

    const Case cases[] = {
        { SimpleEnvelope::Attack, 12.5f, 12.5f },    { SimpleEnvelope::Attack, -3.0f, 0.0f },
        { SimpleEnvelope::Release, 250.0f, 250.0f }, { SimpleEnvelope::Release, -0.1f, 0.0f },
        { SimpleEnvelope::Attack, std::nanf (""), 0.0f },
        { SimpleEnvelope::LinearMode, 0.5f, 0.0f },  { SimpleEnvelope::LinearMode, 0.51f, 1.0f },
        { EnvelopeModulator::Monophonic, 0.7f, 1.0f }, { EnvelopeModulator::Monophonic, 0.2f, 0.0f },
        { EnvelopeModulator::Retrigger, 0.3f, 0.0f }, { EnvelopeModulator::Retrigger, 0.9f, 1.0f },
        { 5, 3.0f, -1.0f },
    };

    for (const auto& c : cases)
    {
        env->setInternalAttribute (c.index, c.set);
        EXPECT_EQ (env->getAttribute (c.index), c.expected) << c.index << " set to " << c.set;
    }

    SimpleEnvelope fresh (&mc, "fresh", 8, Modulation::GainMode);
    const float defaults[] = { 0.0f, 1.0f, 5.0f, 10.0f, 1.0f, -1.0f };
    const juce::StringArray ids { "Monophonic", "Retrigger", "Attack", "Release", "LinearMode" };

    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (fresh.getDefaultValue (i), defaults[i]) << i;
        EXPECT_EQ (fresh.getAttribute (i), defaults[i]) << i;
        EXPECT_EQ (fresh.getIdentifierForParameterIndex (i).toString(), i < 5 ? ids[i] : juce::String()) << i;
    }

    EXPECT_EQ (fresh.getName(), "Simple Envelope");
    EXPECT_EQ (fresh.getDescription(), "The most simple envelope (only attack and release).");

    auto* internal = dynamic_cast<ModulatorChain*> (fresh.getChildProcessor (3));
    ASSERT_NE (internal, nullptr);
    EXPECT_EQ (internal->getId(), "Attack Time Modulation");
    EXPECT_TRUE (internal->isVoiceStartChain());
    EXPECT_EQ (internal->getColour(), juce::Colour (0xffff0000));
    EXPECT_EQ (internal->getNumVoices(), 8);
    EXPECT_EQ (fresh.getNumChildProcessors(), 1);
    EXPECT_EQ (fresh.getNumInternalChains(), 1);
}

TEST_F (SimpleEnvelopeTest, StateRoundTripsAndMissingKeysReadAsZeroTimesAndLinearMode)
{
    env->setAttribute (SimpleEnvelope::Attack, 7.0f, dispatch::DispatchType::synchronous);
    env->setAttribute (SimpleEnvelope::Release, 20.0f, dispatch::DispatchType::synchronous);
    env->setAttribute (SimpleEnvelope::LinearMode, 0.0f, dispatch::DispatchType::synchronous);
    env->setAttribute (EnvelopeModulator::Retrigger, 0.0f, dispatch::DispatchType::synchronous);

    const auto tree = env->exportAsValueTree();
    EXPECT_EQ ((double) tree["Attack"], 7.0);
    EXPECT_EQ ((double) tree["Release"], 20.0);
    EXPECT_EQ ((double) tree["LinearMode"], 0.0);

    struct Case { const char* removed; float attack, release, linear; };

    for (auto c : { Case { "", 7.0f, 20.0f, 0.0f }, Case { "Attack", 0.0f, 20.0f, 0.0f },
                     Case { "Release", 7.0f, 0.0f, 0.0f }, Case { "LinearMode", 7.0f, 20.0f, 1.0f } })
    {
        auto copy = tree.createCopy();
        if (*c.removed != 0)
            copy.removeProperty (c.removed, nullptr);

        SimpleEnvelope restored (&mc, "restored", 8, Modulation::GainMode);
        restored.restoreFromValueTree (copy);

        EXPECT_EQ (restored.getAttribute (SimpleEnvelope::Attack), c.attack) << c.removed;
        EXPECT_EQ (restored.getAttribute (SimpleEnvelope::Release), c.release) << c.removed;
        EXPECT_EQ (restored.getAttribute (SimpleEnvelope::LinearMode), c.linear) << c.removed;
        EXPECT_EQ (restored.getAttribute (EnvelopeModulator::Retrigger), 0.0f);
    }
}

TEST_F (SimpleEnvelopeTest, ModeRestoredOnAPreparedEnvelopeStillEndsTheRelease)
{
    // The restore stores the mode after the times, without recomputing anything, and no new
    // preparation follows: the exponential release must still end.
    auto tree = env->exportAsValueTree();
    tree.setProperty ("LinearMode", 0.0, nullptr);
    tree.setProperty ("Release", 10.5, nullptr);
    env->restoreFromValueTree (tree);

    noteOn (2);
    ASSERT_EQ (render (2, 300).back(), 1.0f);
    noteOff (2);
    EXPECT_EQ (firstSample (render (2, 600), isZero), 429);
    EXPECT_FALSE (env->isPlaying (2));
}

TEST_F (SimpleEnvelopeTest, SwitchingModeDuringAnAttackStillReachesSustain)
{
    for (auto toLinear : { false, true })
    {
        env->setAttribute (SimpleEnvelope::LinearMode, toLinear ? 0.0f : 1.0f, dispatch::DispatchType::synchronous);
        noteOn (4);
        const auto before = render (4, 50).back();

        env->setAttribute (SimpleEnvelope::LinearMode, toLinear ? 1.0f : 0.0f, dispatch::DispatchType::synchronous);
        const auto after = render (4, 400);

        EXPECT_GT (after[0], before) << "to linear " << toLinear;
        EXPECT_LT (after[0], 1.0f) << "to linear " << toLinear;
        EXPECT_EQ (after.back(), 1.0f) << "to linear " << toLinear;
    }
}
