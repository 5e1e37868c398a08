#include "dsp_graph/nodes/FFTHelpers.h"

#include <cmath>

namespace quor
{

namespace
{
    const char* const windowNames[] = { "Rectangle", "Triangle", "Hamming", "Hann", "Blackman Harris", "Kaiser", "FlatTop" };

    // The Kaiser window's shape parameter; 4 trades main-lobe width against side lobes evenly.
    constexpr double kaiserBeta = 4.0;

    double besselI0 (double x) noexcept
    {
        auto sum = 1.0, term = 1.0;

        for (int k = 1; k < 32; ++k)
        {
            term *= (x / (2.0 * k)) * (x / (2.0 * k));
            sum += term;
        }

        return sum;
    }
}

juce::String FFTHelpers::getWindowName (int type)
{
    return juce::isPositiveAndBelow (type, (int) numWindowTypes) ? juce::String (windowNames[type]) : juce::String();
}

int FFTHelpers::getWindowIndex (const juce::String& name)
{
    for (int i = 0; i < numWindowTypes; ++i)
        if (name == windowNames[i])
            return i;

    return -1;
}

double FFTHelpers::getWindowValue (WindowType type, int i, int n) noexcept
{
    if (n < 2)
        return 1.0;

    const auto x = juce::MathConstants<double>::twoPi * i / (n - 1);

    switch (type)
    {
        case Triangle:
        {
            const auto half = 0.5 * (n - 1);
            return 1.0 - std::abs ((i - half) / half);
        }
        case Hamming:           return 0.54 - 0.46 * std::cos (x);
        case Hann:              return 0.5 - 0.5 * std::cos (x);
        case BlackmanHarris:    return 0.35875 - 0.48829 * std::cos (x) + 0.14128 * std::cos (2.0 * x) - 0.01168 * std::cos (3.0 * x);
        case Kaiser:
        {
            const auto r = 2.0 * i / (n - 1) - 1.0;
            return besselI0 (kaiserBeta * std::sqrt (juce::jmax (0.0, 1.0 - r * r))) / besselI0 (kaiserBeta);
        }
        case FlatTop:
            return 0.2810638602 - 0.5208971735 * std::cos (x) + 0.1980389663 * std::cos (2.0 * x);
        case Rectangle:
        case numWindowTypes:
        default:
            return 1.0;
    }
}

void FFTHelpers::applyWindow (WindowType type, float* data, int numSamples, bool normalise) noexcept
{
    if (numSamples < 1)
        return;

    auto gain = 1.0;

    if (normalise)
    {
        auto sum = 0.0;

        for (int i = 0; i < numSamples; ++i)
            sum += getWindowValue (type, i, numSamples);

        gain = sum > 0.0 ? numSamples / sum : 1.0;
    }

    for (int i = 0; i < numSamples; ++i)
        data[i] = static_cast<float> (data[i] * getWindowValue (type, i, numSamples) * gain);
}

} // namespace quor
