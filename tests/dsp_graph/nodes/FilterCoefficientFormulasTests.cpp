#include "dsp_graph/nodes/FilterCoefficientFormulas.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using quor::FilterCoefficientFormulas;
using F = FilterCoefficientFormulas;
using Coefficients = F::Coefficients;
using JuceCoefficients = juce::dsp::IIR::ArrayCoefficients<double>;

/** JUCE's maker for a formula, normalised by its a0, with the order the formula reports. */
Coefficients fromJuce (int formula, double sr, double f, double q, double gain)
{
    std::array<double, 6> c {};

    switch (formula)
    {
        case F::LowPass:            c = JuceCoefficients::makeLowPass (sr, f); break;
        case F::LowPassWithQ:
        case F::TwoLowPassesWithQ:  c = JuceCoefficients::makeLowPass (sr, f, q); break;
        case F::HighPassWithQ:      c = JuceCoefficients::makeHighPass (sr, f, q); break;
        case F::BandPass:           c = JuceCoefficients::makeBandPass (sr, f); break;
        case F::Peak:               c = JuceCoefficients::makePeakFilter (sr, f, q, gain); break;
        case F::LowShelf:           c = JuceCoefficients::makeLowShelf (sr, f, q, gain); break;
        case F::HighShelf:          c = JuceCoefficients::makeHighShelf (sr, f, q, gain); break;
        case F::AllPass:            c = JuceCoefficients::makeAllPass (sr, f, q); break;
        default:                    break;
    }

    return { (float) (c[0] / c[3]), (float) (c[1] / c[3]), (float) (c[2] / c[3]),
             (float) (c[4] / c[3]), (float) (c[5] / c[3]), formula == F::TwoLowPassesWithQ ? 2 : 1 };
}

void expectNear (const Coefficients& actual, const Coefficients& expected, float tolerance, const std::string& what)
{
    SCOPED_TRACE (what);
    EXPECT_NEAR (actual.b0, expected.b0, tolerance);
    EXPECT_NEAR (actual.b1, expected.b1, tolerance);
    EXPECT_NEAR (actual.b2, expected.b2, tolerance);
    EXPECT_NEAR (actual.a1, expected.a1, tolerance);
    EXPECT_NEAR (actual.a2, expected.a2, tolerance);
    EXPECT_EQ (actual.order, expected.order);
}

bool isFinite (const Coefficients& c)
{
    return std::isfinite (c.b0) && std::isfinite (c.b1) && std::isfinite (c.b2)
        && std::isfinite (c.a1) && std::isfinite (c.a2);
}

TEST (FilterCoefficientFormulas, MatchJuceCoefficientMakers)
{
    struct Setting { double sr, f, q, gain; };

    for (auto s : { Setting { 44100.0, 1000.0, 0.7071, 2.0 },
                    Setting { 48000.0, 150.0, 0.5, 0.25 },
                    Setting { 96000.0, 12000.0, 4.0, 8.0 },
                    Setting { 44100.0, 20000.0, 9.999, 1.0 } })
        for (int formula = 0; formula < F::numFormulas; ++formula)
            expectNear (F::make (formula, s.sr, s.f, s.q, s.gain), fromJuce (formula, s.sr, s.f, s.q, s.gain), 2e-6f,
                        "formula " + std::to_string (formula) + " at " + std::to_string (s.f) + " Hz, "
                            + std::to_string (s.sr) + " Hz");
}

TEST (FilterCoefficientFormulas, ButterworthLowPassAt1kHzMatchesItsClosedForm)
{
    const Coefficients expected { 0.004603998475022464f, 0.009207996950044928f, 0.004603998475022464f,
                                  -1.7990964094846682f, 0.817512403384758f, 1 };

    expectNear (F::make (F::LowPass, 44100.0, 1000.0, 1.0, 1.0), expected, 1e-6f, "formula 0");
}

TEST (FilterCoefficientFormulas, PeakAtUnityGainIsFlat)
{
    for (auto f : { 20.0, 1000.0, 15000.0 })
        for (auto q : { 0.3, 1.0, 9.999 })
        {
            const auto c = F::make (F::Peak, 48000.0, f, q, 1.0);
            EXPECT_FLOAT_EQ (c.b0, 1.0f);
            EXPECT_FLOAT_EQ (c.b1, c.a1);
            EXPECT_FLOAT_EQ (c.b2, c.a2);
        }
}

TEST (FilterCoefficientFormulas, ZeroGainIsFloredAtMinus100Decibels)
{
    const auto minus100dB = std::pow (10.0, -5.0);

    for (auto formula : { F::Peak, F::LowShelf, F::HighShelf })
    {
        const auto muted = F::make (formula, 48000.0, 1000.0, 0.5, 0.0);
        EXPECT_TRUE (isFinite (muted)) << "formula " << formula;
        expectNear (muted, F::make (formula, 48000.0, 1000.0, 0.5, minus100dB), 1e-6f, "formula " + std::to_string (formula));
    }
}

TEST (FilterCoefficientFormulas, LimitsTheFrequencyBelowNyquistAndPeaksAboveTwoHertz)
{
    for (int formula = 0; formula < F::numFormulas; ++formula)
    {
        const auto above = F::make (formula, 16000.0, 20000.0, 2.0, 4.0);
        EXPECT_TRUE (isFinite (above)) << "formula " << formula;
        expectNear (above, F::make (formula, 16000.0, 0.49 * 16000.0, 2.0, 4.0), 0.0f, "formula " + std::to_string (formula));
    }

    for (auto formula : { F::Peak, F::LowShelf, F::HighShelf })
        expectNear (F::make (formula, 44100.0, 0.5, 1.0, 4.0), F::make (formula, 44100.0, 2.0, 1.0, 4.0), 0.0f,
                    "formula " + std::to_string (formula));
}

TEST (FilterCoefficientFormulas, WithoutASampleRateTheRecordPassesTheSignal)
{
    for (auto sr : { 0.0, -44100.0 })
        expectNear (F::make (F::Peak, sr, 1000.0, 1.0, 4.0), { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1 }, 0.0f, "no rate");
}

} // namespace
