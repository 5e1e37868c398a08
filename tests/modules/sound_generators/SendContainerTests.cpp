#include "core/effects/EffectTestModules.h"
#include "core/modulation/ModulationTestModules.h"
#include "modules/sound_generators/SendContainer.h"
#include "modules/sound_generators/SendEffect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

using namespace quor;
using namespace quor::test;

namespace
{

constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;          // 80 ms of gain ramp make 6 blocks, 100 ms of bypass ramp 8
constexpr float left = 0.25f;
constexpr float right = 0.5f;

/** A module tree whose root's effect chain holds the send effects; containers go below the root
    or below a nested chain. Blocks are rendered by hand: the root's effect chain on a constant
    stereo input (`send`), a container into an output buffer (`render`).
*/
struct SendBus
{
    SendBus()
    {
        mc.root = &root;
    }

    ~SendBus()
    {
        mc.root = nullptr;
        mc.setIsBeingDeleted();
    }

    SendContainer* addContainer (const juce::String& id, Chain* parent = nullptr)
    {
        auto* c = new SendContainer (&mc, id);
        (parent != nullptr ? parent : static_cast<Chain*> (&root))->getHandler()->add (c, nullptr);
        c->prepareToPlay (sampleRate, blockSize);
        return c;
    }

    /** A send effect at 0 dB connected to the n-th container, prepared (so its gain stands). */
    SendEffect* addSend (int sendIndex)
    {
        auto* e = new SendEffect (&mc, "Send" + juce::String (fx().getNumMasterEffects()));
        fx().getHandler()->add (e, nullptr);
        e->setInternalAttribute (SendEffect::Gain, 0.0f);
        e->setInternalAttribute (SendEffect::SendIndex, (float) sendIndex);
        prepare();
        return e;
    }

    void prepare()
    {
        fx().prepareToPlay (sampleRate, blockSize);
    }

    EffectProcessorChain& fx()                                  { return *root.getEffectChain(); }

    /** One block of the root's effects on the input (`left`, `right`), as the root renders it;
        returns what passed through.
    */
    juce::AudioSampleBuffer send()
    {
        juce::AudioSampleBuffer b (2, blockSize);
        juce::FloatVectorOperations::fill (b.getWritePointer (0), left, blockSize);
        juce::FloatVectorOperations::fill (b.getWritePointer (1), right, blockSize);
        fx().renderNextBlock (b, 0, blockSize);
        fx().renderMasterEffects (b);
        return b;
    }

    /** One block of the container into an output that holds `outputValue` everywhere. */
    static juce::AudioSampleBuffer render (SendContainer& c, float outputValue = 0.0f)
    {
        juce::AudioSampleBuffer out (2, blockSize);
        fill (out, outputValue);
        c.renderNextBlock (out, EventBuffer());
        return out;
    }

    ModuleTestController mc;
    TestRootChain root { &mc, "Root" };
};

/** The largest deviation of the channel from the value. */
float deviation (const juce::AudioSampleBuffer& b, int channel, float value)
{
    auto worst = 0.0f;

    for (int i = 0; i < b.getNumSamples(); ++i)
        worst = juce::jmax (worst, std::abs (b.getSample (channel, i) - value));

    return worst;
}

bool passedUnchanged (const juce::AudioSampleBuffer& b)
{
    return deviation (b, 0, left) < 1.0e-6f && deviation (b, 1, right) < 1.0e-6f;
}

bool isSilent (SendContainer& c)
{
    auto& b = c.getInternalBuffer();

    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        if (b.getMagnitude (ch, 0, b.getNumSamples()) != 0.0f)
            return false;

    return true;
}

} // namespace

//==============================================================================
TEST (SendEffect, AddsItsInputScaledByGainAndModulationAndPassesItOn)
{
    struct Case
    {
        const char* name;
        float gainDecibels;
        int numSends;
        float modulation;       // a constant send modulation, or none below 0
        float expectedFactor;
    };

    const Case cases[] = {
        { "0 dB adds the signal unchanged", 0.0f, 1, -1.0f, 1.0f },
        { "-6 dB halves it", -6.0206f, 1, -1.0f, 0.5f },
        { "two sends add up", 0.0f, 2, -1.0f, 2.0f },
        { "the modulation scales it", 0.0f, 1, 0.5f, 0.5f },
        { "-100 dB sends nothing", -100.0f, 1, -1.0f, 0.0f }
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SendBus bus;
        auto* container = bus.addContainer ("Bus");
        SendBus::render (*container);

        for (int i = 0; i < c.numSends; ++i)
        {
            auto* e = bus.addSend (1);
            e->setInternalAttribute (SendEffect::Gain, c.gainDecibels);

            if (c.modulation >= 0.0f)
                e->getSendChain()->getHandler()->add (new TestTimeVariantModulator (&bus.mc, "Mod", Modulation::GainMode,
                                                                                   [&c] (int) { return c.modulation; }), nullptr);
        }

        bus.prepare();

        EXPECT_TRUE (passedUnchanged (bus.send()));
        EXPECT_EQ (container->isInternalBufferClear(), c.expectedFactor == 0.0f);
        EXPECT_LT (deviation (container->getInternalBuffer(), 0, left * c.expectedFactor), 1.0e-6f);
        EXPECT_LT (deviation (container->getInternalBuffer(), 1, right * c.expectedFactor), 1.0e-6f);
    }
}

TEST (SendEffect, SendIndexCountsContainersDepthFirstAndZeroDisconnects)
{
    SendBus bus;
    auto* nested = new TestRootChain (&bus.mc, "Nested");
    bus.root.getHandler()->add (nested, nullptr);
    auto* second = bus.addContainer ("Second");
    auto* first = bus.addContainer ("First", nested);
    auto* e = bus.addSend (0);

    const std::pair<int, SendContainer*> cases[] = { { 2, second }, { 1, first }, { 3, nullptr }, { 0, nullptr } };

    for (const auto& [index, expected] : cases)
    {
        e->setInternalAttribute (SendEffect::SendIndex, (float) index);
        EXPECT_EQ (e->getSendContainer(), expected) << index;
        EXPECT_EQ (e->getAttribute (SendEffect::SendIndex), (float) index);
    }
}

TEST (SendEffect, DeletingItsContainerDisconnectsIt)
{
    SendBus bus;
    auto* first = bus.addContainer ("First");
    auto* second = bus.addContainer ("Second");
    auto* e = bus.addSend (1);
    SendBus::render (*first);
    SendBus::render (*second);

    bus.root.getHandler()->remove (first);

    EXPECT_EQ (e->getSendContainer(), nullptr);
    EXPECT_TRUE (passedUnchanged (bus.send()));
    EXPECT_TRUE (second->isInternalBufferClear()) << "now the first container, but not connected";
}

TEST (SendEffect, RestoredBeforeItsContainerConnectsWhenPrepared)
{
    SendBus bus;
    auto* e = bus.addSend (0);
    auto state = e->exportAsValueTree();
    state.setProperty ("SendIndex", 1, nullptr);

    e->restoreFromValueTree (state);
    auto* container = bus.addContainer ("Bus");
    EXPECT_EQ (e->getSendContainer(), nullptr);

    bus.prepare();
    EXPECT_EQ (e->getSendContainer(), container);
}

TEST (SendEffect, StateRestoresStoredValuesAndMissingOnesAsZeroExceptSmoothing)
{
    ModuleTestController mc;
    SendEffect fresh (&mc, "Fresh");
    EXPECT_EQ (fresh.getAttribute (SendEffect::Gain), -100.0f);
    EXPECT_EQ (fresh.getAttribute (SendEffect::Smoothing), 1.0f);

    SendEffect source (&mc, "Source");
    source.setInternalAttribute (SendEffect::Gain, -12.0f);
    source.setInternalAttribute (SendEffect::ChannelOffset, 2.0f);
    source.setInternalAttribute (SendEffect::Smoothing, 0.0f);

    struct Case
    {
        const char* name;
        juce::StringArray removedProperties;
        std::vector<float> expected;    // Gain, ChannelOffset, SendIndex, Smoothing
    };

    const Case cases[] = {
        { "stored", {}, { -12.0f, 2.0f, 0.0f, 0.0f } },
        { "missing", { "Gain", "ChannelOffset", "SendIndex", "Smoothing" }, { 0.0f, 0.0f, 0.0f, 1.0f } }
    };

    for (const auto& c : cases)
    {
        auto state = source.exportAsValueTree();

        for (const auto& p : c.removedProperties)
            state.removeProperty (juce::Identifier (p), nullptr);

        SendEffect restored (&mc, "Restored");
        restored.restoreFromValueTree (state);

        for (int i = 0; i < SendEffect::numParameters; ++i)
            EXPECT_NEAR (restored.getAttribute (i), c.expected[(size_t) i], 1.0e-4f) << c.name << " attribute " << i;
    }
}

TEST (SendEffect, GainChangesRampOverTheSmoothingBlocksOrApplyInTheNextBlock)
{
    struct Case
    {
        bool smoothing;
        std::vector<float> startOfBlock;   // the send gain at the start of each block after the change to -100 dB
    };

    const Case cases[] = {
        { true, { 1.0f, 5.0f / 6.0f, 4.0f / 6.0f, 3.0f / 6.0f, 2.0f / 6.0f, 1.0f / 6.0f, 0.0f } },
        { false, { 0.0f, 0.0f } }
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.smoothing ? "smoothing" : "no smoothing");
        SendBus bus;
        auto* container = bus.addContainer ("Bus");
        auto* e = bus.addSend (1);
        e->setInternalAttribute (SendEffect::Smoothing, c.smoothing ? 1.0f : 0.0f);
        SendBus::render (*container);

        e->setInternalAttribute (SendEffect::Gain, -100.0f);

        for (size_t k = 0; k < c.startOfBlock.size(); ++k)
        {
            bus.send();
            const auto& b = container->getInternalBuffer();
            const auto end = k + 1 < c.startOfBlock.size() ? c.startOfBlock[k + 1] : 0.0f;

            EXPECT_NEAR (b.getSample (0, 0), left * c.startOfBlock[k], 1.0e-6f) << "block " << k;
            EXPECT_NEAR (b.getSample (0, blockSize - 1), left * end, left * 0.01f) << "block " << k;
            SendBus::render (*container);
        }
    }
}

TEST (SendEffect, ChannelOffsetAndContainerChannelsChooseTheReceivingChannels)
{
    struct Case
    {
        const char* name;
        int containerChannels;
        int channelOffset;
        bool monoInput;
        std::vector<float> expected;    // every channel of the container after one send
    };

    const Case cases[] = {
        { "first pair", 4, 0, false, { left, right, 0.0f, 0.0f } },
        { "second pair", 4, 2, false, { 0.0f, 0.0f, left, right } },
        { "an odd offset", 4, 1, false, { 0.0f, left, right, 0.0f } },
        { "beyond the channels: the last pair", 4, 9, false, { 0.0f, 0.0f, left, right } },
        { "below 0: the first pair", 2, -3, false, { left, right } },
        { "mono input", 4, 1, true, { 0.0f, left, 0.0f, 0.0f } },
        { "one channel takes the first input channel only", 1, 0, false, { left } },
        { "one channel, any offset", 1, 5, false, { left } }
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SendBus bus;
        auto* container = bus.addContainer ("Bus");
        container->getMatrix().setNumSourceChannels (c.containerChannels);
        auto* e = bus.addSend (1);
        e->setInternalAttribute (SendEffect::ChannelOffset, (float) c.channelOffset);

        if (c.monoInput)
            e->getMatrix().removeConnection (1, 1);

        SendBus::render (*container);
        bus.send();

        const auto& b = container->getInternalBuffer();
        ASSERT_EQ (b.getNumChannels(), (int) c.expected.size());

        for (int ch = 0; ch < b.getNumChannels(); ++ch)
            EXPECT_EQ (deviation (b, ch, c.expected[(size_t) ch]), 0.0f) << "channel " << ch;
    }
}

TEST (SendEffect, BypassFadesTheSendOutWithinOneBlockAndBackIn)
{
    SendBus bus;
    auto* container = bus.addContainer ("Bus");
    auto* e = bus.addSend (1);
    SendBus::render (*container);

    e->setBypassed (true, dispatch::DispatchType::synchronous);

    for (int k = 0; k < 8; ++k)
    {
        EXPECT_TRUE (passedUnchanged (bus.send())) << "block " << k;

        const auto& b = container->getInternalBuffer();
        EXPECT_NEAR (b.getSample (0, 0), k == 0 ? left : 0.0f, 1.0e-6f) << "block " << k;
        EXPECT_NEAR (b.getSample (0, blockSize - 1), 0.0f, left / blockSize + 1.0e-6f) << "block " << k;
        SendBus::render (*container);
    }

    ASSERT_EQ (e->getSoftBypassState(), MasterEffectProcessor::SoftBypassState::SoftBypassed);

    e->setBypassed (false, dispatch::DispatchType::synchronous);
    bus.send();

    const auto& b = container->getInternalBuffer();
    EXPECT_EQ (b.getSample (0, 0), 0.0f);
    EXPECT_NEAR (b.getSample (0, blockSize - 1), left, left / blockSize + 1.0e-6f);
}

//==============================================================================
TEST (SendContainer, ReceivesOnlyOnceItRendersAfterBeingPrepared)
{
    struct Case
    {
        const char* name;
        bool rendered;
        bool preparedAgain;
        bool receives;
    };

    const Case cases[] = {
        { "never rendered", false, false, false },
        { "prepared after rendering", true, true, false },
        { "rendered", true, false, true }
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SendBus bus;
        auto* container = bus.addContainer ("Bus");
        bus.addSend (1);

        if (c.rendered)
            SendBus::render (*container);

        if (c.preparedAgain)
            container->prepareToPlay (sampleRate, blockSize);

        bus.send();
        bus.send();

        EXPECT_EQ (container->isInternalBufferClear(), ! c.receives);
        EXPECT_EQ (isSilent (*container), ! c.receives);
    }
}

TEST (SendContainer, RenderMixesWhatItReceivedThroughEffectsAndMatrixAndClearsIt)
{
    struct Case
    {
        const char* name;
        bool sent;
        bool swapChannels;
        std::function<float (float)> effect;    // a master effect in the container, or none
        float expectedLeft, expectedRight;      // of an output that held 1.0
    };

    const Case cases[] = {
        { "nothing received adds nothing", false, false, {}, 1.0f, 1.0f },
        { "received", true, false, {}, 1.0f + left, 1.0f + right },
        { "through the matrix", true, true, {}, 1.0f + right, 1.0f + left },
        { "through the effects", true, false, [] (float x) { return 0.5f * x; }, 1.0f + 0.5f * left, 1.0f + 0.5f * right },
        { "an effect's own output", false, false, [] (float x) { return x + 0.125f; }, 1.125f, 1.125f }
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SendBus bus;
        auto* container = bus.addContainer ("Bus");
        bus.addSend (c.sent ? 1 : 0);

        if (c.effect)
        {
            EffectBehaviour b;
            b.process = c.effect;
            container->getEffectChain()->getHandler()->add (new TestMasterEffect (&bus.mc, "FX", b), nullptr);
            container->prepareToPlay (sampleRate, blockSize);
        }

        if (c.swapChannels)
        {
            container->getMatrix().addConnection (0, 1);
            container->getMatrix().addConnection (1, 0);
        }

        SendBus::render (*container);
        bus.send();
        const auto out = SendBus::render (*container, 1.0f);

        EXPECT_LT (deviation (out, 0, c.expectedLeft), 1.0e-6f);
        EXPECT_LT (deviation (out, 1, c.expectedRight), 1.0e-6f);
        EXPECT_TRUE (container->isInternalBufferClear());
        EXPECT_TRUE (isSilent (*container));
    }
}
