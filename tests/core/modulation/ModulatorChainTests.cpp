#include "core/modulation/ModulationTestModules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

using namespace quor;
using quor::test::startVoiceWithNote;
using quor::test::TestEnvelope;
using quor::test::TestTimeVariantModulator;
using quor::test::TestVoiceStartModulator;

namespace
{
    struct ModulatorChainTest : public ::testing::Test
    {
        ~ModulatorChainTest() override
        {
            chains.clear();
            EXPECT_TRUE (quor::test::waitForQueuedDeletions());
        }

        ModulatorChain& makeChain (Modulation::Mode m)
        {
            chains.push_back (std::make_unique<ModulatorChain> (&mc, "Chain" + juce::String ((int) chains.size()), 256, m, nullptr));
            return *chains.back();
        }

        TestVoiceStartModulator* addVoiceStart (ModulatorChain& c, float value, float intensity, const juce::String& id = "vs")
        {
            auto* m = new TestVoiceStartModulator (&mc, id, c.getMode(), value);
            m->setIntensity (intensity);
            c.getHandler()->add (m, nullptr);
            return m;
        }

        quor::test::ModuleTestController mc;
        std::vector<std::unique_ptr<ModulatorChain>> chains;
    };

    std::vector<juce::String> activeIds (const ModulatorChain& c)
    {
        std::vector<juce::String> ids;
        const ModulatorChain::ActiveListsReader active (c);

        for (auto* m : active->all)
            ids.push_back (m->getId());

        return ids;
    }
}

TEST_F (ModulatorChainTest, VoiceStartValuesCombineByModeAndBipolarity)
{
    struct Mod { float value; float intensity; bool bipolar; };
    struct Case { Modulation::Mode mode; std::vector<Mod> mods; float expected; };

    const std::vector<Case> cases {
        { Modulation::GainMode, {}, 1.0f },
        { Modulation::PanMode, {}, 0.0f },
        { Modulation::PitchMode, {}, 1.0f },
        { Modulation::GainMode, { { 0.5f, 1.0f, false }, { 0.25f, 0.5f, false } }, 0.3125f },
        { Modulation::OverrideMode, { { 0.5f, 1.0f, false }, { 0.25f, 0.5f, false } }, 0.3125f },
        { Modulation::PitchMode, { { 1.0f, 1.0f, true } }, 2.0f },
        { Modulation::PitchMode, { { 0.5f, 1.0f, true } }, 1.0f },
        { Modulation::PitchMode, { { 1.0f, 0.5f, false }, { 0.0f, 1.0f, true } }, std::exp2 (-0.5f) },
        { Modulation::PanMode, { { 0.75f, 1.0f, true }, { 0.5f, 0.5f, false } }, 0.75f },
    };

    for (const auto& c : cases)
    {
        auto& chain = makeChain (c.mode);

        for (const auto& m : c.mods)
            addVoiceStart (chain, m.value, m.intensity)->setIsBipolar (m.bipolar);

        startVoiceWithNote (chain, 3);
        EXPECT_FLOAT_EQ (chain.getConstantVoiceValue (3), c.expected) << "mode " << c.mode << ", " << c.mods.size() << " modulators";
    }
}

TEST_F (ModulatorChainTest, BypassedChainGivesTheNeutralValue)
{
    for (auto m : { Modulation::GainMode, Modulation::PanMode, Modulation::PitchMode })
    {
        auto& chain = makeChain (m);
        addVoiceStart (chain, 0.2f, 1.0f);
        chain.setBypassed (true, dispatch::DispatchType::synchronous);
        startVoiceWithNote (chain, 0);
        EXPECT_EQ (chain.getConstantVoiceValue (0), Modulation::getNeutralValue (m));
    }
}

TEST_F (ModulatorChainTest, ActiveListsFollowChainOrderWhateverTheOrderOfActivation)
{
    auto& chain = makeChain (Modulation::GainMode);
    auto* a = addVoiceStart (chain, 1.0f, 1.0f, "A");
    auto* b = addVoiceStart (chain, 1.0f, 1.0f, "B");
    auto* c = addVoiceStart (chain, 1.0f, 1.0f, "C");

    for (auto* m : { a, b, c })
        m->setBypassed (true, dispatch::DispatchType::synchronous);

    EXPECT_TRUE (activeIds (chain).empty());

    for (auto* m : { c, a, b })
        m->setBypassed (false, dispatch::DispatchType::synchronous);

    EXPECT_EQ (activeIds (chain), (std::vector<juce::String> { "A", "B", "C" }));
}

TEST_F (ModulatorChainTest, ModulatorBypassedWhenAddedIsNotEvaluated)
{
    auto& chain = makeChain (Modulation::GainMode);
    auto* m = new TestVoiceStartModulator (&mc, "Bypassed", Modulation::GainMode, 0.5f);
    m->setBypassed (true, dispatch::DispatchType::synchronous);
    chain.getHandler()->add (m, nullptr);

    startVoiceWithNote (chain, 0);
    EXPECT_EQ (chain.getConstantVoiceValue (0), 1.0f);
    EXPECT_TRUE (activeIds (chain).empty());

    m->setBypassed (false, dispatch::DispatchType::synchronous);
    startVoiceWithNote (chain, 0);
    EXPECT_EQ (chain.getConstantVoiceValue (0), 0.5f);
}

TEST_F (ModulatorChainTest, MonophonicSwitchMovesAnEnvelopeBetweenLists)
{
    auto& chain = makeChain (Modulation::GainMode);
    auto* env = new TestEnvelope (&mc, "Env", Modulation::GainMode);
    chain.getHandler()->add (env, nullptr);

    auto counts = [&chain]
    {
        const ModulatorChain::ActiveListsReader active (chain);
        return std::make_pair (active->envelopes.num, active->monophonicEnvelopes.num);
    };

    EXPECT_EQ (counts(), std::make_pair (1, 0));

    chain.startVoice (1);
    chain.stopVoice (1);
    EXPECT_FALSE (chain.isPlaying (1)) << "the polyphonic envelope decides";

    env->setAttribute (EnvelopeModulator::Monophonic, 1.0f, dispatch::DispatchType::synchronous);
    EXPECT_EQ (counts(), std::make_pair (0, 1));

    env->playing[2] = false;
    chain.startVoice (2);
    env->playing[2] = false;
    EXPECT_TRUE (chain.isPlaying (2)) << "a monophonic envelope is not consulted";

    env->setAttribute (EnvelopeModulator::Monophonic, 0.0f, dispatch::DispatchType::synchronous);
    EXPECT_EQ (counts(), std::make_pair (1, 0));
}

TEST_F (ModulatorChainTest, ChainWithoutEnvelopesPlaysExactlyTheStartedVoices)
{
    auto& chain = makeChain (Modulation::GainMode);
    addVoiceStart (chain, 0.5f, 1.0f);

    chain.startVoice (1);
    chain.startVoice (4);
    chain.stopVoice (1);

    for (int v = 0; v < 6; ++v)
        EXPECT_EQ (chain.isPlaying (v), v == 4) << v;
}

TEST_F (ModulatorChainTest, EnvelopeStartValuesCombineIntoTheVoiceAndMonophonicStartValues)
{
    auto& chain = makeChain (Modulation::GainMode);
    addVoiceStart (chain, 0.5f, 1.0f);
    auto* poly = new TestEnvelope (&mc, "Poly", Modulation::GainMode);
    auto* mono = new TestEnvelope (&mc, "Mono", Modulation::GainMode);
    poly->startValue = 0.5f;
    poly->setIntensity (0.5f);
    mono->startValue = 0.25f;
    chain.getHandler()->add (poly, nullptr);
    chain.getHandler()->add (mono, nullptr);
    mono->setAttribute (EnvelopeModulator::Monophonic, 1.0f, dispatch::DispatchType::synchronous);

    EXPECT_FLOAT_EQ (startVoiceWithNote (chain, 0), 0.5f * 0.75f);
    EXPECT_FLOAT_EQ (chain.getMonophonicEnvelopeStartValue(), 0.25f);
    EXPECT_EQ (poly->getLastStartedVoice(), 0);
}

TEST_F (ModulatorChainTest, AddingBeforeAForeignSiblingAppends)
{
    auto& chain = makeChain (Modulation::GainMode);
    auto& other = makeChain (Modulation::GainMode);
    auto* foreign = addVoiceStart (other, 1.0f, 1.0f, "Foreign");
    addVoiceStart (chain, 1.0f, 1.0f, "A");
    auto* b = new TestVoiceStartModulator (&mc, "B", Modulation::GainMode);
    chain.getHandler()->add (b, foreign);

    auto* c = new TestVoiceStartModulator (&mc, "C", Modulation::GainMode);
    chain.getHandler()->add (c, b);

    EXPECT_EQ (activeIds (chain), (std::vector<juce::String> { "A", "C", "B" }));
}

TEST_F (ModulatorChainTest, RefusesMoreThanThirtyTwoModulatorsOfAKind)
{
    auto& chain = makeChain (Modulation::GainMode);

    for (int i = 0; i < 32; ++i)
        addVoiceStart (chain, 1.0f, 1.0f, "M" + juce::String (i));

    auto refused = std::make_unique<TestVoiceStartModulator> (&mc, "Refused", Modulation::GainMode);
    const auto result = chain.getModulatorHandler().addModulator (refused.get(), nullptr);

    EXPECT_TRUE (result.failed());
    EXPECT_EQ (chain.getHandler()->getNumProcessors(), 32);
    EXPECT_EQ (activeIds (chain).back(), "M31");

    // Another kind still fits.
    chain.getHandler()->add (new TestEnvelope (&mc, "Env", Modulation::GainMode), nullptr);
    EXPECT_EQ (activeIds (chain).size(), 33u);
}

TEST_F (ModulatorChainTest, ModeChangeReachesEveryModulator)
{
    auto& chain = makeChain (Modulation::GainMode);
    auto* m = addVoiceStart (chain, 1.0f, 1.0f);

    chain.setMode (Modulation::PanMode);
    EXPECT_EQ (m->getMode(), Modulation::PanMode);
    EXPECT_EQ (chain.getColour(), juce::Colour (0xff7559a4));
}

TEST_F (ModulatorChainTest, ValueTexts)
{
    EXPECT_EQ (ModulatorChain::getGainValueText (0.5f), "-6.0 dB");
    EXPECT_EQ (ModulatorChain::getGainValueText (0.0f), "-100.0 dB");
    EXPECT_EQ (ModulatorChain::getPitchValueText (-0.5f), "-6.00 st");
}

TEST_F (ModulatorChainTest, BypassChangesOnAnotherThreadNeverShowAHalfEditedList)
{
    auto& chain = makeChain (Modulation::GainMode);
    auto* a = addVoiceStart (chain, 0.5f, 1.0f, "A");
    addVoiceStart (chain, 0.5f, 1.0f, "B");
    startVoiceWithNote (chain, 0);

    std::atomic<bool> done { false };
    std::thread editor ([&]
    {
        for (int i = 0; i < 2000; ++i)
            a->setBypassed ((i & 1) == 0, dispatch::DispatchType::synchronous);

        done = true;
    });

    int unexpected = 0, reads = 0;

    while (! done.load() || reads == 0)
    {
        const auto v = chain.getConstantVoiceValue (0);
        unexpected += (v != 0.25f && v != 0.5f);
        ++reads;
    }

    editor.join();
    EXPECT_EQ (unexpected, 0);
    EXPECT_EQ (chain.getConstantVoiceValue (0), 0.25f);
}

TEST_F (ModulatorChainTest, RestoredBypassStateIsFiledWhenItIsDispatched)
{
    auto& chain = makeChain (Modulation::GainMode);
    auto* m = addVoiceStart (chain, 0.5f, 1.0f, "A");

    auto tree = m->exportAsValueTree();
    tree.setProperty ("Bypassed", true, nullptr);
    m->restoreFromValueTree (tree);
    EXPECT_TRUE (quor::test::pumpMessagesUntil ([&chain] { return activeIds (chain).empty(); }));

    tree.setProperty ("Bypassed", false, nullptr);
    m->restoreFromValueTree (tree);
    EXPECT_TRUE (quor::test::pumpMessagesUntil ([&chain] { return activeIds (chain).size() == 1; }));
}
