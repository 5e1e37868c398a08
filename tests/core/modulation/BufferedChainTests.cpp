#include "core/modulation/ModulationTestModules.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quor;
using quor::test::TestEnvelope;
using quor::test::TestTimeVariantModulator;
using quor::test::TestVoiceStartModulator;
using BufferedChain = ModulatorChain::BufferedChain;

namespace
{
    constexpr int blockSize = 64;

    /** An owner with one declared chain of the given mode, prepared at 44100 Hz. */
    struct BufferedChainTest : public ::testing::Test
    {
        ~BufferedChainTest() override
        {
            owner.reset();
            EXPECT_TRUE (quor::test::waitForQueuedDeletions());
        }

        BufferedChain& declare (Modulation::Mode m, int option = BufferedChain::Normal)
        {
            owner->chains.addChain (owner.get(), "Chain", option, m);
            owner->chains.finalise();
            owner->chains.prepareToPlay (44100.0, blockSize);
            return owner->chains[0];
        }

        template <class T>
        T* add (BufferedChain& r, T* m)
        {
            r.getChain()->getHandler()->add (m, nullptr);
            return m;
        }

        TestTimeVariantModulator* addTimeVariant (BufferedChain& r, std::function<float (int)> shape, bool bipolar)
        {
            auto* m = add (r, new TestTimeVariantModulator (&mc, "tv", r.getChain()->getMode(), std::move (shape)));
            m->setIsBipolar (bipolar);
            m->setIntensity (1.0f);
            return m;
        }

        quor::test::ModuleTestController mc;
        std::unique_ptr<quor::test::ChainOwner> owner = std::make_unique<quor::test::ChainOwner> (&mc);
    };
}

TEST_F (BufferedChainTest, VoiceStartChangesAboveOnePercentRampOtherwiseStayConstant)
{
    auto& r = declare (Modulation::GainMode);
    auto* vs = add (r, new TestVoiceStartModulator (&mc, "vs", Modulation::GainMode, 0.5f));

    quor::test::startVoiceWithNote (*r.getChain(), 0);
    r.voiceConstants[0] = 0.5f;

    vs->value = 0.505f;
    quor::test::startVoiceWithNote (*r.getChain(), 0);
    r.calculateModulationValuesForVoice (0, 0, blockSize);
    EXPECT_EQ (r.getOutput(), nullptr);
    EXPECT_EQ (r.constantValue, 0.505f);

    r.voiceConstants[0] = 0.5f;
    vs->value = 0.52f;
    quor::test::startVoiceWithNote (*r.getChain(), 0);
    r.calculateModulationValuesForVoice (0, 0, blockSize);
    ASSERT_EQ (r.getOutput(), r.getVoiceBuffer());
    EXPECT_EQ (r.getOutput()[0], 0.5f);
    EXPECT_FLOAT_EQ (r.getOutput()[1], 0.5f + 0.02f / blockSize);
    EXPECT_EQ (r.voiceConstants[0], 0.52f);
}

TEST_F (BufferedChainTest, OnlyVoiceStartModulatorsGiveNoOutputButTheConstant)
{
    auto& r = declare (Modulation::GainMode);
    add (r, new TestVoiceStartModulator (&mc, "vs", Modulation::GainMode, 0.25f));

    EXPECT_EQ (r.startVoice (0), 1.0f) << "no note-on computed a value yet";
    quor::test::startVoiceWithNote (*r.getChain(), 0);
    EXPECT_EQ (r.startVoice (0), 0.25f);

    r.calculateModulationValuesForVoice (0, 0, blockSize);
    EXPECT_EQ (r.getOutput(), nullptr);
    EXPECT_EQ (r.constantValue, 0.25f);
}

TEST_F (BufferedChainTest, BypassedOrEmptyChainsGiveTheNeutralConstant)
{
    for (auto m : { Modulation::GainMode, Modulation::PanMode, Modulation::PitchMode })
    {
        owner = std::make_unique<quor::test::ChainOwner> (&mc);
        auto& r = declare (m);
        addTimeVariant (r, [] (int) { return 0.3f; }, false);
        r.getChain()->setBypassed (true, dispatch::DispatchType::synchronous);

        r.calculateMonophonicModulationValues (0, blockSize);
        r.calculateModulationValuesForVoice (0, 0, blockSize);
        EXPECT_EQ (r.getOutput(), nullptr);
        EXPECT_EQ (r.constantValue, Modulation::getNeutralValue (m));
    }
}

TEST_F (BufferedChainTest, TimeModulationFoldsByModeAndBipolarity)
{
    struct Case
    {
        const char* name;
        Modulation::Mode mode;
        bool bipolar;
        float intensity;
        float x;
        float before;
        float expected;
    };

    const Case cases[] = {
        { "gain", Modulation::GainMode, false, 0.5f, 0.5f, 0.8f, 0.8f * 0.75f },
        { "pan bipolar", Modulation::PanMode, true, 0.5f, 1.0f, 0.1f, 0.6f },
        { "pan unipolar", Modulation::PanMode, false, 0.5f, 1.0f, 0.1f, 0.6f },
        { "pitch bipolar", Modulation::PitchMode, true, 1.0f, 1.0f, 0.5f, 1.0f },
        { "pitch unipolar", Modulation::PitchMode, false, 0.5f, 1.0f, 1.0f, std::sqrt (2.0f) },
        { "override bipolar replaces", Modulation::OverrideMode, true, 0.5f, 0.3f, 0.8f, 0.3f },
        { "override unipolar scales", Modulation::OverrideMode, false, 0.5f, 0.5f, 0.8f, 0.8f * 0.75f },
    };

    for (const auto& c : cases)
    {
        TestTimeVariantModulator m (&mc, "m", c.mode, [x = c.x] (int) { return x; });
        m.setIsBipolar (c.bipolar);
        m.setIntensity (c.intensity);

        std::vector<float> scratch (8), d (8, c.before);
        m.setScratchBuffer (scratch.data(), 8);
        m.calculateBlock (0, 8);
        m.applyTimeModulation (d.data(), 0, 8);

        EXPECT_FLOAT_EQ (d[0], c.expected) << c.name;
        EXPECT_FLOAT_EQ (d[7], c.expected) << c.name;
    }
}

TEST_F (BufferedChainTest, PitchValuesBecomeALineBetweenTheBlockEnds)
{
    const auto n = blockSize;
    TestTimeVariantModulator falling (&mc, "m", Modulation::PitchMode, [n] (int k) { return 0.5f - 0.5f * (float) k / (float) (n - 1); });
    falling.setIntensity (1.0f);

    std::vector<float> scratch ((size_t) n), d ((size_t) n, 1.0f);
    falling.setScratchBuffer (scratch.data(), n);
    falling.calculateBlock (0, n);
    falling.applyTimeModulation (d.data(), 0, n);

    EXPECT_FLOAT_EQ (d[0], 1.0f);
    EXPECT_FLOAT_EQ (d[1], 1.0f - 0.5f / (float) n);
    EXPECT_FLOAT_EQ (d[10], 1.0f - 10.0f * 0.5f / (float) n);

    TestTimeVariantModulator flat (&mc, "m", Modulation::PitchMode, [n] (int k) { return 0.5f + 0.0001f * (float) k / (float) n; });
    flat.setIntensity (1.0f);
    std::fill (d.begin(), d.end(), 1.0f);
    flat.setScratchBuffer (scratch.data(), n);
    flat.calculateBlock (0, n);
    flat.applyTimeModulation (d.data(), 0, n);

    const auto mean = (std::exp2 (0.0f) + std::exp2 ((2.0f * (0.5f + 0.0001f * (float) (n - 1) / (float) n) - 1.0f))) * 0.5f;
    EXPECT_FLOAT_EQ (d[0], mean);
    EXPECT_FLOAT_EQ (d[n - 1], mean);
}

TEST_F (BufferedChainTest, MonophonicValuesAreUsedDirectlyOrCopied)
{
    auto& r = declare (Modulation::GainMode);
    addTimeVariant (r, [] (int k) { return 0.5f + 0.001f * (float) k; }, false);

    r.calculateMonophonicModulationValues (0, blockSize);
    r.calculateModulationValuesForVoice (0, 0, blockSize);
    EXPECT_EQ (r.getOutput(), r.getMonophonicBuffer());
    EXPECT_FLOAT_EQ (r.getOutput()[3], 0.503f);

    r.useMonophonicBufferDirectly = false;
    r.calculateModulationValuesForVoice (0, 0, blockSize);
    EXPECT_EQ (r.getOutput(), r.getVoiceBuffer());
    EXPECT_FLOAT_EQ (r.getOutput()[3], 0.503f);
}

TEST_F (BufferedChainTest, VoiceStartChangeWithEnvelopeFillsBelowOnePercent)
{
    auto& r = declare (Modulation::GainMode);
    auto* vs = add (r, new TestVoiceStartModulator (&mc, "vs", Modulation::GainMode, 0.505f));
    add (r, new TestEnvelope (&mc, "env", Modulation::GainMode, 1.0f));

    quor::test::startVoiceWithNote (*r.getChain(), 0);
    r.voiceConstants[0] = 0.5f;
    r.calculateModulationValuesForVoice (0, 0, blockSize);
    ASSERT_EQ (r.getOutput(), r.getVoiceBuffer());
    EXPECT_EQ (r.getOutput()[0], 0.505f);
    EXPECT_EQ (r.getOutput()[blockSize - 1], 0.505f);
    EXPECT_EQ (vs->getVoiceStartValue (0), 0.505f);
}

TEST_F (BufferedChainTest, VoiceValuesCombineVoiceStartEnvelopeAndMonophonicValues)
{
    auto& r = declare (Modulation::GainMode);
    add (r, new TestVoiceStartModulator (&mc, "vs", Modulation::GainMode, 0.5f));
    add (r, new TestEnvelope (&mc, "env", Modulation::GainMode, 0.5f));
    addTimeVariant (r, [] (int) { return 0.5f; }, false);

    int callbacks = 0;
    r.envelopeCallback = [&callbacks] (int, EnvelopeModulator*, const float* values, int, int) { callbacks += values[0] == 0.5f; };

    r.startVoice (0);
    quor::test::startVoiceWithNote (*r.getChain(), 0);
    r.voiceConstants[0] = 0.5f;
    r.calculateMonophonicModulationValues (0, blockSize);
    r.calculateModulationValuesForVoice (0, 0, blockSize);

    ASSERT_EQ (r.getOutput(), r.getVoiceBuffer());
    EXPECT_FLOAT_EQ (r.getOutput()[blockSize - 1], 0.125f);
    EXPECT_EQ (callbacks, 1);
}

TEST_F (BufferedChainTest, MonophonicBlockDetectsConstantBlocks)
{
    auto& r = declare (Modulation::GainMode);
    auto* tv = addTimeVariant (r, [] (int k) { return 0.6f + 0.0001f * (float) (k % 3); }, false);
    r.checkForConstantBlocks = true;
    r.lastVoiceValues[0] = 0.6f;

    BufferedChain::calculateMonophonicBlock (owner->chains.begin(), owner->chains.end(), 0, blockSize);
    EXPECT_TRUE (r.constantCheckDone);
    EXPECT_EQ (r.getOutput(), nullptr);
    EXPECT_EQ (r.constantValue, 0.6f);

    tv->shape = [] (int k) { return 0.6f + 0.01f * (float) k / blockSize; };
    BufferedChain::calculateMonophonicBlock (owner->chains.begin(), owner->chains.end(), 0, blockSize);
    EXPECT_NE (r.getOutput(), nullptr);
    EXPECT_EQ (r.constantValue, 1.0f);
}

TEST_F (BufferedChainTest, VoiceStartOnlyChainsHaveNoBuffersAndKeepTheirOutput)
{
    auto& r = declare (Modulation::GainMode, BufferedChain::VoiceStartOnly);
    EXPECT_TRUE (r.getChain()->isVoiceStartChain());
    EXPECT_EQ (r.getVoiceBuffer(), nullptr);

    add (r, new TestVoiceStartModulator (&mc, "vs", Modulation::GainMode, 0.25f));
    quor::test::startVoiceWithNote (*r.getChain(), 1);
    EXPECT_EQ (r.startVoice (1), 0.25f);
    EXPECT_EQ (r.voiceConstants[1], 0.25f);

    r.constantValue = 7.0f;
    r.calculateModulationValuesForVoice (1, 0, blockSize);
    EXPECT_EQ (r.constantValue, 7.0f);
}
