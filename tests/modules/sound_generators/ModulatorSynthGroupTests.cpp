#include "modules/sound_generators/ModulatorSynthGroup.h"
#include "modules/sound_generators/SynthTestModules.h"

#include "core/controller/CodeHandler.h"
#include "core/effects/EffectTestModules.h"
#include "core/modulation/ModulationTestModules.h"
#include "sampler/ModulatorSampler.h"
#include "ThreadTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace quor;
using namespace quor::test;

namespace
{

constexpr int blockSize = 64;

/** A child voice that writes `left` and `right` into its two channels, remembers the pitch it
    was asked to play and, with a lifetime, resets itself once it has rendered that many samples.
*/
class ChildVoice : public ModulatorSynthVoice
{
public:
    ChildVoice (ModulatorSynth* owner, int index) : ModulatorSynthVoice (owner, index)
    {
        voiceBuffer.setSize (2, 0);
    }

    void startNote (int note, float velocity, juce::SynthesiserSound* s, int wheel) override
    {
        ModulatorSynthVoice::startNote (note, velocity, s, wheel);
        pitchDelta = 1.0;
        renderedSamples = 0;
    }

    void calculateBlock (int startSample, int numSamples) override
    {
        juce::FloatVectorOperations::fill (voiceBuffer.getWritePointer (0, startSample), left, numSamples);
        juce::FloatVectorOperations::fill (voiceBuffer.getWritePointer (1, startSample), right, numSamples);

        lastPitchDelta = pitchDelta;
        auto& pitch = getOwnerSynth()->getModChains()[1];
        lastPitchValues.clear();

        if (pitch.output != nullptr)
            lastPitchValues.assign (pitch.output + startSample, pitch.output + startSample + numSamples);

        renderedSamples += numSamples;

        if (lifetime > 0 && renderedSamples >= lifetime)
            resetVoice();
    }

    float left = 1.0f, right = 1.0f;
    int lifetime = 0;
    int renderedSamples = 0;
    double lastPitchDelta = 0.0;
    std::vector<float> lastPitchValues;
};

class ChildGenerator : public ModulatorSynth
{
public:
    ChildGenerator (MainController* mc, const juce::String& id, int voiceCount = 8)
        : ModulatorSynth (mc, id, voiceCount)
    {
        for (int i = 0; i < voiceCount; ++i)
            addVoice (new ChildVoice (this, i));

        addSound (new TestSound());
        finaliseModChains();
        setInternalAttribute (Gain, 1.0f);
    }

    juce::Identifier getType() const override                   { return "ChildGenerator"; }
    juce::String getDescription() const override                { return "group child"; }

    ChildVoice* voice (int index) const                         { return static_cast<ChildVoice*> (getVoice (index)); }

    /** Sets every voice's output and lifetime. */
    void setOutput (float l, float r, int lifetimeSamples = 0)
    {
        for (int i = 0; i < getNumVoices(); ++i)
        {
            voice (i)->left = l;
            voice (i)->right = r;
            voice (i)->lifetime = lifetimeSamples;
        }
    }

    int numActive() const
    {
        int n = 0;

        for (int i = 0; i < getNumVoices(); ++i)
            n += voice (i)->isActive() ? 1 : 0;

        return n;
    }
};

/** A group of eight voices whose gain envelope holds every note until its note-off. Modules that
    a clear or destruction hands to the controller are deleted at once.
*/
struct GroupFixture
{
    GroupFixture()
    {
        mc.setIsBeingDeleted();
        envelope = new TestEnvelope (&mc, "Env", Modulation::GainMode);
        group->getGainChain()->getHandler()->add (envelope, nullptr);
    }

    ChildGenerator* addChild (const juce::String& id, int voiceCount = 8)
    {
        auto* c = new ChildGenerator (&mc, id, voiceCount);
        group->getHandler()->add (c, nullptr);
        return c;
    }

    /** Prepares and lets voices start; FM settings made before this take effect at once. */
    void start()
    {
        group->prepareToPlay (44100.0, blockSize);
        startAudio (mc);
    }

    juce::AudioSampleBuffer render (std::initializer_list<QuorEvent> events = {})
    {
        EventBuffer b;

        for (const auto& e : events)
            b.addEvent (e);

        juce::AudioSampleBuffer out (2, blockSize);
        out.clear();
        group->renderNextBlock (out, b);
        return out;
    }

    void setAttribute (int index, float value)                  { group->setInternalAttribute (index, value); }
    ModulatorSynthGroupVoice* voice (int index) const           { return group->getGroupVoice (index); }

    ModuleTestController mc;
    std::unique_ptr<ModulatorSynthGroup> group = std::make_unique<ModulatorSynthGroup> (&mc, "Group", 8);
    TestEnvelope* envelope = nullptr;
};

} // namespace

//==============================================================================
TEST (ModulatorSynthGroup, UnisonoAmountSetsTheVoiceLimitAndTheModulationChains)
{
    struct Case { float value; int amount; int voiceLimit; bool chainsBypassed; };

    for (const auto& c : { Case { 4.0f, 4, 64, false }, Case { 1.0f, 1, 256, true },
                           Case { 0.0f, 1, 256, true }, Case { -3.0f, 1, 256, true }, Case { 3.0f, 3, 85, false } })
    {
        GroupFixture f;
        f.setAttribute (ModulatorSynthGroup::UnisonoVoiceAmount, c.value);

        EXPECT_EQ ((int) f.group->getAttribute (ModulatorSynthGroup::UnisonoVoiceAmount), c.amount) << c.value;
        EXPECT_EQ (f.group->getVoiceLimit(), c.voiceLimit) << c.value;
        EXPECT_EQ (f.group->getChildProcessor (ModulatorSynthGroup::DetuneModulation)->isBypassed(), c.chainsBypassed) << c.value;
        EXPECT_EQ (f.group->getChildProcessor (ModulatorSynthGroup::SpreadModulation)->isBypassed(), c.chainsBypassed) << c.value;
    }
}

TEST (ModulatorSynthGroup, UnisonoCopiesGetDetuneGainAndPanByTheirPlace)
{
    const auto sqrt2 = std::sqrt (2.0f);
    const auto semitone = std::pow (2.0f, 1.0f / 12.0f);

    struct Case { int amount; float detune; float spread; int copy; float pitch; float gain; float left; float right; };

    const Case cases[] = {
        { 3, 1.0f, 1.0f, 0, 1.0f / semitone, 1.0f / std::sqrt (3.0f), sqrt2, 0.0f },
        { 3, 1.0f, 1.0f, 1, 1.0f, 1.0f / std::sqrt (3.0f), 1.0f, 1.0f },
        { 3, 1.0f, 1.0f, 2, semitone, 1.0f / std::sqrt (3.0f), 0.0f, sqrt2 },
        { 2, 1.0f, 1.0f, 0, 1.0f / semitone, 1.0f / sqrt2, sqrt2, 0.0f },
        { 2, 1.0f, 1.0f, 1, semitone, 1.0f / sqrt2, 0.0f, sqrt2 },
        { 4, 3.0f, 0.0f, 1, std::pow (2.0f, -1.0f / 12.0f), 0.5f, 1.0f, 1.0f },
        { 4, 3.0f, 0.5f, 3, std::pow (2.0f, 3.0f / 12.0f), 0.5f, sqrt2 * std::cos (0.75f * juce::MathConstants<float>::pi * 0.5f),
          sqrt2 * std::sin (0.75f * juce::MathConstants<float>::pi * 0.5f) },
        { 1, 5.0f, 1.0f, 0, 1.0f, 1.0f, 1.0f, 1.0f }
    };

    for (const auto& c : cases)
    {
        GroupFixture f;
        f.addChild ("Child", 8);
        f.setAttribute (ModulatorSynthGroup::UnisonoVoiceAmount, (float) c.amount);
        f.setAttribute (ModulatorSynthGroup::UnisonoDetune, c.detune);
        f.setAttribute (ModulatorSynthGroup::UnisonoSpread, c.spread);
        f.start();
        f.render ({ makeNoteOn (60, 100, 0, 1) });

        auto* v = f.voice (0);
        v->computeUnisonoFactors (c.copy);

        const auto where = "amount " + std::to_string (c.amount) + " copy " + std::to_string (c.copy);
        EXPECT_NEAR (v->getUnisonoPitchFactor(), c.pitch, 1e-5f) << where;
        EXPECT_NEAR (v->getUnisonoGain(), c.gain, 1e-6f) << where;
        EXPECT_NEAR (v->getUnisonoLeftGain(), c.left, 1e-6f) << where;
        EXPECT_NEAR (v->getUnisonoRightGain(), c.right, 1e-6f) << where;
    }
}

TEST (ModulatorSynthGroup, UnisonoCopiesAreMixedWithTheirGainsAndStartOffsets)
{
    struct Case { int amount; bool forceMono; float childLeft, childRight; float expectedLeft, expectedRight; };

    const auto s3 = std::sqrt (3.0f);
    const auto sqrt2 = std::sqrt (2.0f);

    const Case cases[] = {
        // Copies panned hard left, centre and hard right, each at 1/sqrt(3).
        { 3, false, 1.0f, 1.0f, (sqrt2 + 1.0f) / s3, (1.0f + sqrt2) / s3 },
        { 3, false, 1.0f, 0.0f, (sqrt2 + 1.0f) / s3, 0.0f },
        // Mono mixes the average of both channels into both sides.
        { 3, true, 1.0f, 0.0f, 0.5f * (sqrt2 + 1.0f) / s3, 0.5f * (1.0f + sqrt2) / s3 },
        { 1, false, 0.25f, 0.75f, 0.25f, 0.75f }
    };

    for (const auto& c : cases)
    {
        GroupFixture f;
        auto* child = f.addChild ("Child", 8);
        child->setOutput (c.childLeft, c.childRight);
        f.setAttribute (ModulatorSynthGroup::UnisonoVoiceAmount, (float) c.amount);
        f.setAttribute (ModulatorSynthGroup::UnisonoSpread, 1.0f);
        f.setAttribute (ModulatorSynthGroup::ForceMono, c.forceMono ? 1.0f : 0.0f);
        f.start();

        const auto out = f.render ({ makeNoteOn (60, 100, 0, 1) });

        ASSERT_EQ (child->numActive(), c.amount);
        EXPECT_NEAR (out.getSample (0, 10), c.expectedLeft, 1e-5f) << c.amount << (c.forceMono ? " mono" : "");
        EXPECT_NEAR (out.getSample (1, 10), c.expectedRight, 1e-5f) << c.amount << (c.forceMono ? " mono" : "");

        for (int i = 0; i < c.amount; ++i)
        {
            const auto offset = child->voice (i)->getCurrentQuorEvent().getStartOffset();

            if (c.amount == 1)
                EXPECT_EQ (offset, 0);
            else
                EXPECT_LE (offset, 440);
        }
    }
}

TEST (ModulatorSynthGroup, VoicesWhoseUnisonoIndexesPassTheLastStartNothing)
{
    GroupFixture f;
    f.group = std::make_unique<ModulatorSynthGroup> (&f.mc, "Group", 70);
    f.group->getGainChain()->getHandler()->add (new TestEnvelope (&f.mc, "Env", Modulation::GainMode), nullptr);
    auto* child = f.addChild ("Child", 256);
    f.setAttribute (ModulatorSynthGroup::UnisonoVoiceAmount, 4.0f);
    f.start();

    // Group voice 64 would play the unisono indexes 256 to 259.
    auto* v = f.voice (64);
    const auto e = makeNoteOn (60, 100, 0, 1);
    child->collectSoundsToBeStarted (e);
    f.group->startVoiceWithEvent (v, static_cast<ModulatorSynthSound*> (f.group->getSound (0).get()), e);

    EXPECT_EQ (v->countStartedChildVoices(), 0);
    EXPECT_EQ (child->numActive(), 0);
}

//==============================================================================
TEST (ModulatorSynthGroup, FmModulatesTheCarrierPitchPerSampleWithinLimits)
{
    struct Case { float modulatorOutput; float modulatorGain; float expectedFactor; };

    for (const auto& c : { Case { 0.8f, 0.0f, 1.0f }, Case { 0.0f, 1.0f, 1.0f }, Case { 0.5f, 0.5f, 1.25f },
                           Case { -1.0f, 1.0f, 1e-8f }, Case { -3.0f, 2.0f, 1e-8f }, Case { 5000.0f, 1.0f, 1000.0f } })
    {
        GroupFixture f;
        auto* modulator = f.addChild ("Modulator");
        auto* carrier = f.addChild ("Carrier");
        modulator->setOutput (c.modulatorOutput, c.modulatorOutput);
        modulator->setInternalAttribute (ModulatorSynth::Gain, c.modulatorGain);
        carrier->setOutput (0.5f, 0.5f);

        f.setAttribute (ModulatorSynthGroup::EnableFM, 1.0f);
        f.setAttribute (ModulatorSynthGroup::CarrierIndex, 2.0f);
        f.setAttribute (ModulatorSynthGroup::ModulatorIndex, 1.0f);
        f.start();
        ASSERT_TRUE (f.group->isFmCorrectlySetup());

        const auto out = f.render ({ makeNoteOn (60, 100, 0, 1) });

        const auto& pitch = carrier->voice (0)->lastPitchValues;
        ASSERT_EQ ((int) pitch.size(), blockSize);
        EXPECT_FLOAT_EQ (pitch.front(), c.expectedFactor) << c.modulatorOutput << " x " << c.modulatorGain;
        EXPECT_FLOAT_EQ (pitch.back(), c.expectedFactor);
        EXPECT_DOUBLE_EQ (carrier->voice (0)->lastPitchDelta, 1.0) << "the unmodulated pitch stays with the voice";

        // Only the carrier is heard; the modulator shapes its pitch.
        EXPECT_FLOAT_EQ (out.getSample (0, 5), 0.5f);
        EXPECT_EQ (modulator->numActive(), 1);
    }
}

TEST (ModulatorSynthGroup, FmIsSetUpOnlyForTwoDifferentExistingChildren)
{
    struct Case { float enabled; float carrier; float modulator; bool expected; };

    const Case cases[] = {
        { 1.0f, 2.0f, 1.0f, true },  { 1.0f, 1.0f, 2.0f, true },  { 1.0f, 1.0f, 1.0f, false },
        { 1.0f, 3.0f, 1.0f, false }, { 1.0f, -1.0f, 1.0f, false }, { 1.0f, 2.0f, -1.0f, false },
        { 1.0f, 2.0f, 0.0f, false }, { 0.0f, 2.0f, 1.0f, false }
    };

    for (const auto& c : cases)
    {
        GroupFixture f;
        f.addChild ("A");
        f.addChild ("B");
        f.setAttribute (ModulatorSynthGroup::EnableFM, c.enabled);
        f.setAttribute (ModulatorSynthGroup::CarrierIndex, c.carrier);
        f.setAttribute (ModulatorSynthGroup::ModulatorIndex, c.modulator);

        EXPECT_EQ (f.group->isFmCorrectlySetup(), c.expected) << c.enabled << " " << c.carrier << " " << c.modulator;
    }

    // Adding and removing children checks again.
    GroupFixture f;
    f.setAttribute (ModulatorSynthGroup::EnableFM, 1.0f);
    f.setAttribute (ModulatorSynthGroup::CarrierIndex, 2.0f);
    f.setAttribute (ModulatorSynthGroup::ModulatorIndex, 1.0f);
    f.addChild ("A");
    EXPECT_FALSE (f.group->isFmCorrectlySetup());
    auto* b = f.addChild ("B");
    EXPECT_TRUE (f.group->isFmCorrectlySetup());
    f.group->getHandler()->remove (b);
    EXPECT_FALSE (f.group->isFmCorrectlySetup());
}

TEST (ModulatorSynthGroup, ACarrierNumberWithoutFmPlaysThatChildAlone)
{
    GroupFixture f;
    auto* first = f.addChild ("First");
    auto* second = f.addChild ("Second");
    f.setAttribute (ModulatorSynthGroup::CarrierIndex, 2.0f);
    f.start();

    f.render ({ makeNoteOn (60, 100, 0, 1) });

    EXPECT_EQ (first->numActive(), 0);
    EXPECT_EQ (second->numActive(), 1);
}

//==============================================================================
TEST (ModulatorSynthGroup, AGroupVoiceResetsWhenItsLastChildVoiceEnds)
{
    GroupFixture f;
    auto* shortChild = f.addChild ("Short");
    auto* longChild = f.addChild ("Long");
    shortChild->setOutput (1.0f, 1.0f, 20);
    longChild->setOutput (1.0f, 1.0f, 100);
    f.start();

    f.render ({ makeNoteOn (60, 100, 0, 1) });
    EXPECT_TRUE (f.voice (0)->isActive());
    EXPECT_EQ (f.voice (0)->countStartedChildVoices(), 1) << "the short child voice left its block";
    EXPECT_EQ (f.group->getNumActiveVoices(), 1);

    f.render();
    EXPECT_FALSE (f.voice (0)->isActive()) << "reset in the range in which the last child voice ended";
    EXPECT_EQ (f.group->getNumActiveVoices(), 0);
    EXPECT_EQ (longChild->numActive(), 0);
}

TEST (ModulatorSynthGroup, ReleaseAndKillReachExactlyTheChildVoicesTheGroupVoiceStarted)
{
    GroupFixture f;
    auto* child = f.addChild ("Child", 8);
    auto* childEnvelope = new TestEnvelope (&f.mc, "ChildEnv", Modulation::GainMode);
    child->getGainChain()->getHandler()->add (childEnvelope, nullptr);
    f.setAttribute (ModulatorSynthGroup::UnisonoVoiceAmount, 2.0f);
    f.start();

    // Group voice 0 takes child voices 0 and 1, group voice 1 child voices 2 and 3.
    f.render ({ makeNoteOn (60, 100, 0, 1), makeNoteOn (64, 100, 0, 2) });
    ASSERT_EQ (child->numActive(), 4);
    ASSERT_TRUE (f.voice (1)->isActive());

    f.render ({ makeNoteOff (64, 0, 2) });

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (childEnvelope->isPlaying (i), i < 2) << "child voice " << i;

    EXPECT_FALSE (f.voice (1)->isActive()) << "the group envelope ended the released voice";
    EXPECT_EQ (child->numActive(), 2);

    f.group->killAllVoices();

    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (child->voice (i)->isBeingKilled(), i < 2) << "child voice " << i;

    EXPECT_TRUE (f.voice (0)->isBeingKilled());

    // A child forwards its kill to the group.
    f.render ({ makeNoteOn (67, 100, 0, 3) });
    child->killAllVoices();
    EXPECT_TRUE (f.group->getGroupVoice (1)->isBeingKilled());
}

TEST (ModulatorSynthGroup, AChildWithoutAFreeVoiceResetsEveryVoice)
{
    GroupFixture f;
    auto* child = f.addChild ("Child", 2);
    f.setAttribute (ModulatorSynthGroup::UnisonoVoiceAmount, 3.0f);
    f.start();

    f.render ({ makeNoteOn (60, 100, 0, 1) });

    EXPECT_FALSE (f.voice (0)->isActive());
    EXPECT_EQ (f.voice (0)->countStartedChildVoices(), 0);
    EXPECT_EQ (child->numActive(), 0) << "no child voice is left without a group voice";
}

//==============================================================================
TEST (ModulatorSynthGroup, AnAudioThreadRendersSilenceAndKeepsItsVoicesWhileAnEditHoldsTheLock)
{
    GroupFixture f;
    auto* child = f.addChild ("Child");
    f.start();

    ASSERT_GT (f.render ({ makeNoteOn (60, 100, 0, 1) }).getMagnitude (0, blockSize), 0.0f);

    Gate held, release, rendered;
    std::thread editor ([&]
    {
        // Held for longer than the render is waited for, so a render that waits cannot pass.
        const juce::ScopedLock sl (f.mc.getLock());
        held.open();
        release.wait (60000);
    });

    ASSERT_TRUE (held.wait());

    juce::AudioSampleBuffer out (2, blockSize);
    out.clear();

    // The block and the reset run on an audio thread, as the block processing registers it; a
    // wait for the lock would keep `rendered` shut.
    std::thread audio ([&]
    {
        f.mc.getKillStateHandler().registerAudioThread();
        EventBuffer events;
        f.group->renderNextBlock (out, events);
        f.voice (0)->resetVoice();
        rendered.open();
    });

    const auto renderedWhileHeld = rendered.wait (10000);
    release.open();
    editor.join();
    audio.join();

    ASSERT_TRUE (renderedWhileHeld) << "the audio thread waited for the lock";
    EXPECT_EQ (out.getMagnitude (0, blockSize), 0.0f);
    EXPECT_TRUE (f.voice (0)->isActive()) << "not reset from the audio thread while the lock was held";
    EXPECT_EQ (child->numActive(), 1);

    EXPECT_GT (f.render().getMagnitude (0, blockSize), 0.0f) << "the note sounds again once the lock is free";
}

TEST (ModulatorSynthGroup, ChildrenEditedThroughTheKillStateWhileAnAudioThreadPlaysKeepTheOutputFinite)
{
    using State = MainController::KillStateHandler::State;

    GroupFixture f;
    f.addChild ("First");
    f.start();

    constexpr int numEdits = 6;
    std::atomic<int> editsDone { 0 };
    std::atomic<bool> stop { false };
    std::atomic<int> blocksRendered { 0 }, nonFiniteBlocks { 0 };

    std::thread audio ([&]
    {
        auto& kill = f.mc.getKillStateHandler();
        juce::AudioSampleBuffer out (2, blockSize);
        int eventId = 0;

        // The steps of the block processing: a silenced tree is not rendered.
        while (! stop.load())
        {
            kill.registerAudioThread();
            kill.advanceBlockState();

            if (kill.getState() == State::VoicesKilled)
                continue;

            EventBuffer events;
            const auto block = blocksRendered.fetch_add (1);

            if (block % 4 == 0)
                events.addEvent (makeNoteOn (60 + block % 12, 100, 0, ++eventId));
            else if (block % 4 == 2)
                events.addEvent (makeNoteOff (60 + (block - 2) % 12, 0, eventId));

            out.clear();
            f.group->renderNextBlock (out, events);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    if (! std::isfinite (out.getSample (c, i)))
                    {
                        nonFiniteBlocks.fetch_add (1);
                        c = 2;
                        break;
                    }
        }
    });

    auto& kill = f.mc.getKillStateHandler();
    const auto loading = MainController::KillStateHandler::TargetThread::SampleLoadingThread;

    std::thread editor ([&]
    {
        for (int i = 0; i < numEdits; ++i)
        {
            auto* added = new ChildGenerator (&f.mc, "Added" + juce::String (i));

            kill.deferToThread (f.group.get(), [added, &editsDone] (Processor* p)
            {
                auto* group = static_cast<ModulatorSynthGroup*> (p);
                group->getHandler()->add (added, nullptr);
                group->getHandler()->remove (group->getHandler()->getProcessor (0), true);
                editsDone.fetch_add (1);
                return SafeFunctionCall::Status::OK;
            }, loading);
        }
    });

    editor.join();
    const auto allEdited = waitUntil ([&] { return editsDone.load() == numEdits; }, 30000);
    const auto renderedAfterwards = blocksRendered.load();
    const auto playedOn = waitUntil ([&] { return blocksRendered.load() > renderedAfterwards + 8; }, 30000);
    stop = true;
    audio.join();

    EXPECT_TRUE (allEdited);
    EXPECT_TRUE (playedOn) << "the audio thread renders again after the edits";
    EXPECT_EQ (nonFiniteBlocks.load(), 0);
    EXPECT_EQ (f.group->getHandler()->getNumProcessors(), 1);
}

//==============================================================================
TEST (ModulatorSynthGroup, ANinthChildIsRefusedAndLeftToTheCaller)
{
    GroupFixture f;

    for (int i = 0; i < ModulatorSynthGroup::maxChildren; ++i)
        f.addChild ("Child" + juce::String (i));

    const auto messagesBefore = f.mc.getConsoleHandler().getNumPendingMessages();
    auto ninth = std::make_unique<ChildGenerator> (&f.mc, "Ninth");
    f.group->getHandler()->add (ninth.get(), nullptr);

    EXPECT_EQ (f.group->getHandler()->getNumProcessors(), ModulatorSynthGroup::maxChildren);
    EXPECT_EQ (ninth->getGroup(), nullptr);
    EXPECT_EQ (ninth->getParentProcessor(), nullptr);
    EXPECT_EQ (f.mc.getConsoleHandler().getNumPendingMessages(), messagesBefore + 1);
    EXPECT_EQ (f.voice (0)->getChildEntries().size(), (size_t) ModulatorSynthGroup::maxChildren);
}

TEST (ModulatorSynthGroup, RestoringMoreChildrenThanTheGroupTakesDropsTheRest)
{
    // A stored group with nine children: the ninth is created by the factory, refused by the
    // group and must be deleted by the restore (the leak check of the test run would see it).
    GroupFixture f;

    for (int i = 0; i < ModulatorSynthGroup::maxChildren; ++i)
        f.group->getHandler()->add (f.group->getFactoryType()->createProcessor (1, "Sine" + juce::String (i)), nullptr);

    auto v = f.group->exportAsValueTree();
    auto children = v.getChildWithName ("ChildProcessors");
    auto ninth = children.getChild (children.getNumChildren() - 1).createCopy();
    ninth.setProperty ("ID", "Sine8", nullptr);
    children.appendChild (ninth, nullptr);

    ModulatorSynthGroup restored (&f.mc, "Restored", 8);
    restored.restoreFromValueTree (v);

    EXPECT_EQ (restored.getHandler()->getNumProcessors(), ModulatorSynthGroup::maxChildren);
}

TEST (ModulatorSynthGroup, ClearLeavesNoGroupVoiceWithADeletedChild)
{
    GroupFixture f;
    f.addChild ("A");
    f.addChild ("B");
    f.start();
    f.render ({ makeNoteOn (60, 100, 0, 1) });
    ASSERT_EQ (f.voice (0)->countStartedChildVoices(), 2);

    f.group->getHandler()->clear();

    EXPECT_EQ (f.group->getHandler()->getNumProcessors(), 0);
    EXPECT_EQ (f.voice (0)->countStartedChildVoices(), 0);
    EXPECT_TRUE (f.voice (0)->getChildEntries().empty());

    // Rendering and releasing afterwards touch no deleted child.
    f.render ({ makeNoteOff (60, 0, 1), makeNoteOn (62, 100, 8, 2) });
    f.group->killAllVoices();
    f.render();
}

TEST (ModulatorSynthGroup, ChildrenKeepOnlyPolyphonicEffects)
{
    GroupFixture f;
    juce::StringArray messages;
    f.group->setNotifier ([&] (const juce::String& title, const juce::String&) { messages.add (title); });

    auto* child = new ChildGenerator (&f.mc, "Child");
    child->getEffectChain()->getHandler()->add (new TestMasterEffect (&f.mc, "Master"), nullptr);
    child->getEffectChain()->getHandler()->add (new TestVoiceEffect (&f.mc, "Voice"), nullptr);
    f.group->getHandler()->add (child, nullptr);

    EXPECT_EQ (child->getEffectChain()->getNumMasterEffects(), 0);
    EXPECT_EQ (child->getEffectChain()->getNumVoiceEffects(), 1);
    EXPECT_EQ (messages, juce::StringArray ("Removed non-polyphonic FX"));
    EXPECT_EQ (f.group->getChildProcessor (6), child);
    EXPECT_TRUE (child->isChainDisabled (ModulatorSynth::MidiChainIndex));
}

TEST (ModulatorSynthGroup, ASamplerWithAnotherVoiceCountJoinsOnlyWhenConfirmed)
{
    for (const auto answer : { false, true })
    {
        GroupFixture f;
        juce::StringArray questions;
        f.group->setConfirmer ([&] (const juce::String& title, const juce::String&) { questions.add (title); return answer; });

        auto sampler = std::make_unique<ModulatorSampler> (&f.mc, "Sampler", 4);
        f.group->getHandler()->add (sampler.get(), nullptr);

        EXPECT_EQ (questions, juce::StringArray ("Different Voice Amount detected"));
        EXPECT_EQ (f.group->getHandler()->getNumProcessors(), answer ? 1 : 0);
        EXPECT_EQ ((int) sampler->getAttribute (ModulatorSampler::VoiceAmount), answer ? 8 : 4);

        if (answer)
            sampler.release();
    }

    // A sampler with the group's voice count joins without a question.
    GroupFixture f;
    bool asked = false;
    f.group->setConfirmer ([&] (const juce::String&, const juce::String&) { asked = true; return false; });
    f.group->getHandler()->add (new ModulatorSampler (&f.mc, "Sampler", 8), nullptr);
    EXPECT_FALSE (asked);
    EXPECT_EQ (f.group->getHandler()->getNumProcessors(), 1);
}

TEST (ModulatorSynthGroup, ConstrainersKeepContainersAndMasterEffectsOut)
{
    GroupFixture f;
    auto* constrainer = f.group->getFactoryType()->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getDescription(), "No container modules");

    for (const auto* type : { "SynthChain", "GlobalModulatorContainer", "SynthGroup" })
    {
        EXPECT_FALSE (constrainer->allowType (type)) << type;
        EXPECT_FALSE (f.group->getFactoryType()->allowType (type)) << type;
    }

    EXPECT_TRUE (constrainer->allowType ("SineSynth"));

    auto* child = f.addChild ("Child");
    auto* fx = child->getEffectChain()->getFactoryType()->getConstrainer();
    ASSERT_NE (fx, nullptr);
    EXPECT_EQ (fx->getDescription(), "Only Polyphonic FX");

    struct Case { const char* type; bool allowed; };

    for (const auto& c : { Case { "PolyphonicFilter", true }, Case { "StereoFX", true }, Case { "PolyShapeFX", true },
                           Case { "stereofx", false }, Case { "Delay", false }, Case { "SimpleReverb", false } })
        EXPECT_EQ (fx->allowType (c.type), c.allowed) << c.type;
}

//==============================================================================
TEST (ModulatorSynthGroup, StateKeepsTheFmAndUnisonoSettingsButNotForceMono)
{
    GroupFixture source;
    source.addChild ("A");
    source.addChild ("B");

    const std::pair<int, float> values[] = {
        { ModulatorSynthGroup::EnableFM, 1.0f }, { ModulatorSynthGroup::CarrierIndex, 2.0f },
        { ModulatorSynthGroup::ModulatorIndex, 1.0f }, { ModulatorSynthGroup::UnisonoVoiceAmount, 4.0f },
        { ModulatorSynthGroup::UnisonoDetune, 0.3f }, { ModulatorSynthGroup::UnisonoSpread, 0.7f },
        { ModulatorSynthGroup::KillSecondVoices, 0.0f }, { ModulatorSynthGroup::ForceMono, 1.0f }
    };

    for (const auto& [index, value] : values)
        source.setAttribute (index, value);

    const auto tree = source.group->exportAsValueTree();
    EXPECT_FALSE (tree.hasProperty ("ForceMono"));

    GroupFixture target;
    target.group->restoreFromValueTree (tree);

    for (const auto& [index, value] : values)
        EXPECT_FLOAT_EQ (target.group->getAttribute (index), index == ModulatorSynthGroup::ForceMono ? 0.0f : value) << index;

    EXPECT_EQ (target.group->getVoiceLimit(), 64);

    // A new group kills second voices; a tree without the settings restores them as 0.
    GroupFixture bare;
    EXPECT_FLOAT_EQ (bare.group->getAttribute (ModulatorSynthGroup::KillSecondVoices), 1.0f);
    bare.group->restoreFromValueTree (GroupFixture().group->ModulatorSynth::exportAsValueTree());
    EXPECT_FLOAT_EQ (bare.group->getAttribute (ModulatorSynthGroup::KillSecondVoices), 0.0f);
    EXPECT_FLOAT_EQ (bare.group->getAttribute (ModulatorSynthGroup::UnisonoSpread), 0.0f);
}
