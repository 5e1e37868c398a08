#include "modules/sound_generators/SynthTestModules.h"

#include "core/modulation/ModulationTestModules.h"
#include "core/module_model/ProcessorHelpers.h"
#include "resources/MidiControllerAutomationHandler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace quor;
using namespace quor::test;

namespace
{

/** An envelope whose release lasts until the test ends it (`playing[v] = false`), so that
    released voices keep tailing.
*/
class HeldReleaseEnvelope : public TestEnvelope
{
public:
    using TestEnvelope::TestEnvelope;
    void stopVoice (int) override {}
};

/** An envelope whose values creep up by less than 0.001 over every range, from `level` on. */
class CreepingEnvelope : public TestEnvelope
{
public:
    using TestEnvelope::TestEnvelope;

    void calculateBlock (int startSample, int numSamples) override
    {
        auto* d = internalBuffer.getWritePointer (0) + startSample;

        for (int i = 0; i < numSamples; ++i)
            d[i] = level + 0.0008f * (float) i / (float) numSamples;
    }
};

/** A test voice that records every range it renders with the pitch values it was given. */
class ProbeVoice : public TestVoice
{
public:
    struct RenderedRange
    {
        int start, length;
        double pitchDelta;
        float firstPitchValue, lastPitchValue;
    };

    using TestVoice::TestVoice;

    void calculateBlock (int startSample, int numSamples) override
    {
        const auto& pitch = getOwnerSynth()->getModChains()[1];
        auto pitchAt = [&pitch] (int i) { return pitch.output != nullptr ? pitch.output[i] : pitch.constantValue; };

        ranges.push_back ({ startSample, numSamples, getPitchDelta(), pitchAt (startSample), pitchAt (startSample + numSamples - 1) });
        TestVoice::calculateBlock (startSample, numSamples);
    }

    std::vector<RenderedRange> ranges;
};

/** A test generator with probe voices that logs the ranges it renders and the events it handles,
    in order: "range <start>+<length>" and "event <id>".
*/
class ProbeSynth : public TestSoundGenerator
{
public:
    ProbeSynth (MainController* mc, int voiceCount)
        : TestSoundGenerator (mc, "Synth", voiceCount)
    {
        clearVoices();

        for (int i = 0; i < voiceCount; ++i)
            addVoice (new ProbeVoice (this, i));
    }

    void preVoiceRendering (int startSample, int numSamples) override
    {
        log.push_back ("range " + std::to_string (startSample) + "+" + std::to_string (numSamples));
        TestSoundGenerator::preVoiceRendering (startSample, numSamples);
    }

    void handleQuorEvent (const QuorEvent& e) override
    {
        log.push_back ("event " + std::to_string (e.getEventId()));
        TestSoundGenerator::handleQuorEvent (e);
    }

    ProbeVoice* getProbeVoice (int index) const                 { return static_cast<ProbeVoice*> (getVoice (index)); }

    /** The voice that plays the note, or null. */
    ProbeVoice* findVoicePlaying (int note) const
    {
        for (int i = 0; i < juce::Synthesiser::getNumVoices(); ++i)
            if (getVoice (i)->isActive() && getVoice (i)->getCurrentlyPlayingNote() == note)
                return getProbeVoice (i);

        return nullptr;
    }

    std::vector<std::string> log;
};

/** A running generator at gain 1 whose gain chain holds an envelope, so that its voices sound
    (each at 1.0 on both channels) until released. Every rendered block moves the running time on.
*/
struct PlayingSynth
{
    explicit PlayingSynth (double rate = 44100.0, int blockSizeToUse = 512, int voiceCount = 8, bool releasesHold = false)
        : sampleRate (rate), blockSize (blockSizeToUse),
          synthOwner (std::make_unique<ProbeSynth> (&mc, voiceCount)), synth (*synthOwner)
    {
        startAudio (mc);

        envelope = releasesHold ? new HeldReleaseEnvelope (&mc, "Env", Modulation::GainMode)
                                : new TestEnvelope (&mc, "Env", Modulation::GainMode);

        synth.getGainChain()->getHandler()->add (envelope, nullptr);
        synth.setInternalAttribute (ModulatorSynth::Gain, 1.0f);
        synth.prepareToPlay (sampleRate, blockSize);
    }

    ~PlayingSynth()
    {
        synthOwner.reset();
        EXPECT_TRUE (waitForQueuedDeletions());
    }

    juce::AudioSampleBuffer render (std::initializer_list<QuorEvent> events = {}, int numChannels = 2)
    {
        EventBuffer b;

        for (const auto& e : events)
            b.addEvent (e);

        juce::AudioSampleBuffer out (numChannels, blockSize);
        out.clear();
        synth.renderNextBlock (out, b);
        mc.advanceUptime (blockSize, sampleRate);
        return out;
    }

    std::vector<QuorEvent> eventsOfType (QuorEvent::Type t)
    {
        std::vector<QuorEvent> result;
        auto& buffer = synth.getEventBuffer();

        for (int i = 0; i < buffer.getNumUsed(); ++i)
            if (buffer.getEvent (i).getType() == t)
                result.push_back (buffer.getEvent (i));

        return result;
    }

    SettingsTestController mc;
    const double sampleRate;
    const int blockSize;
    std::unique_ptr<ProbeSynth> synthOwner;
    ProbeSynth& synth;
    TestEnvelope* envelope = nullptr;
};

QuorEvent makeController (int number, int value, int timestamp, int channel = 1)
{
    QuorEvent e (QuorEvent::Type::Controller, (juce::uint8) number, (juce::uint8) value, (juce::uint8) channel);
    e.setTimestamp (timestamp);
    return e;
}

QuorEvent atTime (QuorEvent e, int timestamp)
{
    e.setTimestamp (timestamp);
    return e;
}

QuorEvent ignored (QuorEvent e)
{
    e.ignoreEvent (true);
    return e;
}

} // namespace

//==============================================================================
TEST (ModulatorSynthRendering, RendersThePiecesBetweenEventTimestamps)
{
    struct Case
    {
        const char* name;
        std::vector<QuorEvent> events;
        std::vector<std::string> expected;
    };

    const std::vector<Case> cases {
        { "no event", {}, { "range 0+64" } },
        { "event at 0", { makeNoteOn (60, 100, 0, 1) }, { "event 1", "range 0+64" } },
        { "event in the block", { makeNoteOn (60, 100, 16, 1) }, { "range 0+16", "event 1", "range 16+48" } },
        { "event on the last sample", { makeNoteOn (60, 100, 63, 1) }, { "range 0+63", "event 1", "range 63+1" } },
        { "same timestamp", { makeNoteOn (60, 100, 16, 1), makeNoteOn (62, 100, 16, 2) },
          { "range 0+16", "event 1", "event 2", "range 16+48" } },
        { "ignored event", { ignored (makeNoteOn (60, 100, 16, 1)), makeNoteOn (62, 100, 32, 2) },
          { "range 0+32", "event 2", "range 32+32" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PlayingSynth p (44100.0, 64);

        EventBuffer events;

        for (const auto& e : c.events)
            events.addEvent (e);

        juce::AudioSampleBuffer out (2, 64);
        out.clear();
        p.synth.renderNextBlock (out, events);

        EXPECT_EQ (p.synth.log, c.expected);
    }
}

TEST (ModulatorSynthRendering, ANoteSoundsFromItsTimestampOn)
{
    PlayingSynth p (44100.0, 64);
    const auto out = p.render ({ makeNoteOn (60, 100, 0, 1), makeNoteOn (64, 100, 20, 2) });

    EXPECT_FLOAT_EQ (out.getSample (0, 0), 1.0f);
    EXPECT_FLOAT_EQ (out.getSample (1, 19), 1.0f);
    EXPECT_FLOAT_EQ (out.getSample (0, 20), 2.0f);
    EXPECT_FLOAT_EQ (out.getSample (1, 63), 2.0f);
}

TEST (ModulatorSynthRendering, ABlockOfLengthZeroOnlyHandlesItsEvents)
{
    // With its MIDI chain (the usual case) the events of an empty block wait for the next block;
    // a generator whose MIDI chain is disabled, as inside a group, handles them at once.
    for (const bool midiChainDisabled : { true, false })
    {
        SCOPED_TRACE (midiChainDisabled ? "MIDI chain disabled" : "with MIDI chain");
        PlayingSynth p (44100.0, 64);
        p.synth.disableChain (ModulatorSynth::MidiChainIndex, midiChainDisabled);

        EventBuffer events;
        events.addEvent (makeNoteOn (60, 100, 0, 1));
        juce::AudioSampleBuffer empty (2, 0);
        p.synth.renderNextBlock (empty, events);

        EXPECT_EQ (p.synth.getNumActiveVoices(), midiChainDisabled ? 1 : 0);
        EXPECT_EQ (p.synth.getProbeVoice (0)->renderedSamples, 0);
        EXPECT_EQ (p.synth.log, (midiChainDisabled ? std::vector<std::string> { "event 1" } : std::vector<std::string> {}));

        p.synth.log.clear();
        const auto out = p.render();

        EXPECT_EQ (p.synth.getNumActiveVoices(), 1);
        EXPECT_FLOAT_EQ (out.getSample (0, 0), 1.0f);
        EXPECT_EQ (p.synth.log, (midiChainDisabled ? std::vector<std::string> { "range 0+64" }
                                                   : std::vector<std::string> { "event 1", "range 0+64" }));
    }
}

//==============================================================================
TEST (ModulatorSynthRendering, ANoteStartsNoMoreSoundsThanTheVoiceLimit)
{
    struct Case
    {
        int limit, numSounds, expectedVoices;
    };

    for (const auto c : { Case { 2, 4, 2 }, Case { 3, 4, 3 }, Case { 4, 3, 3 }, Case { 8, 8, 8 } })
    {
        SCOPED_TRACE ("limit " + std::to_string (c.limit) + ", sounds " + std::to_string (c.numSounds));
        PlayingSynth p;
        p.synth.setVoiceLimit (c.limit);

        for (int i = 1; i < c.numSounds; ++i)
            p.synth.addSound (new TestSound());

        p.render ({ makeNoteOn (60, 100, 0, 1) });

        EXPECT_EQ (p.synth.getNumActiveVoices(), c.expectedVoices);
    }
}

TEST (ModulatorSynthRendering, AVoiceTheFullActiveListCannotCountIsNotStarted)
{
    // 256 voices and a limit of 256 leave room for a 256th note, but the active list counts 255.
    PlayingSynth p (44100.0, 64, 256);
    p.mc.setVoiceAmountMultiplier (1);
    p.synth.setVoiceLimit (256);

    for (int i = 0; i < 256; ++i)
        p.synth.addSound (new TestSound());

    p.render ({ makeNoteOn (60, 100, 0, 1) });

    EXPECT_EQ (p.synth.getNumActiveVoices(), 255);
    EXPECT_FALSE (p.synth.getVoice (255)->isActive());
}

TEST (ModulatorSynthRendering, AtTheVoiceLimitTheOldestVoiceIsStolenReleasedVoicesFirst)
{
    enum State { held, released, fading, gone };

    struct Case
    {
        const char* name;
        int limitWhileStarting, limit;
        std::vector<State> notes; // one note per block, oldest first, released or not
        std::vector<State> after; // the same notes after one more note-on
    };

    const std::vector<Case> cases {
        // Free slots (limit + pending - active) that are not more than the sounds to start: fade.
        { "one slot free", 2, 2, { held }, { fading } },
        // No slot free: the oldest goes at once, then the next-oldest fades to make room.
        { "no slot free", 8, 2, { held, held }, { gone, fading } },
        // The second note already faded the first; that one is cut at once now.
        { "no slot free, oldest fading", 2, 2, { held, held }, { gone, fading } },
        // A released voice is stolen before an older held one.
        { "released first", 3, 3, { held, released }, { held, fading } },
        { "oldest released first", 4, 4, { held, released, released }, { held, fading, released } },
        { "room left", 3, 3, { held }, { held } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PlayingSynth p (44100.0, 512, 8, true);
        p.synth.setVoiceLimit (c.limitWhileStarting);

        int note = 60;

        for (auto s : c.notes)
        {
            p.render ({ makeNoteOn (note, 100, 0, note) });

            if (s == released)
                p.render ({ makeNoteOff (note, 0, note) });

            ++note;
        }

        p.synth.setVoiceLimit (c.limit);
        p.render ({ makeNoteOn (90, 100, 0, 90) });

        auto* newVoice = p.synth.findVoicePlaying (90);
        ASSERT_NE (newVoice, nullptr);
        EXPECT_FALSE (newVoice->isBeingKilled());

        for (size_t i = 0; i < c.after.size(); ++i)
        {
            SCOPED_TRACE ("note " + std::to_string (i));
            auto* v = p.synth.findVoicePlaying (60 + (int) i);

            if (c.after[i] == gone)
            {
                EXPECT_EQ (v, nullptr);
                continue;
            }

            ASSERT_NE (v, nullptr);
            EXPECT_EQ (v->isBeingKilled(), c.after[i] == fading);
            EXPECT_EQ (v->isTailing(), c.notes[i] == released);
        }
    }
}

TEST (ModulatorSynthRendering, StealingAVoiceTakesEveryVoiceOfItsNote)
{
    struct Case
    {
        int limit;
        bool expectFade;
    };

    // Each note starts two sounds; with limit 2 no slot is free for the second note.
    for (const auto c : { Case { 3, true }, Case { 2, false } })
    {
        SCOPED_TRACE ("limit " + std::to_string (c.limit));
        PlayingSynth p;
        p.synth.setVoiceLimit (c.limit);
        p.synth.addSound (new TestSound());

        p.render ({ makeNoteOn (60, 100, 0, 1) });
        ASSERT_EQ (p.synth.getNumActiveVoices(), 2);

        p.render ({ makeNoteOn (62, 100, 0, 2) });

        int numOld = 0, numOldFading = 0, numNew = 0;

        for (auto* v : p.synth.getActiveVoices())
        {
            if (v->getCurrentlyPlayingNote() == 60)
            {
                ++numOld;
                numOldFading += v->isBeingKilled() ? 1 : 0;
            }
            else if (v->getCurrentlyPlayingNote() == 62 && ! v->isBeingKilled())
            {
                ++numNew;
            }
        }

        EXPECT_EQ (numOld, c.expectFade ? 2 : 0);
        EXPECT_EQ (numOldFading, numOld);
        EXPECT_EQ (numNew, 2);
    }
}

TEST (ModulatorSynthRendering, ARetriggeredKeyFadesTheVoiceItAlreadyPlays)
{
    struct Case
    {
        bool killRetriggered, mpe;
        int secondChannel;
        bool expectOldVoiceFading;
    };

    for (const auto c : { Case { true, false, 1, true }, Case { true, false, 2, false }, Case { true, true, 2, true },
                          Case { false, false, 1, false }, Case { false, true, 2, false } })
    {
        SCOPED_TRACE (std::string ("kill ") + (c.killRetriggered ? "on" : "off") + ", MPE " + (c.mpe ? "on" : "off")
                      + ", channel " + std::to_string (c.secondChannel));
        PlayingSynth p;
        p.synth.setKillRetriggeredNote (c.killRetriggered);
        p.mc.getMacroManagerAutomation().getMPEData().setMpeMode (c.mpe);

        p.render ({ makeNoteOn (60, 100, 0, 1) });
        p.render ({ makeNoteOn (60, 100, 0, 2, c.secondChannel) });

        auto* old = p.synth.getProbeVoice (0);
        auto* retriggered = p.synth.getProbeVoice (1);

        EXPECT_EQ (old->getCurrentQuorEvent().getEventId(), 1);
        EXPECT_TRUE (old->isActive());
        EXPECT_EQ (old->isBeingKilled(), c.expectOldVoiceFading);
        EXPECT_EQ (retriggered->getCurrentQuorEvent().getEventId(), 2);
        EXPECT_FALSE (retriggered->isBeingKilled());
    }
}

//==============================================================================
TEST (ModulatorSynthRendering, ANoteOffReleasesTheVoicesOfItsEventId)
{
    PlayingSynth p (44100.0, 512, 8, true);
    p.render ({ makeNoteOn (60, 100, 0, 1), makeNoteOn (62, 100, 0, 2) });

    auto* first = p.synth.findVoicePlaying (60);
    auto* second = p.synth.findVoicePlaying (62);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    // The id decides, not the note number; another channel does not match.
    p.render ({ makeNoteOff (60, 0, 2), makeNoteOff (60, 10, 1, 2) });

    EXPECT_FALSE (first->isTailing());
    EXPECT_TRUE (second->isTailing());
    EXPECT_TRUE (second->isActive());

    p.envelope->playing[(size_t) second->getVoiceIndex()] = false;
    p.render();

    EXPECT_FALSE (second->isActive());
    EXPECT_EQ (p.synth.getNumActiveVoices(), 1);
}

TEST (ModulatorSynthRendering, TheSustainPedalHoldsReleasedNotesUntilItIsLifted)
{
    struct Case
    {
        const char* name;
        std::vector<QuorEvent> events;
    };

    const std::vector<Case> cases {
        { "pedal after the note", { makeNoteOn (60, 100, 0, 1), makeController (64, 127, 10), makeNoteOff (60, 20, 1) } },
        { "pedal before the note", { makeController (64, 127, 0), makeNoteOn (60, 100, 10, 1), makeNoteOff (60, 20, 1) } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PlayingSynth p (44100.0, 512, 8, true);

        EventBuffer events;

        for (const auto& e : c.events)
            events.addEvent (e);

        juce::AudioSampleBuffer out (2, 512);
        p.synth.renderNextBlock (out, events);

        auto* v = p.synth.getProbeVoice (0);
        ASSERT_TRUE (v->isActive());
        EXPECT_FALSE (v->isTailing());
        EXPECT_FALSE (v->isKeyDown());

        p.render ({ makeController (64, 0, 0) });
        EXPECT_TRUE (v->isTailing());
    }
}

//==============================================================================
TEST (ModulatorSynthRendering, AnAlmostConstantGainRangeAroundTheVoicesLastValueRendersFlatAtItsFirstValue)
{
    struct Case
    {
        float startValue;
        bool expectFlat;
    };

    // The envelope's values span [0.5, 0.5008) in every block.
    for (const auto c : { Case { 0.5004f, true }, Case { 0.5f, true }, Case { 0.6f, false } })
    {
        SCOPED_TRACE ("start value " + std::to_string (c.startValue));
        PlayingSynth p;
        auto* creeping = new CreepingEnvelope (&p.mc, "Creep", Modulation::GainMode, 0.5f);
        creeping->startValue = c.startValue;
        p.synth.getGainChain()->getHandler()->add (creeping, nullptr);
        p.synth.prepareToPlay (p.sampleRate, p.blockSize);

        for (int block = 0; block < 3; ++block)
        {
            SCOPED_TRACE ("block " + std::to_string (block));
            const auto out = block == 0 ? p.render ({ makeNoteOn (60, 100, 0, 1) }) : p.render();

            EXPECT_FLOAT_EQ (out.getSample (0, 0), 0.5f);

            if (c.expectFlat)
                EXPECT_FLOAT_EQ (out.getSample (1, 511), 0.5f);
            else
                EXPECT_NEAR (out.getSample (1, 511), 0.5f + 0.0008f * 511.0f / 512.0f, 1.0e-6f);
        }
    }
}

TEST (ModulatorSynthRendering, AVolumeFadeWithoutTimeToSilenceMutesAtOnceAndKillsTheVoice)
{
    PlayingSynth p;
    const auto out = p.render ({ makeNoteOn (60, 100, 0, 1), atTime (QuorEvent::createVolumeFade (1, 0, -100), 100) });

    EXPECT_FLOAT_EQ (out.getSample (0, 99), 1.0f);
    EXPECT_EQ (out.getMagnitude (100, 412), 0.0f);

    auto* v = p.synth.getProbeVoice (0);
    EXPECT_TRUE (v->isActive());
    EXPECT_TRUE (v->isBeingKilled());

    // 412 + 512 samples exceed the kill fade's 882.
    p.render();
    EXPECT_FALSE (v->isActive());
    EXPECT_EQ (p.synth.getNumActiveVoices(), 0);
}

TEST (ModulatorSynthRendering, AVolumeFadeRampsLinearlyToItsTargetInWholeSamples)
{
    struct Case
    {
        double sampleRate;
        int milliseconds, gainDecibels, expectedSteps;
    };

    for (const auto c : { Case { 44100.0, 10, -6, 441 }, Case { 44100.0, 1, 6, 44 }, Case { 48000.0, 7, -12, 336 },
                          Case { 22050.0, 3, -100, 66 } })
    {
        SCOPED_TRACE (std::to_string (c.milliseconds) + " ms at " + std::to_string ((int) c.sampleRate));
        PlayingSynth p (c.sampleRate, 1024);
        p.render ({ makeNoteOn (60, 100, 0, 1) });

        const auto out = p.render ({ QuorEvent::createVolumeFade (1, c.milliseconds, (juce::int8) c.gainDecibels) });
        const auto target = c.gainDecibels <= -100 ? 0.0f : std::pow (10.0f, (float) c.gainDecibels * 0.05f);
        const auto step = (target - 1.0f) / (float) c.expectedSteps;

        EXPECT_EQ (p.synth.getProbeVoice (0)->getVolumeFade().totalSteps, c.expectedSteps);

        for (int i = 0; i < c.expectedSteps - 1; ++i)
            ASSERT_NEAR (out.getSample (0, i), 1.0f + (float) (i + 1) * step, 1.0e-4f) << "sample " << i;

        EXPECT_NE (out.getSample (0, c.expectedSteps - 2), target);
        EXPECT_EQ (out.getSample (0, c.expectedSteps - 1), target);
        EXPECT_EQ (out.getSample (1, 1023), target);
        EXPECT_FLOAT_EQ (p.synth.getProbeVoice (0)->getEventGain(), target);
    }
}

TEST (ModulatorSynthRendering, AVolumeFadeToTheSameTargetRestartsOnlyWhenItsTimeChanges)
{
    struct Case
    {
        int secondMilliseconds, expectedLastStep;
    };

    // The first fade (10 ms, 441 steps) has made 100 steps when the second one arrives.
    for (const auto c : { Case { 20, 100 + 882 - 1 }, Case { 10, 441 - 1 } })
    {
        SCOPED_TRACE (std::to_string (c.secondMilliseconds) + " ms");
        PlayingSynth p (44100.0, 2048);
        p.render ({ makeNoteOn (60, 100, 0, 1) });

        const auto out = p.render ({ QuorEvent::createVolumeFade (1, 10, -6),
                                     atTime (QuorEvent::createVolumeFade (1, c.secondMilliseconds, -6), 100) });

        const auto target = std::pow (10.0f, -0.3f);
        const auto reached = out.getSample (0, 99);
        const auto numSteps = c.expectedLastStep - 99;

        for (int i = 100; i < c.expectedLastStep; ++i)
            ASSERT_NEAR (out.getSample (0, i), reached + (float) (i - 99) * (target - reached) / (float) numSteps, 1.0e-4f) << "sample " << i;

        EXPECT_NE (out.getSample (0, c.expectedLastStep - 1), target);
        EXPECT_EQ (out.getSample (0, c.expectedLastStep), target);
    }
}

TEST (ModulatorSynthRendering, AFadeOnlyReachesTheVoicesOfItsEventId)
{
    PlayingSynth p;
    p.render ({ makeNoteOn (60, 100, 0, 1), makeNoteOn (64, 100, 0, 2) });

    const auto out = p.render ({ QuorEvent::createVolumeFade (2, 0, -100), QuorEvent::createPitchFade (2, 0, 12, 0) });

    EXPECT_FLOAT_EQ (out.getSample (0, 0), 1.0f);
    EXPECT_FLOAT_EQ (p.synth.findVoicePlaying (60)->getEventGain(), 1.0f);
    EXPECT_DOUBLE_EQ (p.synth.findVoicePlaying (60)->getEventPitchFactor(), 1.0);
    EXPECT_TRUE (p.synth.findVoicePlaying (64)->isBeingKilled());
    EXPECT_DOUBLE_EQ (p.synth.findVoicePlaying (64)->getEventPitchFactor(), 2.0);
}

TEST (ModulatorSynthRendering, APitchFadeStepsEverySampleAndEachRangeUsesTheFactorAtItsStart)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    PlayingSynth p (rate, blockSize);

    p.render ({ makeNoteOn (60, 100, 0, 1), QuorEvent::createPitchFade (1, 1000, 12, 0) });

    auto* v = p.synth.getProbeVoice (0);
    EXPECT_EQ (v->getPitchFade().totalSteps, 48000);

    // An event splits a block: the second range starts from the factor reached at sample 256.
    p.render ({ makeController (1, 64, 256) });

    // 94 blocks hold the 48000 steps; the next one renders with the target.
    while (v->ranges.size() < 96)
        p.render();

    ASSERT_EQ (v->ranges[1].length, 256);
    ASSERT_EQ (v->ranges[2].start, 256);

    int samplesDone = 0;

    for (size_t i = 0; i < 95; ++i)
    {
        SCOPED_TRACE ("range " + std::to_string (i));
        const auto& r = v->ranges[i];

        EXPECT_DOUBLE_EQ (r.pitchDelta, 1.0);
        EXPECT_NEAR (r.firstPitchValue, 1.0 + samplesDone / 48000.0, 1.0e-5);
        EXPECT_EQ (r.lastPitchValue, r.firstPitchValue);
        samplesDone += r.length;
    }

    // The fade is over: the factor goes into the pitch delta again.
    EXPECT_GE (samplesDone, 48000);
    EXPECT_DOUBLE_EQ (v->ranges[95].pitchDelta, 2.0);
    EXPECT_FLOAT_EQ (v->ranges[95].firstPitchValue, 1.0f);
    EXPECT_EQ (v->getEventPitchFactor(), 2.0);
    EXPECT_EQ (v->getPitchFade().remainingSteps, 0);
}

//==============================================================================
TEST (ModulatorSynthRendering, SynthTimersAddTimerEventsAtTheirOffsets)
{
    // An interval of 1/128 s at 32768 Hz is exactly 256 samples.
    PlayingSynth p (32768.0, 512);
    p.synth.setSynthTimerInterval (2, 1.0 / 128.0);

    std::vector<std::vector<int>> offsets;

    for (int block = 0; block < 3; ++block)
    {
        p.render();
        offsets.emplace_back();

        for (const auto& e : p.eventsOfType (QuorEvent::Type::TimerEvent))
        {
            EXPECT_EQ (e.getChannel(), 2);
            EXPECT_TRUE (e.isArtificial());
            offsets.back().push_back (e.getTimestamp());
        }
    }

    EXPECT_EQ (offsets, (std::vector<std::vector<int>> { { 256 }, { 0, 256 }, { 0, 256 } }));
}

TEST (ModulatorSynthRendering, ATinyTimerIntervalFillsTheBlockWithoutSpinning)
{
    PlayingSynth p;
    p.synth.setSynthTimerInterval (0, 1.0e-9);

    for (int block = 0; block < 3; ++block)
    {
        SCOPED_TRACE ("block " + std::to_string (block));
        p.render ({ makeNoteOn (60, 100, 0, 1 + block) });

        EXPECT_EQ (p.synth.getEventBuffer().getNumUsed(), EventBuffer::capacity);
        EXPECT_LE (p.eventsOfType (QuorEvent::Type::TimerEvent).size(), (size_t) EventBuffer::capacity);
    }
}

TEST (ModulatorSynthRendering, AllNotesOffStopsTheTimersAndReleasesTheVoices)
{
    PlayingSynth p (32768.0, 512);
    p.synth.setSynthTimerInterval (0, 1.0 / 128.0);
    p.synth.setSynthTimerInterval (3, 1.0 / 64.0);

    QuorEvent allNotesOff (QuorEvent::Type::AllNotesOff, 0, 0, 1);
    allNotesOff.setTimestamp (300);

    p.render ({ makeNoteOn (60, 100, 0, 1) });
    ASSERT_EQ (p.synth.getNumActiveVoices(), 1);

    p.render ({ allNotesOff });

    EXPECT_EQ (p.synth.getSynthTimerInterval (0), 0.0);
    EXPECT_EQ (p.synth.getSynthTimerInterval (3), 0.0);
    EXPECT_EQ (p.synth.getNumActiveVoices(), 0);

    p.render();
    EXPECT_TRUE (p.eventsOfType (QuorEvent::Type::TimerEvent).empty());
}

//==============================================================================
TEST (ModulatorSynthRendering, GainAndBalanceApplyToEachBlockAsAWhole)
{
    const auto root2 = std::sqrt (2.0f);
    const auto angle = 1.5f * juce::MathConstants<float>::pi / 4.0f;

    struct Case
    {
        float gain, balance, left, right;
    };

    PlayingSynth p;
    p.render ({ makeNoteOn (60, 100, 0, 1) });

    for (const auto c : { Case { 1.0f, 0.0f, 1.0f, 1.0f }, Case { 1.0f, -1.0f, root2, 0.0f }, Case { 0.5f, 1.0f, 0.0f, 0.5f * root2 },
                          Case { 1.0f, 0.5f, root2 * std::cos (angle), root2 * std::sin (angle) }, Case { 0.25f, 0.0f, 0.25f, 0.25f } })
    {
        SCOPED_TRACE ("gain " + std::to_string (c.gain) + ", balance " + std::to_string (c.balance));
        p.synth.setInternalAttribute (ModulatorSynth::Gain, c.gain);
        p.synth.setInternalAttribute (ModulatorSynth::Balance, c.balance);

        const auto out = p.render();

        for (auto i : { 0, 511 })
        {
            EXPECT_NEAR (out.getSample (0, i), c.left, 1.0e-6f);
            EXPECT_NEAR (out.getSample (1, i), c.right, 1.0e-6f);
        }
    }
}

TEST (ModulatorSynthRendering, TheRoutingMatrixDecidesTheOutputChannels)
{
    const auto root2 = std::sqrt (2.0f);

    struct Case
    {
        const char* name;
        int numDestinations;
        std::vector<std::pair<int, int>> connections;
        int numOutputChannels;
        std::vector<float> expected; // per output channel, with source 0 at √2 and source 1 silent
    };

    const std::vector<Case> cases {
        { "default", 2, {}, 2, { root2, 0.0f } },
        { "swapped", 2, { { 0, 1 }, { 1, 0 } }, 2, { 0.0f, root2 } },
        { "beyond the output", 4, { { 0, 3 }, { 1, 1 } }, 2, { 0.0f, 0.0f } },
        { "into a wider output", 4, { { 0, 3 }, { 1, 1 } }, 4, { 0.0f, 0.0f, 0.0f, root2 } },
        { "unconnected", 2, { { 0, -1 } }, 2, { 0.0f, 0.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PlayingSynth p;
        p.synth.setInternalAttribute (ModulatorSynth::Balance, -1.0f);

        auto& matrix = p.synth.getMatrix();
        matrix.setNumDestinationChannels (c.numDestinations);

        for (auto [source, destination] : c.connections)
        {
            if (destination < 0)
                matrix.removeConnection (source, matrix.getConnectionForSourceChannel (source));
            else
                matrix.addConnection (source, destination);
        }

        const auto out = p.render ({ makeNoteOn (60, 100, 0, 1) }, c.numOutputChannels);

        for (int ch = 0; ch < c.numOutputChannels; ++ch)
        {
            EXPECT_NEAR (out.getSample (ch, 100), c.expected[(size_t) ch], 1.0e-6f) << "channel " << ch;
        }
    }
}

TEST (ModulatorSynthRendering, ARestoredBypassStateTakesEffectInTheNextBlockWithoutAMessageLoop)
{
    // Every modulator halves the gain while it is active. No message loop runs between the
    // restore and the block, as in an offline render.
    enum class Kind { voiceStart, timeVariant, envelope };

    struct Case { const char* name; Kind kind; bool restoredBypassed; float expectedLevel; };

    const Case cases[] {
        { "voice-start, bypassed", Kind::voiceStart, true, 1.0f },
        { "voice-start, enabled", Kind::voiceStart, false, 0.5f },
        { "time-variant, bypassed", Kind::timeVariant, true, 1.0f },
        { "time-variant, enabled", Kind::timeVariant, false, 0.5f },
        { "envelope, bypassed", Kind::envelope, true, 1.0f },
        { "envelope, enabled", Kind::envelope, false, 0.5f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PlayingSynth p (44100.0, 64);
        Modulator* m = nullptr;

        switch (c.kind)
        {
            case Kind::voiceStart:  m = new TestVoiceStartModulator (&p.mc, "Mod", Modulation::GainMode, 0.5f); break;
            case Kind::timeVariant: m = new TestTimeVariantModulator (&p.mc, "Mod", Modulation::GainMode, [] (int) { return 0.5f; }); break;
            case Kind::envelope:
            {
                auto* env = new TestEnvelope (&p.mc, "Mod", Modulation::GainMode, 0.5f);
                env->startValue = 0.5f;
                m = env;
                break;
            }
        }

        p.synth.getGainChain()->getHandler()->add (m, nullptr);

        m->setBypassed (c.restoredBypassed, dispatch::DispatchType::synchronous);
        const auto state = ProcessorHelpers::getBase64String (m, false);
        m->setBypassed (! c.restoredBypassed, dispatch::DispatchType::synchronous);

        ASSERT_TRUE (ProcessorHelpers::restoreFromBase64String (m, state, false).wasOk());
        ASSERT_EQ (m->isBypassed(), c.restoredBypassed);

        const auto out = p.render ({ makeNoteOn (60, 100, 0, 1) });

        for (int i : { 0, 63 })
            EXPECT_FLOAT_EQ (out.getSample (0, i), c.expectedLevel) << "sample " << i;
    }
}
