#pragma once

#include "ui/complex_data/FilterDataObject.h"

namespace quor
{

/** The nine biquad formulas that the static biquad filters with and that every filter of the
    engine reports its response through (see `MultiChannelFilter::calculateCoefficients`).

    The results have the layout of JUCE's IIR coefficients: b0, b1, b2, a1, a2 divided by a0.
    Pure functions: any thread; nothing allocates.
*/
struct FilterCoefficientFormulas
{
    using Coefficients = FilterDataObject::CoefficientData;

    enum Formula
    {
        LowPass = 0,            // Butterworth low pass
        LowPassWithQ,
        HighPassWithQ,
        BandPass,
        Peak,
        LowShelf,
        HighShelf,
        AllPass,
        TwoLowPassesWithQ,      // LowPassWithQ twice in series: order 2
        numFormulas
    };

    /** Above this part of the sample rate tan(pi f / sr) runs towards its pole and turns
        negative past Nyquist, so every coefficient computation limits the frequency to it.
        At 44.1 kHz and above it lies beyond the 20 kHz that the setters allow.
    */
    static constexpr double maxFrequencyRatio = 0.49;

    /** The gain factor under the square root of the peak and shelf formulas never drops below
        -100 dB (A = 10^-2.5): at 0 the peak divides by infinity.
    */
    static constexpr double minimumA = 0.0031622776601683794;

    static double limitToNyquist (double frequency, double sampleRate) noexcept
    {
        return juce::jmin (frequency, maxFrequencyRatio * sampleRate);
    }

    /** The record of `formula` (an unknown one gives `LowPass`) for a frequency in Hz, a Q and
        a linear gain factor. A sample rate of 0 or less has no response to compute: the record
        then passes the signal unchanged.
    */
    static Coefficients make (int formula, double sampleRate, double frequency, double q, double gain) noexcept;
};

} // namespace quor
