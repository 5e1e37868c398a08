#include "dsp_graph/nodes/MultiChannelFilter.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <thread>

namespace
{
using namespace quor;
using F = FilterCoefficientFormulas;

template <class S>
struct Tag
{
    using Type = S;
};

template <class Fn>
void forEachSubType (Fn&& fn)
{
    fn (Tag<SimpleOnePoleSubType>());
    fn (Tag<RingmodFilterSubType>());
    fn (Tag<StaticBiquadSubType>());
    fn (Tag<PhaseAllpassSubType>());
    fn (Tag<LadderSubType>());
    fn (Tag<MoogFilterSubType>());
    fn (Tag<StateVariableFilterSubType>());
    fn (Tag<LinkwitzRiley>());
    fn (Tag<StateVariableEqSubType>());
}

template <class S>
std::string nameOf()
{
    return S::getNodeId().toString().toStdString();
}

bral::Types::ProcessSpecs specs (double sampleRate, int numChannels, int blockSize = 256)
{
    return { sampleRate, blockSize, numChannels, nullptr };
}

void fillNoise (juce::AudioBuffer<float>& buffer, juce::Random& random)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, random.nextFloat() - 0.5f);
}

template <class S>
void process (MultiChannelFilter<S>& filter, juce::AudioBuffer<float>& buffer)
{
    FilterRenderData r (buffer);
    filter.process (r);
}

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                return false;

    return true;
}

bool sameCoefficients (const FilterDataObject::CoefficientData& a, const FilterDataObject::CoefficientData& b)
{
    return a.b0 == b.b0 && a.b1 == b.b1 && a.b2 == b.b2 && a.a1 == b.a1 && a.a2 == b.a2 && a.order == b.order;
}

double rms (const float* data, int numSamples)
{
    double sum = 0.0;

    for (int i = 0; i < numSamples; ++i)
        sum += (double) data[i] * data[i];

    return std::sqrt (sum / numSamples);
}

//==============================================================================
TEST (MultiChannelFilter, SubTypesNameTheirNodesAndModes)
{
    const std::map<std::string, juce::String> modes {
        { "moog", "One Pole|Two Poles|Four Poles" }, { "one_pole", "LP|HP" }, { "ring_mod", "RingMod" },
        { "biquad", "LowPass|High Pass|Low Shelf|High Shelf|Peak|Reso Low" }, { "allpass", "All Pass" },
        { "ladder", "LP24" }, { "svf", "LP|HP|BP|Notch|Allpass" }, { "linkwitzriley", "LP|HP|AP" },
        { "svf_eq", "LowPass|HighPass|LowShelf|HighShelf|Peak" } };

    size_t seen = 0;

    forEachSubType ([&] (auto tag)
    {
        using S = typename decltype (tag)::Type;
        ASSERT_EQ (modes.count (nameOf<S>()), 1u) << nameOf<S>();
        EXPECT_EQ (S::getModes().joinIntoString ("|"), modes.at (nameOf<S>())) << nameOf<S>();
        EXPECT_EQ (&MultiChannelFilter<S>::getNodeId(), &S::getNodeId());
        ++seen;
    });

    EXPECT_EQ (seen, modes.size());
}

TEST (MultiChannelFilter, DisplaysTheFormulaOfItsModeAndLowPassForUnknownModes)
{
    const std::map<std::string, std::vector<int>> formulas {
        { "svf", { 1, 2, 3, 3, 7 } }, { "biquad", { 0, 2, 5, 6, 4, 1 } }, { "one_pole", { 0, 2 } },
        { "moog", { 0, 1, 8 } }, { "svf_eq", { 1, 2, 5, 6, 4 } }, { "linkwitzriley", { 0, 2, 7 } },
        { "ring_mod", { 7 } }, { "allpass", { 7 } }, { "ladder", { 8 } } };

    forEachSubType ([&] (auto tag)
    {
        using S = typename decltype (tag)::Type;
        const auto& table = formulas.at (nameOf<S>());
        ASSERT_EQ ((int) table.size(), S::getModes().size()) << nameOf<S>();

        for (int type = -1; type <= (int) table.size(); ++type)
        {
            MultiChannelFilter<S> filter;
            filter.prepare (specs (48000.0, 2));
            filter.setFrequency (1234.0);
            filter.setQ (2.0);
            filter.setGain (6.0);

            if (type != -1)
                filter.setType (type);

            const auto formula = juce::isPositiveAndBelow (type, (int) table.size()) ? table[(size_t) type] : (int) F::LowPass;
            const auto expected = F::make (formula, 48000.0, 1234.0, 2.0, filter.getTargetGain());

            EXPECT_TRUE (sameCoefficients (filter.calculateCoefficients(), expected)) << nameOf<S>() << " type " << type;
        }
    });
}

//==============================================================================
using EqFilter = MultiChannelFilter<StateVariableEqSubType>;

TEST (MultiChannelFilter, SettersSanitiseAndLimitTheirValues)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();

    struct Case
    {
        const char* what;
        std::function<void (EqFilter&)> set;
        std::function<double (const EqFilter&)> get;
        double expected;
    };

    const auto frequency = [] (const EqFilter& f) { return f.getTargetFrequency(); };
    const auto q = [] (const EqFilter& f) { return f.getTargetQ(); };
    const auto gain = [] (const EqFilter& f) { return f.getTargetGain(); };
    const auto type = [] (const EqFilter& f) { return (double) f.getType(); };

    const Case cases[] = {
        { "10 Hz",      [] (EqFilter& f) { f.setFrequency (10.0); },     frequency, 20.0 },
        { "30 kHz",     [] (EqFilter& f) { f.setFrequency (30000.0); },  frequency, 20000.0 },
        { "NaN Hz",     [&] (EqFilter& f) { f.setFrequency (nan); },     frequency, 20.0 },
        { "inf Hz",     [&] (EqFilter& f) { f.setFrequency (inf); },     frequency, 20.0 },
        { "Q 20",       [] (EqFilter& f) { f.setQ (20.0); },             q, 9.999 },
        { "Q 0.1",      [] (EqFilter& f) { f.setQ (0.1); },              q, 0.3 },
        { "Q NaN",      [&] (EqFilter& f) { f.setQ (nan); },             q, 0.3 },
        { "-120 dB",    [] (EqFilter& f) { f.setGain (-120.0); },        gain, 0.0 },
        { "-100 dB",    [] (EqFilter& f) { f.setGain (-100.0); },        gain, 0.0 },
        { "-6 dB",      [] (EqFilter& f) { f.setGain (-6.0); },          gain, std::pow (10.0, -0.3) },
        { "+30 dB",     [] (EqFilter& f) { f.setGain (30.0); },          gain, 18.0 },
        { "NaN dB",     [&] (EqFilter& f) { f.setGain (nan); },          gain, 1.0 },
        { "type 2.7",   [] (EqFilter& f) { f.setType (2.7); },           type, 2.0 },
        { "type -0.5",  [] (EqFilter& f) { f.setType (-0.5); },          type, 0.0 },
        { "type NaN",   [&] (EqFilter& f) { f.setType (nan); },          type, 0.0 },
    };

    for (const auto& c : cases)
    {
        EqFilter filter;
        c.set (filter);
        EXPECT_DOUBLE_EQ (c.get (filter), c.expected) << c.what;
    }
}

TEST (MultiChannelFilter, ChangesJumpBeforeTheFirstBlockAndRampOneStepPerUpdateAfterIt)
{
    for (const bool frames : { false, true })
    {
        SCOPED_TRACE (frames ? "frames" : "blocks");

        EqFilter filter;
        filter.setSmoothing (0.01);
        filter.prepare (specs (48000.0, 2, 64));       // floor (48000 / 64 * 0.01) = 7 steps

        juce::AudioBuffer<float> buffer (2, 64);
        buffer.clear();

        const auto update = [&]
        {
            if (frames)
            {
                for (int i = 0; i < 64; ++i)
                {
                    float frame[2] = { 0.0f, 0.0f };
                    filter.processFrame (frame, 2);
                }
            }
            else
            {
                process (filter, buffer);
            }
        };

        filter.setFrequency (2000.0);
        update();
        EXPECT_NEAR (filter.getLastFrequency(), 2000.0, 1e-9);

        filter.setFrequency (2700.0);

        for (int step = 1; step <= 7; ++step)
        {
            update();
            EXPECT_NEAR (filter.getLastFrequency(), 2000.0 + 100.0 * step, 1e-9) << "update " << step;
        }

        update();
        EXPECT_NEAR (filter.getLastFrequency(), 2700.0, 1e-9);

        filter.reset();
        filter.setFrequency (500.0);
        update();
        EXPECT_NEAR (filter.getLastFrequency(), 500.0, 1e-9) << "a reset lets the next change jump";
    }
}

TEST (MultiChannelFilter, ModulationActsOnTheNormalisedFrequencyGainAndQ)
{
    struct Case
    {
        const char* what;
        double frequency, frequencyFactor, frequencyOffset, gainFactor, qFactor;
        double expectedFrequency, expectedGain, expectedQ;
    };

    const auto twoDb = std::pow (10.0, 0.1);

    for (const auto& c : { Case { "factor 0",            1000.0, 0.0, 0.0, 1.0, 1.0,   20.0, twoDb, 2.0 },
                           Case { "offset 1",            1000.0, 1.0, 1.0, 1.0, 1.0,   20000.0, twoDb, 2.0 },
                           Case { "half of a half",      10010.0, 0.5, 0.0, 1.0, 1.0,  5015.0, twoDb, 2.0 },
                           Case { "gain and Q factors",  1000.0, 1.0, 0.0, 0.5, 0.25,  1000.0, 0.5 * twoDb, 0.5 },
                           Case { "Q limited above",     1000.0, 1.0, 0.0, 0.0, 100.0, 1000.0, 0.0, 9.999 },
                           Case { "Q limited below",     1000.0, 1.0, 0.0, 1.0, 0.01,  1000.0, twoDb, 0.3 } })
    {
        EqFilter filter;
        filter.prepare (specs (48000.0, 1));
        filter.setFrequency (c.frequency);
        filter.setGain (2.0);
        filter.setQ (2.0);

        juce::AudioBuffer<float> buffer (1, 32);
        buffer.clear();
        FilterRenderData r (buffer);
        r.frequencyModulation = c.frequencyFactor;
        r.bipolarFrequencyModulation = c.frequencyOffset;
        r.gainModulation = c.gainFactor;
        r.qModulation = c.qFactor;
        filter.process (r);

        EXPECT_NEAR (filter.getLastFrequency(), c.expectedFrequency, 1e-9) << c.what;
        EXPECT_NEAR (filter.getLastGain(), c.expectedGain, 1e-12) << c.what;
        EXPECT_NEAR (filter.getLastQ(), c.expectedQ, 1e-12) << c.what;
    }
}

//==============================================================================
/** A low pass at 200 Hz rings on after noise stops: silence afterwards shows whether the state
    was kept. */
struct RingingLowPass
{
    RingingLowPass()
    {
        filter.prepare (specs (48000.0, 2));
        filter.setType (0);
        filter.setFrequency (200.0);
        filter.setQ (4.0);
    }

    float outputOfSilenceAfterNoise (int numChannels)
    {
        juce::Random random (7);
        juce::AudioBuffer<float> buffer (numChannels, 256);

        for (int block = 0; block < 8; ++block)
        {
            fillNoise (buffer, random);
            process (filter, buffer);
        }

        buffer.clear();
        process (filter, buffer);
        return buffer.getMagnitude (0, 0, 256);
    }

    EqFilter filter;
};

TEST (MultiChannelFilter, ClearsItsStateWhenTheChannelCountChanges)
{
    RingingLowPass kept, changed;
    EXPECT_GT (kept.outputOfSilenceAfterNoise (2), 1e-3f) << "the fixture rings";

    changed.outputOfSilenceAfterNoise (2);
    juce::AudioBuffer<float> three (3, 256);
    three.clear();
    process (changed.filter, three);

    EXPECT_EQ (changed.filter.getNumChannels(), 3);
    EXPECT_EQ (three.getMagnitude (0, 256), 0.0f);
}

TEST (MultiChannelFilter, KeepsItsStateAcrossBlocksOfMoreThanSixteenChannels)
{
    RingingLowPass wide;
    juce::AudioBuffer<float> buffer (20, 256);

    EXPECT_GT (wide.outputOfSilenceAfterNoise (20), 1e-3f) << "the state survived the block before";
    EXPECT_EQ (wide.filter.getNumChannels(), 16);

    for (int c = 0; c < 20; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.25f, 256);

    process (wide.filter, buffer);

    for (int c = 16; c < 20; ++c)
        EXPECT_EQ (buffer.findMinMax (c, 0, 256), juce::Range<float> (0.25f, 0.25f)) << "channel " << c << " passes";
}

//==============================================================================
TEST (StateVariableEq, PeakSettlesAtTheSquaredAmplitudeFactorAtItsCentre)
{
    for (auto sr : { 44100.0, 48000.0, 96000.0 })
    {
        EqFilter filter;
        filter.prepare (specs (sr, 1, 512));
        filter.setType (4);
        filter.setQ (0.300000012);
        filter.setGain (-12.0);
        filter.setFrequency (1000.0);

        const auto length = (int) sr;
        juce::AudioBuffer<float> input (1, length), output (1, length);

        for (int i = 0; i < length; ++i)
            input.setSample (0, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * i / sr));

        output.makeCopyOf (input);

        for (int start = 0; start < length; start += 512)
        {
            FilterRenderData r (output);
            r.startSample = start;
            r.numSamples = juce::jmin (512, length - start);
            filter.process (r);
        }

        // the last tenth of a second holds exactly 100 periods
        const auto window = length / 10;
        const auto gainDb = 20.0 * std::log10 (rms (output.getReadPointer (0, length - window), window)
                                               / rms (input.getReadPointer (0, length - window), window));

        EXPECT_NEAR (gainDb, -12.0, 0.001) << sr << " Hz";
    }
}

TEST (StateVariableEq, ANewBandFadesInWithItsCoefficients)
{
    EqFilter filter;
    filter.prepare (specs (48000.0, 1));
    filter.setType (4);
    filter.setGain (0.0);

    juce::Random random (3);
    juce::AudioBuffer<float> buffer (1, 256);
    fillNoise (buffer, random);
    juce::AudioBuffer<float> input (buffer);

    process (filter, buffer);

    for (int n = 0; n < 256; ++n)
        ASSERT_NEAR (buffer.getSample (0, n), (1.0 - std::pow (0.99, n + 1)) * input.getSample (0, n), 1e-6) << n;
}

//==============================================================================
/** Our filter and its JUCE anchor run the same stereo noise; after a warm-up they must agree. */
template <class S, class Anchor>
void expectTracks (const std::string& what, double sr, int type, double frequency, double q, double gainDb, Anchor&& anchor)
{
    SCOPED_TRACE (what + " at " + std::to_string ((int) frequency) + " Hz, " + std::to_string ((int) sr) + " Hz");

    MultiChannelFilter<S> filter;
    filter.prepare (specs (sr, 2));
    filter.setType (type);
    filter.setFrequency (frequency);
    filter.setQ (q);
    filter.setGain (gainDb);

    juce::Random random (11);
    juce::AudioBuffer<float> buffer (2, 256);
    float maxError = 0.0f;

    for (int block = 0; block < 24; ++block)
    {
        fillNoise (buffer, random);
        const juce::AudioBuffer<float> input (buffer);
        process (filter, buffer);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
            {
                const auto expected = anchor (c, input.getSample (c, i));

                if (block >= 16)
                    maxError = juce::jmax (maxError, std::abs (buffer.getSample (c, i) - expected));
            }
    }

    EXPECT_LT (maxError, 1e-4f);
}

juce::dsp::ProcessSpec juceSpec (double sr)
{
    return { sr, 256, 2 };
}

TEST (MultiChannelFilter, TracksJuceFiltersOfTheSameResponse)
{
    struct Setting { double sr, frequency, q; };

    for (auto s : { Setting { 48000.0, 1000.0, 0.7 }, Setting { 44100.0, 5000.0, 3.0 }, Setting { 96000.0, 150.0, 0.5 } })
    {
        {
            juce::dsp::StateVariableTPTFilter<float> tpt;
            tpt.prepare (juceSpec (s.sr));
            tpt.setCutoffFrequency ((float) s.frequency);
            tpt.setResonance ((float) s.q);
            expectTracks<StateVariableEqSubType> ("svf_eq LowPass", s.sr, 0, s.frequency, s.q, 0.0,
                                                  [&] (int c, float x) { return tpt.processSample (c, x); });
        }

        {
            // svf damps with k = 1 - 0.099 q, where the TPT filter damps with 1 / resonance
            juce::dsp::StateVariableTPTFilter<float> tpt;
            tpt.prepare (juceSpec (s.sr));
            tpt.setCutoffFrequency ((float) s.frequency);
            tpt.setResonance (1.0f / (1.0f - 0.99f * 0.1f * (float) s.q));
            expectTracks<StateVariableFilterSubType> ("svf LP", s.sr, 0, s.frequency, s.q, 0.0,
                                                      [&] (int c, float x) { return tpt.processSample (c, x); });
        }

        for (const int type : { 0, 4 })
        {
            const auto gain = juce::Decibels::decibelsToGain (9.0f);
            auto coefficients = type == 0 ? juce::dsp::IIR::Coefficients<float>::makeLowPass (s.sr, (float) s.frequency)
                                          : juce::dsp::IIR::Coefficients<float>::makePeakFilter (s.sr, (float) s.frequency, (float) s.q, gain);
            juce::dsp::IIR::Filter<float> channels[2] { juce::dsp::IIR::Filter<float> (coefficients),
                                                        juce::dsp::IIR::Filter<float> (coefficients) };
            expectTracks<StaticBiquadSubType> (type == 0 ? "biquad LowPass" : "biquad Peak", s.sr, type, s.frequency, s.q, 9.0,
                                               [&] (int c, float x) { return channels[c].processSample (x); });
        }

        using LR = juce::dsp::LinkwitzRileyFilterType;

        for (auto [type, juceType] : { std::pair<int, LR> { 0, LR::lowpass }, { 1, LR::highpass }, { 2, LR::allpass } })
        {
            juce::dsp::LinkwitzRileyFilter<float> crossover;
            crossover.prepare (juceSpec (s.sr));
            crossover.setType (juceType);
            crossover.setCutoffFrequency ((float) s.frequency);
            expectTracks<LinkwitzRiley> ("linkwitzriley " + std::to_string (type), s.sr, type, s.frequency, s.q, 0.0,
                                         [&] (int c, float x) { return crossover.processSample (c, x); });
        }
    }
}

TEST (LinkwitzRiley, SumOfBothBranchesIsFlat)
{
    for (auto frequency : { 100.0, 1000.0, 8000.0 })
    {
        MultiChannelFilter<LinkwitzRiley> filter;
        filter.prepare (specs (48000.0, 1, 4800));
        filter.setType (2);
        filter.setFrequency (1000.0);

        juce::AudioBuffer<float> buffer (1, 4800);

        for (int block = 0; block < 10; ++block)
        {
            for (int i = 0; i < 4800; ++i)
                buffer.setSample (0, i, (float) std::sin (juce::MathConstants<double>::twoPi * frequency * (block * 4800 + i) / 48000.0));

            process (filter, buffer);
        }

        // 4800 samples hold whole periods of every frequency here
        EXPECT_NEAR (rms (buffer.getReadPointer (0), 4800) * std::sqrt (2.0), 1.0, 1e-4) << frequency << " Hz";
    }
}

TEST (MultiChannelFilter, ModesOutsideTheListPassMuteOrKeepTheirCoefficients)
{
    juce::Random random (5);
    juce::AudioBuffer<float> noise (2, 256);
    fillNoise (noise, random);

    const auto run = [&] (auto& filter)
    {
        juce::AudioBuffer<float> b (noise);
        process (filter, b);
        return b;
    };

    const auto equal = [] (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        for (int c = 0; c < a.getNumChannels(); ++c)
            for (int i = 0; i < a.getNumSamples(); ++i)
                if (a.getSample (c, i) != b.getSample (c, i))
                    return false;

        return true;
    };

    {
        MultiChannelFilter<SimpleOnePoleSubType> onePole;
        onePole.prepare (specs (48000.0, 2));
        onePole.setType (2);
        EXPECT_TRUE (equal (run (onePole), noise)) << "one_pole passes";
    }
    {
        MultiChannelFilter<StateVariableFilterSubType> svf;
        svf.prepare (specs (48000.0, 2));
        svf.setType (5);
        EXPECT_TRUE (equal (run (svf), noise)) << "svf passes";
    }
    {
        MultiChannelFilter<LinkwitzRiley> crossover;
        crossover.prepare (specs (48000.0, 2));
        crossover.setType (3);
        EXPECT_EQ (run (crossover).getMagnitude (0, 256), 0.0f) << "linkwitzriley mutes";
    }
    {
        MultiChannelFilter<RingmodFilterSubType> ringMod;
        ringMod.prepare (specs (48000.0, 2));
        ringMod.setQ (0.3);
        EXPECT_TRUE (equal (run (ringMod), noise)) << "ring_mod without mix passes";
    }
    {
        MultiChannelFilter<StaticBiquadSubType> switched, fresh;

        for (auto* f : { &switched, &fresh })
        {
            f->prepare (specs (48000.0, 2));
            f->setType (0);
            f->setFrequency (300.0);
        }

        run (switched);
        switched.setType (9);       // clears the sections but keeps the low pass
        EXPECT_TRUE (equal (run (switched), run (fresh))) << "biquad keeps its coefficients";
    }
}

//==============================================================================
TEST (MultiChannelFilter, StaysFiniteWithSettingsAboveNyquist)
{
    // 10 s of broadband input per case, cycled from one noise table to keep the table fast
    juce::Random random (1);
    juce::AudioBuffer<float> noise (1, 8192);
    fillNoise (noise, random);

    forEachSubType ([&] (auto tag)
    {
        using S = typename decltype (tag)::Type;

        for (int type = 0; type < S::getModes().size(); ++type)
            for (auto sr : { 11025.0, 16000.0 })
                for (auto frequency : { 10000.0, 20000.0 })
                {
                    MultiChannelFilter<S> filter;
                    filter.prepare (specs (sr, 1, 512));
                    filter.setType (type);
                    filter.setFrequency (frequency);
                    filter.setQ (9.999);
                    filter.setGain (12.0);

                    const auto c = filter.calculateCoefficients();
                    EXPECT_TRUE (std::isfinite (c.b0) && std::isfinite (c.b1) && std::isfinite (c.b2)
                                 && std::isfinite (c.a1) && std::isfinite (c.a2))
                        << nameOf<S>() << " display, type " << type;

                    juce::AudioBuffer<float> buffer (1, 512);
                    bool finite = true;

                    for (int done = 0; done < 10 * (int) sr && finite; done += 512)
                    {
                        buffer.copyFrom (0, 0, noise, 0, done % 8192, 512);
                        process (filter, buffer);
                        finite = allFinite (buffer);
                    }

                    EXPECT_TRUE (finite) << nameOf<S>() << " type " << type << ", " << frequency << " Hz at " << sr << " Hz";
                }
    });
}

TEST (MultiChannelFilter, RecoversFromNonFiniteInputByTheNextBlockOrUpdate)
{
    forEachSubType ([&] (auto tag)
    {
        using S = typename decltype (tag)::Type;

        for (int type = 0; type < S::getModes().size(); ++type)
            for (const bool frames : { false, true })
            {
                SCOPED_TRACE (nameOf<S>() + " type " + std::to_string (type) + (frames ? " frames" : " blocks"));

                MultiChannelFilter<S> poisoned, fresh;

                for (auto* f : { &poisoned, &fresh })
                {
                    f->prepare (specs (48000.0, 2, 64));
                    f->setType (type);
                    f->setFrequency (2000.0);
                    f->setQ (2.0);
                    f->setGain (6.0);
                }

                juce::AudioBuffer<float> bad (2, 64), silent (2, 64);
                bad.clear();
                silent.clear();

                for (int c = 0; c < 2; ++c)
                {
                    bad.setSample (c, 10, std::numeric_limits<float>::quiet_NaN());
                    bad.setSample (c, 20, std::numeric_limits<float>::infinity());
                }

                const auto run = [frames] (auto& filter, juce::AudioBuffer<float>& b)
                {
                    if (! frames)
                        return process (filter, b);

                    for (int i = 0; i < b.getNumSamples(); ++i)
                    {
                        float frame[2] = { b.getSample (0, i), b.getSample (1, i) };
                        filter.processFrame (frame, 2);
                        b.setSample (0, i, frame[0]);
                        b.setSample (1, i, frame[1]);
                    }
                };

                run (poisoned, bad);
                run (fresh, silent);

                juce::Random random (9);
                juce::AudioBuffer<float> a (2, 64);

                for (int block = 0; block < 4; ++block)
                {
                    fillNoise (a, random);
                    juce::AudioBuffer<float> b (a);
                    run (poisoned, a);
                    run (fresh, b);

                    ASSERT_TRUE (allFinite (a)) << "block " << block;

                    for (int c = 0; c < 2; ++c)
                        for (int i = 0; i < 64; ++i)
                            ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << "block " << block;
                }
            }
    });
}

TEST (MultiChannelFilter, PassesBlocksWithoutASampleRate)
{
    forEachSubType ([&] (auto tag)
    {
        using S = typename decltype (tag)::Type;

        MultiChannelFilter<S> filter;
        filter.prepare (specs (0.0, 2));
        filter.setFrequency (500.0);

        juce::Random random (2);
        juce::AudioBuffer<float> buffer (2, 64);
        fillNoise (buffer, random);
        const juce::AudioBuffer<float> input (buffer);

        process (filter, buffer);
        float frame[2] = { 0.5f, -0.5f };
        filter.processFrame (frame, 2);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 64; ++i)
                ASSERT_EQ (buffer.getSample (c, i), input.getSample (c, i)) << nameOf<S>();

        EXPECT_EQ (frame[0], 0.5f) << nameOf<S>();
        EXPECT_TRUE (sameCoefficients (filter.calculateCoefficients(), { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1 })) << nameOf<S>();
    });
}

TEST (MultiChannelFilter, SettersMayRunWhileTheAudioThreadProcesses)
{
    MultiChannelFilter<StaticBiquadSubType> filter;
    filter.prepare (specs (48000.0, 2, 64));

    std::atomic<bool> done { false };

    std::thread controls ([&]
    {
        for (int i = 0; i < 2000; ++i)
        {
            filter.setFrequency (100.0 + i);
            filter.setGain ((double) (i % 24) - 12.0);
            filter.setQ (0.5 + (i % 10));
            filter.setType (i % 6);
            filter.setSmoothing (0.01 * (i % 3));
            [[maybe_unused]] const auto display = filter.calculateCoefficients();
        }

        done = true;
    });

    juce::Random random (4);
    juce::AudioBuffer<float> buffer (2, 64);
    bool finite = true;

    while (! done)
    {
        fillNoise (buffer, random);
        process (filter, buffer);
        finite = finite && allFinite (buffer);
    }

    controls.join();
    process (filter, buffer);

    EXPECT_TRUE (finite);
    EXPECT_EQ (filter.getTargetFrequency(), 2099.0);
    EXPECT_EQ (filter.getType(), 1999 % 6);
}

} // namespace
