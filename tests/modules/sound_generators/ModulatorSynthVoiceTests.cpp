#include "modules/sound_generators/SynthTestModules.h"

#include "core/modulation/ModulationTestModules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using namespace quor;
using namespace quor::test;

namespace
{

/** An envelope whose release lasts until the test ends it (`playing[v] = false`). */
class HeldReleaseEnvelope : public TestEnvelope
{
public:
    using TestEnvelope::TestEnvelope;
    void stopVoice (int) override {}
};

enum class GainEnvelope
{
    none,
    endsOnRelease,
    holdsRelease
};

/** A running generator at gain 1 whose voices write 1.0 into both channels, with or without an
    envelope in its gain chain. Every rendered block moves the running time on.
*/
struct VoiceFixture
{
    explicit VoiceFixture (GainEnvelope e = GainEnvelope::endsOnRelease, double rate = 44100.0, int blockSizeToUse = 512)
        : sampleRate (rate), blockSize (blockSizeToUse),
          synthOwner (std::make_unique<TestSoundGenerator> (&mc, "Synth")), synth (*synthOwner)
    {
        startAudio (mc);

        if (e == GainEnvelope::endsOnRelease)
            envelope = new TestEnvelope (&mc, "Env", Modulation::GainMode);
        else if (e == GainEnvelope::holdsRelease)
            envelope = new HeldReleaseEnvelope (&mc, "Env", Modulation::GainMode);

        if (envelope != nullptr)
            synth.getGainChain()->getHandler()->add (envelope, nullptr);

        synth.setInternalAttribute (ModulatorSynth::Gain, 1.0f);
        synth.prepareToPlay (sampleRate, blockSize);
    }

    ~VoiceFixture()
    {
        synthOwner.reset();
        EXPECT_TRUE (waitForQueuedDeletions());
    }

    juce::AudioSampleBuffer render (std::initializer_list<QuorEvent> events = {}, int numSamples = -1)
    {
        EventBuffer b;

        for (const auto& e : events)
            b.addEvent (e);

        juce::AudioSampleBuffer out (2, numSamples < 0 ? blockSize : numSamples);
        out.clear();
        synth.renderNextBlock (out, b);
        mc.advanceUptime (out.getNumSamples(), sampleRate);
        return out;
    }

    TestVoice* voice() const                                    { return synth.getTestVoice (0); }

    SettingsTestController mc;
    const double sampleRate;
    const int blockSize;
    std::unique_ptr<TestSoundGenerator> synthOwner;
    TestSoundGenerator& synth;
    TestEnvelope* envelope = nullptr;
};

QuorEvent withGain (QuorEvent e, int decibels)
{
    e.setGain (decibels);
    return e;
}

/** Renders one-sample blocks until the first voice is free; the number of samples it took. */
int samplesUntilVoiceIsFree (VoiceFixture& f, int limit)
{
    for (int n = 1; n <= limit; ++n)
    {
        f.render ({}, 1);

        if (! f.voice()->isActive())
            return n;
    }

    return -1;
}

} // namespace

//==============================================================================
TEST (ModulatorSynthVoice, PrepareToPlayGrowsTheVoiceBufferButNeverShrinksIt)
{
    SettingsTestController mc;
    TestSoundGenerator synth (&mc, "Synth");
    auto* v = synth.getTestVoice (0);

    struct Step
    {
        int blockSize;
        double sampleRate;
        int expectedLength;
    };

    for (const auto s : { Step { 512, 44100.0, 512 }, Step { 256, 48000.0, 512 }, Step { 1024, 96000.0, 1024 },
                          Step { 0, 22050.0, 1024 }, Step { -1, 44100.0, 1024 } })
    {
        SCOPED_TRACE ("block size " + std::to_string (s.blockSize));
        v->prepareToPlay (s.blockSize, s.sampleRate);

        EXPECT_EQ (v->getVoiceBuffer().getNumSamples(), s.expectedLength);
        EXPECT_EQ (v->getVoiceBuffer().getNumChannels(), 2);
        EXPECT_EQ (v->getSampleRate(), s.sampleRate);
    }
}

TEST (ModulatorSynthVoice, AnInactiveVoiceRendersNothing)
{
    VoiceFixture f;
    auto* v = f.voice();

    juce::AudioSampleBuffer out (2, 64);
    out.clear();
    out.setSample (0, 3, 0.5f);
    v->renderNextBlock (out, 0, 64);

    EXPECT_EQ (v->renderedSamples, 0);
    EXPECT_EQ (out.getSample (0, 3), 0.5f);
    EXPECT_EQ (out.getMagnitude (1, 0, 64), 0.0f);
    EXPECT_EQ (f.synth.getNumActiveVoices(), 0);
}

TEST (ModulatorSynthVoice, StaysUntilItsGainEnvelopeHasFinished)
{
    struct Case
    {
        const char* name;
        GainEnvelope envelope;
        bool bypassGainChain, stopNote;
        bool expectActive, expectTailing;
    };

    const Case cases[] {
        { "without envelope", GainEnvelope::none, false, false, false, false },
        { "with envelope", GainEnvelope::endsOnRelease, false, false, true, false },
        { "envelope bypassed", GainEnvelope::endsOnRelease, true, false, false, false },
        { "released, envelope ended", GainEnvelope::endsOnRelease, false, true, false, false },
        { "released, envelope still playing", GainEnvelope::holdsRelease, false, true, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VoiceFixture f (c.envelope);

        if (c.bypassGainChain)
            f.synth.getGainChain()->setBypassed (true, dispatch::DispatchType::notSpecified);

        const auto out = f.render ({ makeNoteOn (60, 100, 0, 1) });
        EXPECT_EQ (f.voice()->renderedSamples, 512);
        EXPECT_FLOAT_EQ (out.getSample (0, 511), 1.0f);

        if (c.stopNote)
            f.voice()->stopNote (1.0f, true);

        f.render();

        EXPECT_EQ (f.voice()->isActive(), c.expectActive);
        EXPECT_EQ (f.voice()->isTailing(), c.expectTailing);
        EXPECT_EQ (f.synth.getNumActiveVoices(), c.expectActive ? 1 : 0);
        EXPECT_EQ (f.voice()->getCurrentlyPlayingNote(), c.expectActive ? 60 : -1);
    }
}

TEST (ModulatorSynthVoice, ATailingVoiceIsFreedOnceItsEnvelopeEnds)
{
    VoiceFixture f (GainEnvelope::holdsRelease);
    f.render ({ makeNoteOn (60, 100, 0, 1) });
    f.render ({ makeNoteOff (60, 0, 1) });

    ASSERT_TRUE (f.voice()->isActive());
    ASSERT_TRUE (f.voice()->isTailing());

    f.envelope->playing[0] = false;
    f.render();

    EXPECT_FALSE (f.voice()->isActive());
    EXPECT_FALSE (f.voice()->isTailing());
    EXPECT_EQ (f.synth.getNumActiveVoices(), 0);
    EXPECT_EQ (f.voice()->getCurrentQuorEvent(), QuorEvent());
}

//==============================================================================
TEST (ModulatorSynthVoice, TheEventGainScalesTheVoiceAndSilenceKillsIt)
{
    struct Case
    {
        int decibels;
        float expected;
        bool expectKilled;
    };

    for (const auto c : { Case { 0, 1.0f, false }, Case { -6, std::pow (10.0f, -0.3f), false },
                          Case { 12, std::pow (10.0f, 0.6f), false }, Case { -100, 0.0f, true } })
    {
        SCOPED_TRACE (std::to_string (c.decibels) + " dB");
        VoiceFixture f;
        const auto out = f.render ({ withGain (makeNoteOn (60, 100, 0, 1), c.decibels) });

        EXPECT_FLOAT_EQ (out.getSample (0, 0), c.expected);
        EXPECT_FLOAT_EQ (out.getSample (1, 511), c.expected);
        EXPECT_EQ (f.voice()->isBeingKilled(), c.expectKilled);
        EXPECT_TRUE (f.voice()->isActive());
    }
}

TEST (ModulatorSynthVoice, AKilledVoiceFadesGeometricallyFromTheFirstSample)
{
    VoiceFixture f;
    f.render ({ makeNoteOn (60, 100, 0, 1) });
    f.synth.killAllVoices();

    const auto out = f.render();
    const auto factor = std::pow (0.001, 1.0 / 882.0);

    for (int i = 0; i < 512; i += 73)
    {
        EXPECT_NEAR (out.getSample (0, i), std::pow (factor, i + 1), 1.0e-4) << "sample " << i;
        EXPECT_EQ (out.getSample (1, i), out.getSample (0, i));
    }

    EXPECT_TRUE (f.voice()->isActive());
}

TEST (ModulatorSynthVoice, AKilledVoiceIsFreedAfterTheKillFadeTime)
{
    struct Case
    {
        double sampleRate;
        float milliseconds;
        int expectedSamples;
    };

    for (const auto c : { Case { 44100.0, 20.0f, 882 }, Case { 48000.0, 10.0f, 480 }, Case { 44100.0, 50.0f, 2205 } })
    {
        SCOPED_TRACE (std::to_string (c.milliseconds) + " ms at " + std::to_string ((int) c.sampleRate));
        VoiceFixture f (GainEnvelope::endsOnRelease, c.sampleRate);
        f.synth.setInternalAttribute (ModulatorSynth::KillFadeTime, c.milliseconds);

        f.render ({ makeNoteOn (60, 100, 0, 1) });
        f.synth.killAllVoices();

        const auto n = samplesUntilVoiceIsFree (f, 2 * c.expectedSamples);
        EXPECT_GE (n, c.expectedSamples - 2);
        EXPECT_LE (n, c.expectedSamples + 2);

        // The freed voice starts its next note at full level.
        const auto out = f.render ({ makeNoteOn (62, 100, 0, 2) }, 16);
        EXPECT_FLOAT_EQ (out.getSample (0, 15), 1.0f);
        EXPECT_FALSE (f.voice()->isBeingKilled());
        EXPECT_EQ (f.voice()->getKillFadeLevel(), 1.0f);
    }
}

TEST (ModulatorSynthVoice, AVoiceBufferWithoutChannelsStillAdvancesItsFades)
{
    VoiceFixture f;
    f.voice()->getVoiceBuffer().setSize (0, 512);

    f.render ({ makeNoteOn (60, 100, 0, 1), QuorEvent::createVolumeFade (1, 10, -6) });

    EXPECT_FLOAT_EQ (f.voice()->getEventGain(), std::pow (10.0f, -0.3f));
    EXPECT_EQ (f.voice()->getVolumeFade().remainingSteps, 0);

    f.synth.killAllVoices();
    f.render();
    EXPECT_TRUE (f.voice()->isActive());
    EXPECT_NEAR (f.voice()->getKillFadeLevel(), std::pow (0.001, 512.0 / 882.0), 1.0e-4);

    f.render();
    EXPECT_FALSE (f.voice()->isActive());
}
