#include "core/controller/ScopedSoftBypassDisabler.h"
#include "core/effects/EffectTestModules.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <thread>

using namespace quor;
using namespace quor::test;

namespace
{

EffectBehaviour halving()
{
    EffectBehaviour b;
    b.process = [] (float x) { return 0.5f * x; };
    return b;
}

/** A generator (or send container) with an effect chain holding one master effect "M". */
struct MasterFixture
{
    MasterFixture (double sampleRate, int blockSizeToUse, bool inSendContainer = false, EffectBehaviour b = halving())
        : blockSize (blockSizeToUse)
    {
        if (inSendContainer)
            generator = std::make_unique<SendContainer> (&mc, "Send");
        else
            generator = std::make_unique<TestRoutableSynth> (&mc, "Synth");

        chain = std::make_unique<EffectProcessorChain> (&mc, "FX", 1, generator.get());
        effect = new TestMasterEffect (&mc, "M", std::move (b));
        chain->getHandler()->add (effect, nullptr);
        chain->prepareToPlay (sampleRate, blockSize);
    }

    ~MasterFixture()
    {
        chain->getHandler()->clear();
    }

    /** Renders one block of a constant input through the chain's master stage. */
    juce::AudioSampleBuffer render (float input, int numChannels = 2)
    {
        juce::AudioSampleBuffer b (numChannels, blockSize);
        fill (b, input);
        chain->renderMasterEffects (b);
        return b;
    }

    ModuleTestController mc;
    const int blockSize;
    std::unique_ptr<Processor> generator;
    std::unique_ptr<EffectProcessorChain> chain;
    TestMasterEffect* effect = nullptr;
};

/** The largest deviation of the block's samples from `expected (sample index)`. */
template <class Fn>
float maxDeviation (const juce::AudioSampleBuffer& b, Fn expected)
{
    float worst = 0.0f;

    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            worst = juce::jmax (worst, std::abs (b.getSample (c, i) - expected (i)));

    return worst;
}

} // namespace

//==============================================================================
TEST (MasterEffectProcessor, SoftBypassCrossfadesWetAndDryWithComplementaryRamps)
{
    struct Case
    {
        const char* name;
        double sampleRate;
        int blockSize;
        bool underDisabler;
        bool inSendContainer;
        int expectedRampBlocks;
    };

    const Case cases[] = {
        { "100 ms at 44.1 kHz with 512-sample blocks", 44100.0, 512, false, false, 8 },
        { "100 ms at 48 kHz with 480-sample blocks",   48000.0, 480, false, false, 10 },
        { "blocks longer than 100 ms switch at once",  44100.0, 8192, false, false, 0 },
        { "the disabler switches in the next block",   44100.0, 512, true, false, 0 },
        { "a send container fades without dry signal", 44100.0, 512, false, true, 8 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MasterFixture f (c.sampleRate, c.blockSize, c.inSendContainer);
        std::optional<ScopedSoftBypassDisabler> disabler;

        if (c.underDisabler)
            disabler.emplace (&f.mc);

        const auto n = c.expectedRampBlocks;
        const auto dryWeight = c.inSendContainer ? 0.0f : 1.0f;

        // At sample i of a block the wet gain runs linearly from g0 to g1; dry takes the rest.
        auto expectRamp = [&] (const juce::AudioSampleBuffer& b, float g0, float g1)
        {
            return maxDeviation (b, [&] (int i)
            {
                const auto g = g0 + (g1 - g0) * (float) i / (float) b.getNumSamples();
                return 0.5f * g + dryWeight * (1.0f - g);
            });
        };

        EXPECT_LT (expectRamp (f.render (1.0f), 1.0f, 1.0f), 1.0e-6f);

        f.effect->setBypassed (true, dispatch::DispatchType::synchronous);

        for (int b = 0; b < n; ++b)
        {
            EXPECT_TRUE (f.effect->isFadingOut());
            EXPECT_LT (expectRamp (f.render (1.0f), 1.0f - (float) b / (float) n, 1.0f - (float) (b + 1) / (float) n), 5.0e-5f) << "block " << b;
        }

        const auto appliedBefore = f.effect->numApplyCalls;
        EXPECT_EQ (f.effect->getSoftBypassState(), MasterEffectProcessor::SoftBypassState::SoftBypassed);
        EXPECT_EQ (maxDeviation (f.render (1.0f), [] (int) { return 1.0f; }), 0.0f);
        EXPECT_EQ (f.effect->numApplyCalls, appliedBefore);
        EXPECT_EQ (f.effect->numVoicesKilled, n > 0 ? 1 : 0);

        f.effect->setBypassed (false, dispatch::DispatchType::synchronous);

        for (int b = 0; b < n; ++b)
            EXPECT_LT (expectRamp (f.render (1.0f), (float) b / (float) n, (float) (b + 1) / (float) n), 5.0e-5f) << "block " << b;

        EXPECT_EQ (f.effect->getSoftBypassState(), MasterEffectProcessor::SoftBypassState::Playing);
        EXPECT_LT (expectRamp (f.render (1.0f), 1.0f, 1.0f), 1.0e-6f);
        EXPECT_EQ (f.effect->numVoicesKilled, n > 0 ? 1 : 0);
    }

    EXPECT_TRUE (ModuleTestController().areSoftBypassRampsAllowed());
}

TEST (MasterEffectProcessor, DisablerRestoresTheRampSettingItFound)
{
    ModuleTestController mc;

    {
        ScopedSoftBypassDisabler outer (&mc);

        {
            ScopedSoftBypassDisabler inner (&mc);
            EXPECT_FALSE (mc.areSoftBypassRampsAllowed());
        }

        EXPECT_FALSE (mc.areSoftBypassRampsAllowed());
    }

    EXPECT_TRUE (mc.areSoftBypassRampsAllowed());
}

TEST (MasterEffectProcessor, RampedRequestsMoveFromTheCurrentGain)
{
    MasterFixture f (44100.0, 512);

    f.effect->setSoftBypass (true, true);

    for (int b = 0; b < 4; ++b)
        f.render (1.0f);

    EXPECT_FLOAT_EQ (f.effect->getSoftBypassGain(), 0.5f);

    // Back up from halfway, over a whole ramp length.
    f.effect->setSoftBypass (false, true);
    EXPECT_EQ (f.effect->getSoftBypassState(), MasterEffectProcessor::SoftBypassState::Ramping);
    EXPECT_FALSE (f.effect->isFadingOut());

    for (int b = 0; b < 8; ++b)
        f.render (1.0f);

    EXPECT_FLOAT_EQ (f.effect->getSoftBypassGain(), 1.0f);
    EXPECT_EQ (f.effect->getSoftBypassState(), MasterEffectProcessor::SoftBypassState::Playing);
    EXPECT_EQ (f.effect->numVoicesKilled, 0);

    // Enabling a playing effect changes nothing.
    f.effect->setSoftBypass (false, true);
    EXPECT_EQ (f.effect->getSoftBypassState(), MasterEffectProcessor::SoftBypassState::Playing);
}

TEST (MasterEffectProcessor, SuspendsAfterHalfASecondOfSilenceAndResumesOnInput)
{
    EffectBehaviour passThrough;
    passThrough.suspendable = true;

    // Three buffer channels with only channel 0 routed: the effect sees an odd (mono) view.
    MasterFixture f (44100.0, 512, false, passThrough);
    auto& matrix = f.effect->getMatrix();
    matrix.setConnectionLimit (-1);
    matrix.setNumSourceChannels (3);
    matrix.setNumDestinationChannels (3);
    matrix.removeConnection (1, 1);

    ASSERT_EQ (f.effect->getNumSilentCallbacksToWait(), 43);

    f.render (1.0f, 3);
    EXPECT_TRUE (f.effect->isTailingNow());

    const auto silentBlocksProcessed = 44;

    for (int b = 0; b < silentBlocksProcessed; ++b)
    {
        f.render (0.0f, 3);
        EXPECT_FALSE (f.effect->isCurrentlySuspended()) << "block " << b;
    }

    const auto applied = f.effect->numApplyCalls;
    f.render (0.0f, 3);
    EXPECT_TRUE (f.effect->isCurrentlySuspended());
    EXPECT_EQ (f.effect->numApplyCalls, applied);

    // Signal on an unrouted channel does not wake the effect; signal on its channel does.
    juce::AudioSampleBuffer b (3, 512);
    b.clear();
    b.setSample (2, 100, 1.0f);
    f.chain->renderMasterEffects (b);
    EXPECT_TRUE (f.effect->isCurrentlySuspended());

    b.setSample (0, 511, 1.0e-3f);
    f.chain->renderMasterEffects (b);
    EXPECT_FALSE (f.effect->isCurrentlySuspended());
    EXPECT_EQ (f.effect->numApplyCalls, applied + 1);
    EXPECT_EQ (f.effect->getNumSilentCallbacks(), 0);
}

TEST (MasterEffectProcessor, MatrixWithoutConnectionsLeavesTheBlockAlone)
{
    MasterFixture f (44100.0, 512);
    auto& matrix = f.effect->getMatrix();
    matrix.setConnectionLimit (-1);
    matrix.removeConnection (0, 0);
    matrix.removeConnection (1, 1);

    juce::AudioSampleBuffer b (2, 512);
    b.clear();
    fill (b, 1.0f);
    f.chain->renderMasterEffects (b);

    EXPECT_EQ (f.effect->numApplyCalls, 0);
    EXPECT_EQ (maxDeviation (b, [] (int) { return 1.0f; }), 0.0f);
    EXPECT_EQ (f.effect->getDisplayValue (1), 0.0f);
}

TEST (MasterEffectProcessor, StateTreeCarriesTheRoutingMatrixLast)
{
    ModuleTestController mc;
    TestMasterEffect source (&mc, "M");
    source.getMatrix().setConnectionLimit (-1);
    source.getMatrix().removeConnection (1, 1);

    const auto tree = source.exportAsValueTree();
    ASSERT_GT (tree.getNumChildren(), 0);
    EXPECT_EQ (tree.getChild (tree.getNumChildren() - 1).getType().toString(), "RoutingMatrix");

    TestMasterEffect restored (&mc, "M");
    restored.getMatrix().setConnectionLimit (-1);
    restored.restoreFromValueTree (tree);
    EXPECT_EQ (restored.getMatrix().getConnectionForSourceChannel (1), -1);

    // Without the child the matrix stays as it is.
    auto withoutMatrix = tree.createCopy();
    withoutMatrix.removeChild (withoutMatrix.getChildWithName ("RoutingMatrix"), nullptr);
    TestMasterEffect untouched (&mc, "M");
    untouched.restoreFromValueTree (withoutMatrix);
    EXPECT_EQ (untouched.getMatrix().getConnectionForSourceChannel (1), 1);
}

TEST (MasterEffectProcessor, SoftBypassChangedFromAnotherThreadStaysBetweenWetAndDry)
{
    MasterFixture f (44100.0, 64);
    std::atomic<bool> writerDone { false };

    std::thread writer ([&]
    {
        for (int i = 0; i < 2000; ++i)
            f.effect->setSoftBypass ((i & 1) == 0, true);

        writerDone = true;
    });

    // Whatever the interleaving, every block mixes the halved wet and the full dry signal.
    int numBlocks = 0;

    while (! writerDone.load() || numBlocks < 16)
    {
        const auto b = f.render (1.0f);
        ++numBlocks;

        for (int i = 0; i < b.getNumSamples(); ++i)
        {
            ASSERT_GE (b.getSample (0, i), 0.5f - 1.0e-5f);
            ASSERT_LE (b.getSample (0, i), 1.0f + 1.0e-5f);
        }

        const auto gain = f.effect->getSoftBypassGain();
        ASSERT_TRUE (gain >= 0.0f && gain <= 1.0f);
    }

    writer.join();
    f.effect->setSoftBypass (false, true);

    // At most one ramp of floor (44100 / 64 * 0.1) = 68 blocks back to full gain.
    for (int b = 0; b < 68; ++b)
        f.render (1.0f);

    EXPECT_EQ (f.effect->getSoftBypassState(), MasterEffectProcessor::SoftBypassState::Playing);
    EXPECT_EQ (maxDeviation (f.render (1.0f), [] (int) { return 0.5f; }), 0.0f);
}
