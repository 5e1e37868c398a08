#pragma once

#include <juce_core/juce_core.h>

#include <cstring>

namespace quor
{

/** Keeps subnormal numbers, infinities and NaNs out of signal and parameter paths, where they
    would poison later arithmetic or stall the processor: each becomes +0, and so do zeros of
    either sign. Every other value passes bit for bit unchanged.

    Stateless and header-only so that parameter setters and sample loops inline it. Safe on any
    thread, the audio thread included: it works on the bit pattern with one mask and two
    comparisons and no branch, so a sample loop using it vectorises; it never allocates, locks or
    throws.
*/
struct FloatSanitizers
{
    static void sanitizeSingle (float& value) noexcept
    {
        juce::uint32 bits;
        std::memcpy (&bits, &value, sizeof (bits));

        const auto exponent = bits & 0x7F800000u;

        // All ones when the exponent field is neither all zeros (zero, subnormal) nor all ones
        // (infinity, NaN).
        const auto keepMask = 0u - static_cast<juce::uint32> ((exponent != 0) & (exponent != 0x7F800000u));

        bits &= keepMask;
        std::memcpy (&value, &bits, sizeof (bits));
    }

    static void sanitizeBlock (float* values, int numValues) noexcept
    {
        for (int i = 0; i < numValues; ++i)
            sanitizeSingle (values[i]);
    }

    /** The built-in self-check. One instance per process registers it with JUCE's list of unit
        tests at start-up; it runs on whichever thread runs a juce::UnitTestRunner.
    */
    class Test : public juce::UnitTest
    {
    public:
        Test();
        void runTest() override;

        /** The registered instance, made by the first call; every unit that includes the shared
            globals refers to it, so the self-check is listed once however many units there are.
        */
        static Test& getInstance();
    };
};

} // namespace quor
