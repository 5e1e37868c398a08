#include "modules/sound_generators/SineSynth.h"
#include "modules/sound_generators/SynthTestModules.h"

#include "core/modulation/ModulationTestModules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using namespace quor;
using namespace quor::test;

namespace
{

constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;

/** Deletes the modules that chains hand back at once, so that the envelope goes with the
    generator.
*/
struct GeneratorTestController : public SettingsTestController
{
    GeneratorTestController()   { setIsBeingDeleted(); }
};

/** A prepared sine generator at gain 1 whose voices are held by an envelope, so that its output
    is the sum of its voices.
*/
struct SineRig
{
    explicit SineRig (int voiceCount = 4)
        : synth (&mc, "Sine", voiceCount)
    {
        synth.getGainChain()->getHandler()->add (new TestEnvelope (&mc, "Env", Modulation::GainMode), nullptr);
        synth.setInternalAttribute (ModulatorSynth::Gain, 1.0f);
        synth.prepareToPlay (sampleRate, blockSize);
        startAudio (mc);
    }

    /** Renders blocks (the events in the first) and returns the left channel; the right one
        must be the same.
    */
    std::vector<float> render (int numBlocks, std::initializer_list<QuorEvent> firstBlockEvents = {})
    {
        std::vector<float> left;
        EventBuffer events;

        for (const auto& e : firstBlockEvents)
            events.addEvent (e);

        juce::AudioSampleBuffer out (2, blockSize);

        for (int b = 0; b < numBlocks; ++b)
        {
            out.clear();
            synth.renderNextBlock (out, b == 0 ? events : EventBuffer());

            for (int i = 0; i < blockSize; ++i)
            {
                EXPECT_EQ (out.getSample (0, i), out.getSample (1, i));
                left.push_back (out.getSample (0, i));
            }
        }

        return left;
    }

    std::vector<float> play (int note, int numBlocks)
    {
        return render (numBlocks, { makeNoteOn (note, 100, 0, ++lastEventId) });
    }

    GeneratorTestController mc;
    SineSynth synth;
    int lastEventId = 0;
};

/** The frequency from the upward zero crossings, each placed between its two samples. */
double measureFrequency (const std::vector<float>& s)
{
    double first = -1.0, last = -1.0;
    int numPeriods = 0;

    for (size_t i = 1; i < s.size(); ++i)
    {
        if (s[i - 1] < 0.0f && s[i] >= 0.0f)
        {
            const auto position = (double) (i - 1) + (double) s[i - 1] / (double) (s[i - 1] - s[i]);

            if (first < 0.0)
                first = position;
            else
                ++numPeriods;

            last = position;
        }
    }

    return numPeriods > 0 ? numPeriods * sampleRate / (last - first) : 0.0;
}

float peak (const std::vector<float>& s)
{
    float p = 0.0f;

    for (auto x : s)
        p = std::max (p, std::abs (x));

    return p;
}

} // namespace

//==============================================================================
TEST (SineSynth, PlaysConcertPitchForNote69)
{
    SineRig rig;
    const auto out = rig.play (69, 16);

    EXPECT_NEAR (measureFrequency (out), 440.0, 0.05);
    EXPECT_NEAR (peak (out), 1.0f, 1.0e-3f);

    auto* voice = static_cast<SineSynthVoice*> (rig.synth.getVoice (0));
    EXPECT_NEAR (voice->getBasePitchDelta(), 440.0 * 2048.0 / sampleRate, 1.0e-9);

    // The controller's global pitch factor applies from the next note on.
    SineRig lowered;
    lowered.mc.setGlobalPitchFactor (-12.0);
    EXPECT_NEAR (measureFrequency (lowered.play (69, 16)), 220.0, 0.05);
}

TEST (SineSynth, PitchAttributesSetTheRatioToTheNote)
{
    struct Case
    {
        float useFreqRatio, coarse, fine, octave, semitones;
        double expectedRatio;
    };

    const Case cases[] = {
        { 0, 1, 0,  0,  0, 1.0 },
        { 0, 1, 0,  1,  0, 2.0 },
        { 0, 1, 0, -1,  0, 0.5 },
        { 0, 1, 0,  0,  7, std::pow (2.0, 7.0 / 12.0) },
        { 0, 1, 0,  1, -5, std::pow (2.0, 7.0 / 12.0) },
        { 0, 5, 9,  0,  0, 1.0 },   // the harmonic attributes do nothing in the musical mode
        { 1, 3, 0,  0,  0, 3.0 },
        { 1, 1, 0.5f, 0, 0, 1.5 },
        { 1, 2.5f, 0.25f, 0, 0, 2.75 },
        { 1, 0, 0,  0,  0, 0.5 },
        { 1, -1, 0, 0,  0, 0.25 },
        { 1, std::numeric_limits<float>::quiet_NaN(), 0.5f, 0, 0, 1.0 },
        { 1, 3, 0,  2, 12, 3.0 },   // the musical attributes do nothing in the harmonic mode
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("mode " + std::to_string (c.useFreqRatio) + " coarse " + std::to_string (c.coarse)
                      + " fine " + std::to_string (c.fine) + " octave " + std::to_string (c.octave)
                      + " semitones " + std::to_string (c.semitones));

        SineRig rig;
        rig.synth.setInternalAttribute (SineSynth::UseFreqRatio, c.useFreqRatio);
        rig.synth.setInternalAttribute (SineSynth::CoarseFreqRatio, c.coarse);
        rig.synth.setInternalAttribute (SineSynth::FineFreqRatio, c.fine);
        rig.synth.setInternalAttribute (SineSynth::OctaveTranspose, c.octave);
        rig.synth.setInternalAttribute (SineSynth::SemiTones, c.semitones);

        const auto expected = 220.0 * c.expectedRatio;
        EXPECT_NEAR (measureFrequency (rig.play (57, 16)), expected, expected * 2.0e-4);
    }
}

TEST (SineSynth, PitchAttributeRetunesOnlyTheNextNote)
{
    SineRig rig;
    rig.play (69, 2);

    rig.synth.setInternalAttribute (SineSynth::SemiTones, 12.0f);
    EXPECT_NEAR (measureFrequency (rig.render (8)), 440.0, 0.05);

    rig.render (1, { makeNoteOff (69, 0, rig.lastEventId) });
    ASSERT_EQ (rig.synth.getNumActiveVoices(), 0);

    EXPECT_NEAR (measureFrequency (rig.play (69, 8)), 880.0, 0.1);
}

TEST (SineSynth, LongHighNoteKeepsItsPhaseAndBoundedTablePosition)
{
    SineRig rig;
    const auto start = rig.play (120, 8);
    EXPECT_NEAR (measureFrequency (start), 440.0 * std::pow (2.0, 51.0 / 12.0), 2.0);

    // About one minute of audio.
    const int numSkippedBlocks = (int) (60.0 * sampleRate / blockSize);
    rig.render (numSkippedBlocks);

    auto* voice = static_cast<SineSynthVoice*> (rig.synth.getVoice (0));
    EXPECT_GE (voice->getTablePosition(), 0.0);
    EXPECT_LT (voice->getTablePosition(), 2048.0);

    // Still exactly the sine that started, sample for sample.
    const auto late = rig.render (8);
    const auto delta = (long double) voice->getBasePitchDelta();
    const auto firstIndex = (long double) (8 + numSkippedBlocks) * blockSize;

    for (size_t i = 0; i < late.size(); ++i)
    {
        const auto position = std::fmod ((firstIndex + (long double) i) * delta, 2048.0L);
        const auto expected = std::sin ((double) position * juce::MathConstants<double>::twoPi / 2048.0);
        ASSERT_NEAR (late[i], expected, 1.0e-4) << "sample " << i;
    }
}

TEST (SineSynth, WaveShaperBendsTheSineWithinTheUnitRange)
{
    struct Case
    {
        float amount;
        float usedAmount;   // 0: the sine is left as it is
    };

    constexpr auto inf = std::numeric_limits<float>::infinity();

    const Case cases[] = {
        { 0.0f, 0.0f },
        { 0.5f, 0.5f },
        { 0.995f, 0.995f },
        { 1.0f, 0.99f },
        { 1.5f, 0.99f },
        { std::numeric_limits<float>::max(), 0.99f },
        { inf, 0.99f },
        { -0.5f, -0.5f },
        { -1.0f, -0.99f },
        { -inf, -0.99f },
        { std::numeric_limits<float>::quiet_NaN(), 0.0f },
    };

    SineRig plainRig;
    const auto plain = plainRig.play (64, 4);

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("saturation " + std::to_string (c.amount));

        SineRig rig;
        rig.synth.setInternalAttribute (SineSynth::SaturationAmount, c.amount);
        const auto shaped = rig.play (64, 4);

        const auto k = 2.0f * c.usedAmount / (1.0f - c.usedAmount);

        for (size_t i = 0; i < shaped.size(); ++i)
        {
            ASSERT_TRUE (std::isfinite (shaped[i])) << "sample " << i;
            ASSERT_LE (std::abs (shaped[i]), 1.0f + 1.0e-6f) << "sample " << i;

            const auto x = plain[i];
            ASSERT_NEAR (shaped[i], (1.0f + k) * x / (std::abs (x) * k + 1.0f), 2.0e-4f) << "sample " << i;
        }
    }
}

TEST (SineSynth, AttributesStoreReadBackAndRestore)
{
    struct Case
    {
        int index;
        const char* id;
        float defaultValue, setValue, storedValue;
    };

    const Case cases[] = {
        { SineSynth::OctaveTranspose, "OctaveTranspose", 0.0f, 1.9f, 1.0f },
        { SineSynth::SemiTones, "SemiTones", 0.0f, -2.5f, -2.0f },
        { SineSynth::UseFreqRatio, "UseFreqRatio", 0.0f, 0.7f, 1.0f },
        { SineSynth::CoarseFreqRatio, "CoarseFreqRatio", 1.0f, 2.5f, 2.5f },
        { SineSynth::FineFreqRatio, "FineFreqRatio", 0.0f, -0.25f, -0.25f },
        { SineSynth::SaturationAmount, "SaturationAmount", 0.0f, 1.5f, 1.5f },
    };

    GeneratorTestController mc;
    SineSynth source (&mc, "Source", 2), restored (&mc, "Restored", 2), fromBareTree (&mc, "Bare", 2);

    ASSERT_EQ (source.getNumParameters(), 10);
    EXPECT_EQ (source.getAttribute (10), -1.0f);
    EXPECT_EQ (source.getDefaultValue (10), -1.0f);
    EXPECT_EQ (source.getDefaultValue (ModulatorSynth::VoiceLimit), 64.0f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        EXPECT_EQ (source.getIdentifierForParameterIndex (c.index).toString(), c.id);
        EXPECT_EQ (source.getDefaultValue (c.index), c.defaultValue);
        EXPECT_EQ (source.getAttribute (c.index), c.defaultValue);

        source.setInternalAttribute (c.index, c.setValue);
        EXPECT_EQ (source.getAttribute (c.index), c.storedValue);
    }

    const auto tree = source.exportAsValueTree();
    restored.restoreFromValueTree (tree);

    auto bareTree = tree.createCopy();

    for (const auto& c : cases)
        bareTree.removeProperty (c.id, nullptr);

    fromBareTree.restoreFromValueTree (bareTree);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        EXPECT_EQ ((float) tree.getProperty (c.id), c.storedValue);
        EXPECT_EQ (restored.getAttribute (c.index), c.storedValue);
        EXPECT_EQ (fromBareTree.getAttribute (c.index), 0.0f);
    }

    // A tree without the keys leaves the harmonic index at 0, an octave below the note.
    fromBareTree.setInternalAttribute (SineSynth::UseFreqRatio, 1.0f);
    EXPECT_EQ (fromBareTree.getFrequencyRatio(), 0.5);
}

TEST (SineSynth, AllVoicesOfAllGeneratorsShareOneTableFreedWithTheLast)
{
    const auto usersBefore = SharedSineTable::getNumUsers();

    {
        GeneratorTestController mc;
        std::vector<std::unique_ptr<SineSynth>> synths;

        for (int i = 0; i < 16; ++i)
            synths.push_back (std::make_unique<SineSynth> (&mc, "Sine" + juce::String (i), 64));

        EXPECT_EQ (SharedSineTable::getNumUsers(), usersBefore + 16 * 64);

        const auto* table = static_cast<SineSynthVoice*> (synths[0]->getVoice (0))->getSineTable();
        ASSERT_NE (table, nullptr);
        EXPECT_FLOAT_EQ (table[512], 1.0f);
        EXPECT_FLOAT_EQ (table[1536], -1.0f);

        for (auto& s : synths)
            for (int v = 0; v < s->getNumVoices(); ++v)
                ASSERT_EQ (static_cast<SineSynthVoice*> (s->getVoice (v))->getSineTable(), table);
    }

    EXPECT_EQ (SharedSineTable::getNumUsers(), usersBefore);
}

TEST (SineSynth, SaturationChangeRefreshesAttachedDisplaysWithTheShapedCycle)
{
    struct CountingDisplay : public WaveformComponent
    {
        void refresh() override                                 { ++numRefreshes; }
        int numRefreshes = 0;
    };

    GeneratorTestController mc;
    SineSynth synth (&mc, "Sine", 2);
    CountingDisplay display;
    synth.addDisplay (&display);

    EXPECT_TRUE (synth.getUpdater().isRunning());
    EXPECT_EQ (synth.getUpdater().getInterval(), 30);

    synth.setInternalAttribute (SineSynth::SaturationAmount, 1.0f);
    synth.setInternalAttribute (SineSynth::SaturationAmount, 1.0f);
    synth.getUpdater().handlePendingUpdate();
    synth.getUpdater().handlePendingUpdate();
    EXPECT_EQ (display.numRefreshes, 1);

    const auto w = synth.getDisplayWaveform (3);
    ASSERT_EQ (w.numValues, 128);
    EXPECT_EQ (w.normalisation, 1.0f);

    // The display stops short of 1 at 0.999, whatever the voices use.
    const auto shape = 2.0f * 0.999f / (1.0f - 0.999f);
    const auto x = std::sin (16.0f * juce::MathConstants<float>::pi / 64.0f);
    EXPECT_FLOAT_EQ (w.values[16], (1.0f + shape) * x / (x * shape + 1.0f));
    EXPECT_FLOAT_EQ (w.values[0], 0.0f);

    synth.suspendDisplayUpdates();
    EXPECT_FALSE (synth.getUpdater().isRunning());
    synth.resumeDisplayUpdates();
    EXPECT_TRUE (synth.getUpdater().isRunning());
}
