#include "dsp_graph/nodes/FilterCoefficientFormulas.h"

#include <cmath>

namespace quor
{

namespace
{
using Coefficients = FilterCoefficientFormulas::Coefficients;

constexpr double pi = juce::MathConstants<double>::pi;
constexpr double sqrt2 = 1.4142135623730951;

Coefficients normalised (double b0, double b1, double b2, double a0, double a1, double a2)
{
    const auto inverse = 1.0 / a0;
    return { (float) (b0 * inverse), (float) (b1 * inverse), (float) (b2 * inverse),
             (float) (a1 * inverse), (float) (a2 * inverse), 1 };
}

Coefficients lowPass (double sampleRate, double frequency, double inverseQ)
{
    const auto n = 1.0 / std::tan (pi * frequency / sampleRate);
    const auto nSquared = n * n;
    const auto c = 1.0 / (1.0 + inverseQ * n + nSquared);

    return normalised (c, 2.0 * c, c, 1.0, 2.0 * c * (1.0 - nSquared), c * (1.0 - inverseQ * n + nSquared));
}

/** The A and omega of the peak and shelf formulas. */
struct PeakTerms
{
    PeakTerms (double sampleRate, double frequency, double gain)
        : A (juce::jmax (FilterCoefficientFormulas::minimumA, (double) std::sqrt ((float) gain))),
          omega (2.0 * pi * juce::jmax (frequency, 2.0) / sampleRate),
          cosOmega (std::cos (omega)),
          sinOmega (std::sin (omega))
    {}

    const double A, omega, cosOmega, sinOmega;
};
} // namespace

Coefficients FilterCoefficientFormulas::make (int formula, double sampleRate, double frequency, double q, double gain) noexcept
{
    if (sampleRate <= 0.0)
        return { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1 };

    frequency = limitToNyquist (frequency, sampleRate);

    switch (formula)
    {
        case LowPassWithQ:
            return lowPass (sampleRate, frequency, 1.0 / q);

        case TwoLowPassesWithQ:
        {
            auto c = lowPass (sampleRate, frequency, 1.0 / q);
            c.order = 2;
            return c;
        }

        case HighPassWithQ:
        {
            const auto t = std::tan (pi * frequency / sampleRate);
            const auto tSquared = t * t;
            const auto c = 1.0 / (1.0 + t / q + tSquared);

            return normalised (c, -2.0 * c, c, 1.0, 2.0 * c * (tSquared - 1.0), c * (1.0 - t / q + tSquared));
        }

        case BandPass:
        {
            const auto n = 1.0 / std::tan (pi * frequency / sampleRate);
            const auto nSquared = n * n;
            const auto c = 1.0 / (1.0 + sqrt2 * n + nSquared);

            return normalised (sqrt2 * c * n, 0.0, -sqrt2 * c * n,
                               1.0, 2.0 * c * (1.0 - nSquared), c * (1.0 - sqrt2 * n + nSquared));
        }

        case Peak:
        {
            const PeakTerms p (sampleRate, frequency, gain);
            const auto alpha = p.sinOmega / (2.0 * q);

            return normalised (1.0 + alpha * p.A, -2.0 * p.cosOmega, 1.0 - alpha * p.A,
                               1.0 + alpha / p.A, -2.0 * p.cosOmega, 1.0 - alpha / p.A);
        }

        case LowShelf:
        case HighShelf:
        {
            const PeakTerms p (sampleRate, frequency, gain);
            const auto beta = p.sinOmega * std::sqrt (p.A) / q;
            const auto plus = p.A + 1.0;
            const auto minus = p.A - 1.0;
            const auto mc = minus * p.cosOmega;
            const auto pc = plus * p.cosOmega;

            if (formula == LowShelf)
                return normalised (p.A * (plus - mc + beta), 2.0 * p.A * (minus - pc), p.A * (plus - mc - beta),
                                   plus + mc + beta, -2.0 * (minus + pc), plus + mc - beta);

            return normalised (p.A * (plus + mc + beta), -2.0 * p.A * (minus + pc), p.A * (plus + mc - beta),
                               plus - mc + beta, 2.0 * (minus - pc), plus - mc - beta);
        }

        case AllPass:
        {
            const auto n = 1.0 / std::tan (pi * frequency / sampleRate);
            const auto nSquared = n * n;
            const auto c = 1.0 / (1.0 + n / q + nSquared);
            const auto b0 = c * (1.0 - n / q + nSquared);
            const auto b1 = 2.0 * c * (1.0 - nSquared);

            return normalised (b0, b1, 1.0, 1.0, b1, b0);
        }

        case LowPass:
        default:
            return lowPass (sampleRate, frequency, sqrt2);
    }
}

} // namespace quor
