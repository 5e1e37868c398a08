#include "modules/sound_generators/SynthTestModules.h"

#include "core/controller/DeviceType.h"
#include "core/modulation/ModulationTestModules.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quor;
using namespace quor::test;

namespace
{

/** Sets the process-wide device type for one test and restores the desktop type after it, also
    when an assertion fails.
*/
struct ScopedDeviceType
{
    explicit ScopedDeviceType (DeviceType::Type t)  { DeviceType::setCurrentDeviceType (t); }
    ~ScopedDeviceType()                             { DeviceType::setCurrentDeviceType (DeviceType::Desktop); }
};

/** Deletes the modules that chains hand back at once, as while the plug-in instance is torn
    down, so that modules added to a generator's chains go with the generator.
*/
struct SynthTestController : public SettingsTestController
{
    SynthTestController()   { setIsBeingDeleted(); }
};

/** A generator whose voices stay active once started: its gain chain holds an envelope. */
struct PlayingSynth
{
    explicit PlayingSynth (int voiceCount = 8)
        : synth (&mc, "Synth", voiceCount)
    {
        synth.getGainChain()->getHandler()->add (new TestEnvelope (&mc, "Env", Modulation::GainMode), nullptr);
        synth.prepareToPlay (44100.0, 64);
    }

    void play (std::initializer_list<int> notes)
    {
        startAudio (mc);

        EventBuffer events;

        for (auto n : notes)
            events.addEvent (makeNoteOn (n, 100, 0, ++lastEventId));

        juce::AudioSampleBuffer out (2, 64);
        out.clear();
        synth.renderNextBlock (out, events);
    }

    SynthTestController mc;
    TestSoundGenerator synth;
    int lastEventId = 0;
};

float expectedKillFadeFactor (int numSamples)
{
    return (float) std::pow (0.001, 1.0 / numSamples);
}

juce::ValueTree editorStates (const Processor& p)
{
    return p.exportAsValueTree().getChildWithName ("EditorStates");
}

} // namespace

//==============================================================================
TEST (ModulatorSynth, HasItsFourInternalChainsInFixedOrder)
{
    SynthTestController mc;
    TestSoundGenerator synth (&mc, "Synth");
    const auto& constSynth = synth;

    EXPECT_EQ (synth.getNumInternalChains(), 4);
    EXPECT_EQ (synth.getNumChildProcessors(), 4);

    EXPECT_EQ (synth.getChildProcessor (ModulatorSynth::MidiChainIndex), synth.getMidiProcessorChain());
    EXPECT_EQ (synth.getChildProcessor (ModulatorSynth::GainChainIndex), synth.getGainChain());
    EXPECT_EQ (synth.getChildProcessor (ModulatorSynth::PitchChainIndex), synth.getPitchChain());
    EXPECT_EQ (synth.getChildProcessor (ModulatorSynth::EffectChainIndex), synth.getEffectChain());
    EXPECT_EQ (constSynth.getChildProcessor (ModulatorSynth::EffectChainIndex), synth.getEffectChain());

    EXPECT_EQ (synth.getMidiProcessorChain()->getId(), "Midi Processor");
    EXPECT_EQ (synth.getGainChain()->getId(), "GainModulation");
    EXPECT_EQ (synth.getPitchChain()->getId(), "PitchModulation");
    EXPECT_EQ (synth.getEffectChain()->getId(), "FX");

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (synth.getChildProcessor (i)->getParentProcessor(), &synth) << i;

    for (auto index : { -1, 4, 100 })
    {
        EXPECT_EQ (synth.getChildProcessor (index), nullptr) << index;
        EXPECT_EQ (constSynth.getChildProcessor (index), nullptr) << index;
    }
}

TEST (ModulatorSynth, AttributesHaveTheirNamesAndDefaults)
{
    struct Case { int index; const char* name; float defaultValue; };

    const Case cases[] = {
        { ModulatorSynth::Gain,         "Gain",         1.0f },
        { ModulatorSynth::Balance,      "Balance",      0.0f },
        { ModulatorSynth::VoiceLimit,   "VoiceLimit",   64.0f },
        { ModulatorSynth::KillFadeTime, "KillFadeTime", 20.0f },
    };

    SynthTestController mc;
    TestSoundGenerator synth (&mc, "Synth");

    EXPECT_EQ (synth.getNumParameters(), 4);

    for (const auto& c : cases)
    {
        EXPECT_EQ (synth.getIdentifierForParameterIndex (c.index).toString(), c.name);
        EXPECT_EQ (synth.getParameterIndexForIdentifier (c.name), c.index);
        EXPECT_EQ (synth.getDefaultValue (c.index), c.defaultValue) << c.name;
    }

    // A fresh generator starts at a quarter of full gain, not at the default of its attribute.
    EXPECT_EQ (synth.getAttribute (ModulatorSynth::Gain), 0.25f);
    EXPECT_EQ (synth.getAttribute (ModulatorSynth::KillFadeTime), 20.0f);

    for (auto index : { -1, 4, 31 })
    {
        synth.setInternalAttribute (index, 5.0f);
        EXPECT_EQ (synth.getAttribute (index), 0.0f) << index;
        EXPECT_EQ (synth.getDefaultValue (index), 0.0f) << index;
    }
}

TEST (ModulatorSynth, VoiceLimitIsClampedAndScaledByTheVoiceAmountMultiplier)
{
    struct Case { int multiplier; int limit; int stored; int effective; };

    const Case cases[] = {
        { 1,    1,    2,   2 },
        { 1,   -5,    2,   2 },
        { 1, 1000,  256, 256 },
        { 1,    3,    3,   3 },
        { 1,   64,   64,  64 },
        { 2,   64,   64,  32 },
        { 4,   64,   64,  16 },
        { 4,   20,   20,   8 },     // a quarter would be 5: never fewer than 8
        { 8,  256,  256,  32 },
        { 8,    8,    8,   8 },     // limits up to 8 are not scaled
        { 2,    9,    9,   8 },
        { 3,   64,   64,  64 },     // not a known multiplier: unscaled
    };

    for (const auto& c : cases)
    {
        SynthTestController mc;
        mc.setVoiceAmountMultiplier (c.multiplier);
        TestSoundGenerator synth (&mc, "Synth");

        synth.setInternalAttribute (ModulatorSynth::VoiceLimit, (float) c.limit);

        EXPECT_EQ (synth.getAttribute (ModulatorSynth::VoiceLimit), (float) c.stored) << c.multiplier << " " << c.limit;
        EXPECT_EQ (synth.getVoiceLimit(), c.stored) << c.multiplier << " " << c.limit;
        EXPECT_EQ (synth.getEffectiveVoiceLimit(), c.effective) << c.multiplier << " " << c.limit;
    }
}

TEST (ModulatorSynth, VoiceLimitUsesTheDefaultMultiplierAndIgnoresControllersWithoutSettings)
{
    SynthTestController withSettings;
    ASSERT_EQ (withSettings.getVoiceAmountMultiplier(), 2);
    TestSoundGenerator halved (&withSettings, "Synth");
    halved.setVoiceLimit (64);
    EXPECT_EQ (halved.getEffectiveVoiceLimit(), 32);

    ModuleTestController plain;
    TestSoundGenerator unscaled (&plain, "Synth");
    unscaled.setVoiceLimit (64);
    EXPECT_EQ (unscaled.getEffectiveVoiceLimit(), 64);

    // The constructor applies the voice count as the first limit.
    TestSoundGenerator built (&plain, "Synth", 12);
    EXPECT_EQ (built.getVoiceLimit(), 12);
    EXPECT_EQ (built.getEffectiveVoiceLimit(), 12);
}

TEST (ModulatorSynth, AudioUnitExtensionsQuarterTheVoiceLimitAndShrinkBuffers)
{
    struct Case { DeviceType::Type device; int multiplier; int limit; int effective; };

    const Case cases[] = {
        { DeviceType::iPadAUv3,   1,  64, 16 },
        { DeviceType::iPhoneAUv3, 8, 256, 64 },     // the device wins over the setting
        { DeviceType::iPadAUv3,   1,  20,  8 },
        { DeviceType::iPad,       1,  64, 64 },
        { DeviceType::iPhone,     4,  64, 16 },
    };

    for (const auto& c : cases)
    {
        const ScopedDeviceType device (c.device);
        SynthTestController mc;
        mc.setVoiceAmountMultiplier (c.multiplier);
        TestSoundGenerator synth (&mc, "Synth");

        synth.setVoiceLimit (c.limit);
        EXPECT_EQ (synth.getEffectiveVoiceLimit(), c.effective) << DeviceType::getDeviceName (c.device);

        // Buffers follow a smaller block size only inside an extension.
        synth.prepareToPlay (44100.0, 512);
        synth.prepareToPlay (44100.0, 128);
        EXPECT_EQ (synth.getInternalBuffer().getNumSamples(), DeviceType::isAUv3() ? 128 : 512)
            << DeviceType::getDeviceName (c.device);
    }

    EXPECT_EQ (DeviceType::getCurrentDeviceType(), DeviceType::Desktop);
}

TEST (ModulatorSynth, BalanceSetsEqualPowerChannelGains)
{
    const auto sqrt2 = std::sqrt (2.0f);
    const auto quarterTurn = juce::MathConstants<float>::pi * 3.0f / 8.0f;

    struct Case { float balance; float left; float right; };

    const Case cases[] = {
        {  0.0f,  1.0f,                              1.0f },
        {  0.5f,  sqrt2 * std::cos (quarterTurn),    sqrt2 * std::sin (quarterTurn) },
        {  1.0f,  0.0f,                              sqrt2 },
        { 50.0f,  0.0f,                              sqrt2 },
        { -1.0f,  sqrt2,                             0.0f },
        { -2.0f,  sqrt2,                             0.0f },
    };

    SynthTestController mc;
    TestSoundGenerator synth (&mc, "Synth");

    for (const auto& c : cases)
    {
        synth.setInternalAttribute (ModulatorSynth::Balance, c.balance);

        EXPECT_EQ (synth.getAttribute (ModulatorSynth::Balance), c.balance);
        EXPECT_NEAR (synth.getBalance (false), c.left, 1.0e-6f) << c.balance;
        EXPECT_NEAR (synth.getBalance (true), c.right, 1.0e-6f) << c.balance;
    }

    // Back at the centre both gains are exactly 1, not √2·cos(π/4).
    synth.setInternalAttribute (ModulatorSynth::Balance, 0.0f);
    EXPECT_EQ (synth.getBalance (false), 1.0f);
    EXPECT_EQ (synth.getBalance (true), 1.0f);
}

TEST (ModulatorSynth, EveryVoiceGetsTheKillFadeFactorOfTheFadeTime)
{
    struct Case { double sampleRate; float milliseconds; int numSamples; int numSamplesWhenDoubled; };

    const Case cases[] = {
        { 44100.0, 20.0f, 882, 1764 },
        { 48000.0, 10.0f, 480,  960 },
        { 44100.0,  1.0f,  44,   88 },
    };

    for (const auto& c : cases)
    {
        SynthTestController mc;
        TestSoundGenerator synth (&mc, "Synth", 4);

        // Set before and after preparing: both paths must give every voice the same factor.
        synth.setInternalAttribute (ModulatorSynth::KillFadeTime, c.milliseconds);
        synth.prepareToPlay (c.sampleRate, 64);

        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ (synth.getVoice (i)->getKillFadeFactor(), expectedKillFadeFactor (c.numSamples)) << c.milliseconds << " voice " << i;

        synth.setInternalAttribute (ModulatorSynth::KillFadeTime, 2.0f * c.milliseconds);
        EXPECT_EQ (synth.getAttribute (ModulatorSynth::KillFadeTime), 2.0f * c.milliseconds);

        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ (synth.getVoice (i)->getKillFadeFactor(), expectedKillFadeFactor (c.numSamplesWhenDoubled))
                << c.milliseconds << " voice " << i;
    }
}

TEST (ModulatorSynth, StateRoundTripsAttributesColourAndRouting)
{
    SynthTestController mc;
    mc.setVoiceAmountMultiplier (1);

    TestSoundGenerator source (&mc, "Synth");
    source.setInternalAttribute (ModulatorSynth::Gain, 0.5f);
    source.setInternalAttribute (ModulatorSynth::Balance, -0.3f);
    source.setInternalAttribute (ModulatorSynth::VoiceLimit, 20.0f);
    source.setInternalAttribute (ModulatorSynth::KillFadeTime, 35.0f);
    source.setIconColour (juce::Colour (0xff123abcu));
    ASSERT_TRUE (source.getMatrix().removeConnection (0, 0));

    const auto tree = source.exportAsValueTree();

    EXPECT_EQ ((float) tree["Gain"], 0.5f);
    EXPECT_EQ ((float) tree["Balance"], -0.3f);
    EXPECT_EQ ((float) tree["VoiceLimit"], 20.0f);
    EXPECT_EQ ((float) tree["KillFadeTime"], 35.0f);
    EXPECT_EQ (tree["IconColour"].toString(), "ff123abc");
    EXPECT_TRUE (tree.getChildWithName ("RoutingMatrix").isValid());

    TestSoundGenerator restored (&mc, "Synth");
    restored.restoreFromValueTree (tree);

    EXPECT_EQ (restored.getAttribute (ModulatorSynth::Gain), 0.5f);
    EXPECT_EQ (restored.getAttribute (ModulatorSynth::Balance), -0.3f);
    EXPECT_FLOAT_EQ (restored.getBalance (false), source.getBalance (false));
    EXPECT_EQ (restored.getVoiceLimit(), 20);
    EXPECT_EQ (restored.getAttribute (ModulatorSynth::KillFadeTime), 35.0f);
    EXPECT_EQ (restored.getIconColour().getARGB(), 0xff123abcu);
    EXPECT_EQ (restored.getMatrix().getConnectionForSourceChannel (0), -1);
    EXPECT_EQ (restored.getMatrix().getConnectionForSourceChannel (1), 1);

    EXPECT_TRUE (restored.exportAsValueTree().isEquivalentTo (tree));
}

TEST (ModulatorSynth, IconColourIsWrittenAsLowerCaseHexWithoutLeadingZeros)
{
    struct Case { juce::uint32 argb; const char* text; };

    const Case cases[] = {
        { 0x00000000u, "0" },
        { 0xff000000u, "ff000000" },
        { 0xffabcdefu, "ffabcdef" },
        { 0x00abcdefu, "abcdef" },
        { 0x0000000fu, "f" },
    };

    SynthTestController mc;
    TestSoundGenerator synth (&mc, "Synth");
    TestSoundGenerator restored (&mc, "Synth");

    for (const auto& c : cases)
    {
        synth.setIconColour (juce::Colour (c.argb));
        const auto tree = synth.exportAsValueTree();

        EXPECT_EQ (tree["IconColour"].toString(), c.text);

        restored.setIconColour (juce::Colour (0x12345678u));
        restored.restoreFromValueTree (tree);
        EXPECT_EQ (restored.getIconColour().getARGB(), c.argb) << c.text;
    }
}

TEST (ModulatorSynth, MissingStatePropertiesRestoreAsZero)
{
    SynthTestController mc;
    mc.setVoiceAmountMultiplier (1);
    TestSoundGenerator source (&mc, "Synth");
    source.setInternalAttribute (ModulatorSynth::Balance, 0.5f);
    source.setIconColour (juce::Colour (0xff00ff00u));

    auto tree = source.exportAsValueTree();
    tree.removeProperty ("Gain", nullptr);

    TestSoundGenerator withoutGain (&mc, "Synth");
    withoutGain.restoreFromValueTree (tree);
    EXPECT_EQ (withoutGain.getAttribute (ModulatorSynth::Gain), 0.0f);
    EXPECT_EQ (withoutGain.getAttribute (ModulatorSynth::Balance), 0.5f);

    for (auto id : { "Balance", "VoiceLimit", "IconColour" })
        tree.removeProperty (id, nullptr);

    TestSoundGenerator bare (&mc, "Synth");
    bare.setIconColour (juce::Colour (0xffffffffu));
    bare.setInternalAttribute (ModulatorSynth::Balance, 1.0f);
    bare.restoreFromValueTree (tree);

    EXPECT_EQ (bare.getAttribute (ModulatorSynth::Balance), 0.0f);
    EXPECT_EQ (bare.getBalance (false), 1.0f);
    EXPECT_EQ (bare.getBalance (true), 1.0f);
    EXPECT_EQ (bare.getVoiceLimit(), 2);
    EXPECT_EQ (bare.getIconColour().getARGB(), 0u);
}

TEST (ModulatorSynth, PreparingWithoutASampleRateChangesNothing)
{
    SynthTestController mc;
    TestSoundGenerator synth (&mc, "Synth", 2);
    synth.prepareToPlay (44100.0, 256);
    const auto factor = synth.getVoice (0)->getKillFadeFactor();

    synth.prepareToPlay (-1.0, 1024);

    EXPECT_EQ (synth.getSampleRate(), 44100.0);
    EXPECT_EQ (synth.getBlockSize(), 256);
    EXPECT_EQ (synth.getInternalBuffer().getNumSamples(), 256);
    EXPECT_EQ (synth.getGainChain()->getSampleRate(), 44100.0);
    EXPECT_EQ (synth.getVoice (0)->getKillFadeFactor(), factor);
}

TEST (ModulatorSynth, DefaultGainEnvelopeIsAddedOnlyToAnEmptyGainChain)
{
    SynthTestController mc;

    TestSoundGenerator fresh (&mc, "Fresh");
    fresh.addDefaultGainEnvelope();

    auto* gainHandler = fresh.getGainChain()->getHandler();
    ASSERT_EQ (gainHandler->getNumProcessors(), 1);
    EXPECT_EQ (gainHandler->getProcessor (0)->getId(), "DefaultEnvelope");
    EXPECT_EQ (gainHandler->getProcessor (0)->getType().toString(), "SimpleEnvelope");
    EXPECT_TRUE ((bool) editorStates (fresh)["GainModulationShown"]);

    fresh.addDefaultGainEnvelope();
    EXPECT_EQ (gainHandler->getNumProcessors(), 1);

    TestSoundGenerator withEnvelope (&mc, "WithEnvelope");
    withEnvelope.getGainChain()->getHandler()->add (new TestEnvelope (&mc, "Env", Modulation::GainMode), nullptr);
    withEnvelope.addDefaultGainEnvelope();

    ASSERT_EQ (withEnvelope.getGainChain()->getHandler()->getNumProcessors(), 1);
    EXPECT_EQ (withEnvelope.getGainChain()->getHandler()->getProcessor (0)->getId(), "Env");
    EXPECT_FALSE (editorStates (withEnvelope).hasProperty ("GainModulationShown"));
}

TEST (ModulatorSynth, ActiveVoiceCountLeavesOutVoicesPendingRemoval)
{
    PlayingSynth p;
    p.play ({ 60, 62, 64 });

    ASSERT_EQ (p.synth.getNumActiveVoices(), 3);
    EXPECT_TRUE (p.synth.isRenderingActive());

    p.synth.getVoice (1)->resetVoice();
    EXPECT_EQ (p.synth.getNumActiveVoices(), 2);
    EXPECT_EQ (p.synth.getActiveVoices().size(), 3);

    p.synth.resetAllVoices();

    EXPECT_EQ (p.synth.getNumActiveVoices(), 0);
    EXPECT_TRUE (p.synth.getActiveVoices().isEmpty());
    EXPECT_TRUE (p.synth.getPendingRemovalVoices().isEmpty());
    EXPECT_EQ (p.synth.getLastStartedVoice(), nullptr);
    EXPECT_FALSE (p.synth.isRenderingActive());

    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE (p.synth.getVoice (i)->isActive()) << i;
}

TEST (ModulatorSynth, KillingVoicesFlagsOnlyTheActiveOnes)
{
    PlayingSynth p;
    p.play ({ 60, 62 });
    ASSERT_EQ (p.synth.getNumActiveVoices(), 2);

    p.synth.killAllVoices();

    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (p.synth.getVoice (i)->isBeingKilled(), p.synth.getVoice (i)->isActive()) << i;

    EXPECT_TRUE (p.synth.getVoice (0)->isBeingKilled());
    EXPECT_TRUE (p.synth.getVoice (1)->isBeingKilled());
}

TEST (ModulatorSynth, AGroupMemberKillsThroughItsGroup)
{
    PlayingSynth group;
    group.play ({ 60 });

    TestSoundGenerator member (&group.mc, "Member");
    member.getGainChain()->getHandler()->add (new TestEnvelope (&group.mc, "Env", Modulation::GainMode), nullptr);
    member.prepareToPlay (44100.0, 64);

    EventBuffer events;
    events.addEvent (makeNoteOn (64, 100, 0, 50));
    juce::AudioSampleBuffer out (2, 64);
    out.clear();
    member.renderNextBlock (out, events);
    ASSERT_EQ (member.getNumActiveVoices(), 1);

    member.setGroup (&group.synth);
    member.killAllVoices();

    EXPECT_TRUE (group.synth.getVoice (0)->isBeingKilled());
    EXPECT_FALSE (member.getVoice (0)->isBeingKilled());
}

TEST (ModulatorSynth, BypassBeforeTheFirstBlockSwitchesSoftBypassAtOnce)
{
    PlayingSynth p;

    p.synth.setBypassed (true, dispatch::DispatchType::notSpecified);
    EXPECT_TRUE (p.synth.isBypassed());
    EXPECT_TRUE (p.synth.isSoftBypassed());

    p.synth.setBypassed (false, dispatch::DispatchType::notSpecified);
    EXPECT_FALSE (p.synth.isBypassed());
    EXPECT_FALSE (p.synth.isSoftBypassed());

    p.synth.setBypassed (true, dispatch::DispatchType::notSpecified);

    // Rendering itself does not look at the flag: the voice sounds, yet the generator reports
    // nothing to render while soft-bypassed.
    p.play ({ 60 });
    ASSERT_EQ (p.synth.getNumActiveVoices(), 1);
    EXPECT_FALSE (p.synth.isRenderingActive());
}
