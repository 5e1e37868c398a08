#pragma once

#include <juce_core/juce_core.h>

namespace quor
{

/** Windowing for the spectrum displays. Stateless; any thread, never allocates. */
struct FFTHelpers
{
    enum WindowType
    {
        Rectangle = 0,
        Triangle,
        Hamming,
        Hann,
        BlackmanHarris,
        Kaiser,
        FlatTop,
        numWindowTypes
    };

    /** The window's display name ("Rectangle", "Blackman Harris", ...); empty outside the list. */
    static juce::String getWindowName (int type);

    /** The index of a window name, -1 when there is none of that name. */
    static int getWindowIndex (const juce::String& name);

    /** Multiplies the samples by the window. Normalised, the window's mean is 1, so a sine's
        magnitude does not depend on the window chosen.
    */
    static void applyWindow (WindowType type, float* data, int numSamples, bool normalise = true) noexcept;

    /** The window's value at sample i of n (not normalised). */
    static double getWindowValue (WindowType type, int i, int n) noexcept;
};

} // namespace quor
