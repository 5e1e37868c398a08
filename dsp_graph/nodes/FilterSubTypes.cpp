#include "dsp_graph/nodes/FilterSubTypes.h"

namespace quor
{

namespace
{
constexpr double pi = juce::MathConstants<double>::pi;
constexpr double twoPi = juce::MathConstants<double>::twoPi;

using FilterSubTypeHelpers::clearIfNotFinite;
}

//==============================================================================
const juce::Identifier& SimpleOnePoleSubType::getNodeId()          { static const juce::Identifier id ("one_pole"); return id; }
const juce::Identifier& RingmodFilterSubType::getNodeId()          { static const juce::Identifier id ("ring_mod"); return id; }
const juce::Identifier& StaticBiquadSubType::getNodeId()           { static const juce::Identifier id ("biquad"); return id; }
const juce::Identifier& PhaseAllpassSubType::getNodeId()           { static const juce::Identifier id ("allpass"); return id; }
const juce::Identifier& LadderSubType::getNodeId()                 { static const juce::Identifier id ("ladder"); return id; }
const juce::Identifier& MoogFilterSubType::getNodeId()             { static const juce::Identifier id ("moog"); return id; }
const juce::Identifier& StateVariableFilterSubType::getNodeId()    { static const juce::Identifier id ("svf"); return id; }
const juce::Identifier& LinkwitzRiley::getNodeId()                 { static const juce::Identifier id ("linkwitzriley"); return id; }
const juce::Identifier& StateVariableEqSubType::getNodeId()        { static const juce::Identifier id ("svf_eq"); return id; }

//==============================================================================
void SimpleOnePoleSubType::updateCoefficients (double sampleRate, double frequency, double, double) noexcept
{
    const auto u = std::exp (-twoPi * frequency / sampleRate);
    a0 = (float) (1.0 - u);
    b1 = (float) -u;
}

void SimpleOnePoleSubType::clear (int numChannels) noexcept
{
    std::fill (last, last + numChannels, 0.0f);
}

void SimpleOnePoleSubType::clearNonFiniteState (int numChannels) noexcept
{
    for (int c = 0; c < numChannels; ++c)
        if (! std::isfinite (last[c]))
            last[c] = 0.0f;
}

//==============================================================================
void RingmodFilterSubType::updateCoefficients (double sampleRate, double frequency, double q, double) noexcept
{
    phaseIncrement = frequency / sampleRate * twoPi;
    mix = juce::jlimit (0.0f, 1.0f, ((float) q - 0.3f) / (9.9f - 0.3f));
}

void RingmodFilterSubType::clear (int) noexcept
{
    phase = 0.0;
}

void RingmodFilterSubType::clearNonFiniteState (int) noexcept
{
    if (! std::isfinite (phase))
        phase = 0.0;
}

//==============================================================================
void StaticBiquadSubType::setType (int newType) noexcept
{
    type = newType;

    for (int c = 0; c < numSectionsInUse; ++c)
        sections[c].z1 = sections[c].z2 = 0.0f;
}

void StaticBiquadSubType::updateCoefficients (double sampleRate, double frequency, double q, double gain) noexcept
{
    using F = FilterCoefficientFormulas;
    FilterDataObject::CoefficientData c;

    switch (type)
    {
        case 0:  c = F::make (F::LowPass, sampleRate, frequency, q, gain); break;
        case 1:  c = F::make (F::HighPassWithQ, sampleRate, frequency, 1.0 / std::sqrt (2.0), gain); break;
        case 2:  c = F::make (F::LowShelf, sampleRate, frequency, q, gain); break;
        case 3:  c = F::make (F::HighShelf, sampleRate, frequency, q, gain); break;
        case 4:  c = F::make (F::Peak, sampleRate, frequency, q, gain); break;
        case 5:  c = F::make (F::LowPassWithQ, sampleRate, frequency, q, gain); break;
        default: return;
    }

    for (int i = 0; i < numSectionsInUse; ++i)
    {
        auto& s = sections[i];
        s.b0 = c.b0; s.b1 = c.b1; s.b2 = c.b2; s.a1 = c.a1; s.a2 = c.a2;
        s.active = true;
    }
}

void StaticBiquadSubType::clear (int numChannels) noexcept
{
    numSectionsInUse = numChannels;

    for (int c = 0; c < numChannels; ++c)
        sections[c].z1 = sections[c].z2 = 0.0f;
}

void StaticBiquadSubType::clearNonFiniteState (int numChannels) noexcept
{
    for (int c = 0; c < numChannels; ++c)
        if (! std::isfinite (sections[c].z1) || ! std::isfinite (sections[c].z2))
            sections[c].z1 = sections[c].z2 = 0.0f;
}

//==============================================================================
void PhaseAllpassSubType::updateCoefficients (double sampleRate, double frequency, double q, double) noexcept
{
    if (sampleRate <= 0.0 || numChannelsInUse == 0)
        return;

    for (int c = 0; c < numChannelsInUse; ++c)
    {
        auto& ch = state[c];
        ch.delay = (float) (frequency / (sampleRate * 0.5));
        ch.feedback = (float) ((q - 0.3) * 0.99 / 9.6);
        ch.frequency = (float) frequency;
        ch.stageCoefficient = (1.0f - ch.delay) / (1.0f + ch.delay);
    }
}

void PhaseAllpassSubType::clear (int numChannels) noexcept
{
    numChannelsInUse = numChannels;
}

void PhaseAllpassSubType::clearNonFiniteState (int numChannels) noexcept
{
    for (int c = 0; c < numChannels; ++c)
    {
        auto& ch = state[c];

        if (! FilterSubTypeHelpers::allFinite (ch.memory) || ! std::isfinite (ch.lastOutput))
        {
            std::fill (std::begin (ch.memory), std::end (ch.memory), 0.0f);
            ch.lastOutput = 0.0f;
        }
    }
}

//==============================================================================
void LadderSubType::updateCoefficients (double sampleRate, double frequency, double q, double) noexcept
{
    cutoff = juce::jlimit (0.0f, 0.8f, (float) (frequency * twoPi / sampleRate));
    resonance = juce::jlimit (0.3f, 4.0f, (float) (q * 0.5));
}

void LadderSubType::clear (int numChannels) noexcept
{
    for (int c = 0; c < numChannels; ++c)
        std::fill (std::begin (stages[c]), std::end (stages[c]), 0.0f);
}

void LadderSubType::clearNonFiniteState (int numChannels) noexcept
{
    for (int c = 0; c < numChannels; ++c)
        clearIfNotFinite (stages[c]);
}

//==============================================================================
void MoogFilterSubType::updateCoefficients (double sampleRate, double frequency, double q, double) noexcept
{
    cutoff = juce::jlimit (20.0, 20000.0, frequency) / (sampleRate * 0.5);
    resonance = juce::jmin (4.0, 0.5 * q);
    f1 = 1.16 * cutoff;
    const auto f1Squared = f1 * f1;
    f1Pow4 = f1Squared * f1Squared;
    oneMinusF1 = 1.0 - f1;
    feedback = resonance * (1.0 - 0.15 * f1Squared);
}

void MoogFilterSubType::clear (int numChannels) noexcept
{
    for (int c = 0; c < numChannels; ++c)
        state[c] = {};
}

void MoogFilterSubType::clearNonFiniteState (int numChannels) noexcept
{
    for (int c = 0; c < numChannels; ++c)
        if (! FilterSubTypeHelpers::allFinite (state[c].in) || ! FilterSubTypeHelpers::allFinite (state[c].out))
            state[c] = {};
}

//==============================================================================
void StateVariableFilterSubType::updateCoefficients (double sampleRate, double frequency, double q, double) noexcept
{
    if (type == 4)
    {
        const auto T = 1.0f / (float) sampleRate;
        g = std::tan (2.0f * juce::MathConstants<float>::pi * (float) frequency * T * 0.5f) * (2.0f / T) * T * 0.5f;
        R = 1.0f / (2.0f * (float) q);
        q1 = 2.0f * R + g;
        h = 1.0f / (1.0f + 2.0f * R * g + g * g);
        return;
    }

    g = (float) std::tan (pi * frequency / sampleRate);
    k = 1.0f - 0.99f * juce::jlimit (0.0f, 9.999f, 0.1f * (float) q);
    g1 = g / (g * (k + g) + 1.0f);
    d1 = 2.0f * (k + g) * g1;
    d2 = g * g1;
    d3 = 2.0f * g1;
}

void StateVariableFilterSubType::clear (int numChannels) noexcept
{
    for (int c = 0; c < numChannels; ++c)
        state[c] = {};
}

void StateVariableFilterSubType::clearNonFiniteState (int numChannels) noexcept
{
    for (int c = 0; c < numChannels; ++c)
    {
        const auto& s = state[c];

        if (! std::isfinite (s.previousInput) || ! std::isfinite (s.s1) || ! std::isfinite (s.s2))
            state[c] = {};
    }
}

//==============================================================================
void LinkwitzRiley::updateCoefficients (double sampleRate, double frequency, double, double) noexcept
{
    constexpr double sqrt2 = 1.4142135623730951;

    const auto wc = twoPi * frequency;
    const auto wc2 = wc * wc, wc3 = wc2 * wc, wc4 = wc2 * wc2;
    const auto k = wc / std::tan (pi * frequency / sampleRate);
    const auto k2 = k * k, k3 = k2 * k, k4 = k2 * k2;
    const auto t1 = sqrt2 * wc3 * k;
    const auto t2 = sqrt2 * wc * k3;
    const auto a = 4.0 * wc2 * k2 + 2.0 * t1 + k4 + 2.0 * t2 + wc4;

    b[0] = 4.0 * (wc4 + t1 - k4 - t2) / a;
    b[1] = (6.0 * wc4 - 8.0 * wc2 * k2 + 6.0 * k4) / a;
    b[2] = 4.0 * (wc4 - t1 + t2 - k4) / a;
    b[3] = (k4 - 2.0 * t1 + wc4 - 2.0 * t2 + 4.0 * wc2 * k2) / a;

    const double binomial[5] = { 1.0, 4.0, 6.0, 4.0, 1.0 };

    for (int i = 0; i < 5; ++i)
    {
        lowPassA[i] = wc4 * binomial[i] / a;
        highPassA[i] = k4 * binomial[i] * ((i % 2) == 0 ? 1.0 : -1.0) / a;
    }
}

void LinkwitzRiley::clear (int numChannels) noexcept
{
    for (int c = 0; c < numChannels; ++c)
        state[c] = {};
}

void LinkwitzRiley::clearNonFiniteState (int numChannels) noexcept
{
    for (int c = 0; c < numChannels; ++c)
    {
        const auto& s = state[c];

        if (! FilterSubTypeHelpers::allFinite (s.lowPass.x) || ! FilterSubTypeHelpers::allFinite (s.lowPass.y)
            || ! FilterSubTypeHelpers::allFinite (s.highPass.x) || ! FilterSubTypeHelpers::allFinite (s.highPass.y))
            state[c] = {};
    }
}

//==============================================================================
void StateVariableEqSubType::updateCoefficients (double sampleRate, double frequency, double q, double gain) noexcept
{
    const auto dB = gain > 0.0 ? juce::jmax (-100.0, 20.0 * std::log10 (gain)) : -100.0;
    A = std::pow (10.0, dB / 40.0);
    sqrtA = std::sqrt (A);

    auto w = std::tan (pi * frequency / sampleRate);
    auto k = 1.0 / q;

    switch (type)
    {
        case 0: target[m0] = 0.0; target[m1] = 0.0;    target[m2] = 1.0; break;
        case 1: target[m0] = 1.0; target[m1] = -k;     target[m2] = -1.0; break;
        case 2:
            w /= sqrtA;
            target[m0] = 1.0; target[m1] = k * (A - 1.0); target[m2] = A * A - 1.0;
            break;
        case 3:
            w *= sqrtA;
            target[m0] = A * A; target[m1] = k * (1.0 - A) * A; target[m2] = 1.0 - A * A;
            break;
        case 4:
            k = 1.0 / (q * A);
            target[m0] = 1.0; target[m1] = k * (A * A - 1.0); target[m2] = 0.0;
            break;
        default:
            break;
    }

    target[a1] = 1.0 / (1.0 + w * (w + k));
    target[a2] = w * target[a1];
    target[a3] = w * target[a2];
}

void StateVariableEqSubType::clear (int numChannels) noexcept
{
    for (int c = 0; c < numChannels; ++c)
        state[c] = {};
}

void StateVariableEqSubType::clearNonFiniteState (int numChannels) noexcept
{
    for (int c = 0; c < numChannels; ++c)
        if (! std::isfinite (state[c].ic1) || ! std::isfinite (state[c].ic2))
            state[c] = {};
}

} // namespace quor
