#include "core/runtime/FloatSanitizers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
using quor::FloatSanitizers;

float floatFromBits (juce::uint32 bits)
{
    float f;
    std::memcpy (&f, &bits, sizeof (f));
    return f;
}

juce::uint32 bitsOf (float f)
{
    juce::uint32 bits;
    std::memcpy (&bits, &f, sizeof (bits));
    return bits;
}

struct BitCase
{
    const char* name;
    juce::uint32 input;
    juce::uint32 expected;
};

const BitCase bitCases[] = {
    { "Infinity",                 0x7F800000, 0 },
    { "Denormal",                 0x00066666, 0 },
    { "Negative Denormal",        0x80092492, 0 },
    { "NaN",                      0x7FC00000, 0 },
    { "Normal Number",            0x41C00000, 0x41C00000 }, // 24
    { "Small Number",             0x3BAA64C3, 0x3BAA64C3 }, // 0.0052
    { "negative infinity",        0xFF800000, 0 },
    { "signalling NaN",           0x7F800001, 0 },
    { "negative signalling NaN",  0xFFA00000, 0 },
    { "negative quiet NaN",       0xFFC00000, 0 },
    { "negative zero",            0x80000000, 0 },
    { "positive zero",            0x00000000, 0 },
    { "largest subnormal",        0x007FFFFF, 0 },
    { "smallest normal",          0x00800000, 0x00800000 },
    { "largest finite",           0x7F7FFFFF, 0x7F7FFFFF },
    { "negative smallest normal", 0x80800000, 0x80800000 },
    { "negative largest finite",  0xFF7FFFFF, 0xFF7FFFFF },
    { "minus 24",                 0xC1C00000, 0xC1C00000 },
};

/** Collects results without printing them; the test inspects them instead. */
struct SilentRunner : juce::UnitTestRunner
{
    void logMessage (const juce::String&) override {}
};

TEST (FloatSanitizers, SelfCheckIsRegisteredAndPassesInJuceRunner)
{
    juce::UnitTest* selfCheck = nullptr;

    for (auto* test : juce::UnitTest::getAllTests())
        if (test->getName() == "Testing float sanitizer")
            selfCheck = test;

    ASSERT_NE (dynamic_cast<FloatSanitizers::Test*> (selfCheck), nullptr);
    EXPECT_TRUE (selfCheck->getCategory().isEmpty());

    SilentRunner runner;
    runner.setAssertOnFailure (false);
    runner.runTests ({ selfCheck });

    ASSERT_EQ (runner.getNumResults(), 2);

    const char* groups[] = { "Testing array method", "Testing single method" };

    for (int i = 0; i < 2; ++i)
    {
        const auto* result = runner.getResult (i);
        EXPECT_EQ (result->subcategoryName, groups[i]);
        EXPECT_EQ (result->passes, 6);
        EXPECT_EQ (result->failures, 0) << result->messages.joinIntoString ("\n");
    }
}

TEST (FloatSanitizers, ReplacesZerosSubnormalsInfinitiesAndNaNsWithPositiveZero)
{
    for (const auto& c : bitCases)
    {
        auto single = floatFromBits (c.input);
        FloatSanitizers::sanitizeSingle (single);
        EXPECT_EQ (bitsOf (single), c.expected) << c.name;

        auto inBlock = floatFromBits (c.input);
        FloatSanitizers::sanitizeBlock (&inBlock, 1);
        EXPECT_EQ (bitsOf (inBlock), c.expected) << c.name;
    }
}

TEST (FloatSanitizers, BlockTreatsEveryValueAndNothingBeyondTheCount)
{
    constexpr int numCases = (int) std::size (bitCases);
    constexpr int numValues = 7 * numCases + 3; // long enough for vector loops and an odd tail

    std::vector<float> values;

    for (int i = 0; i < numValues + 2; ++i)
        values.push_back (floatFromBits (bitCases[i % numCases].input));

    values[numValues] = floatFromBits (0x7F800000);
    values[numValues + 1] = floatFromBits (0x00066666);

    FloatSanitizers::sanitizeBlock (values.data(), numValues);

    for (int i = 0; i < numValues; ++i)
        EXPECT_EQ (bitsOf (values[(size_t) i]), bitCases[i % numCases].expected) << i << ": " << bitCases[i % numCases].name;

    EXPECT_EQ (bitsOf (values[numValues]), 0x7F800000u);
    EXPECT_EQ (bitsOf (values[numValues + 1]), 0x00066666u);

    auto untouched = floatFromBits (0x7FC00000);
    FloatSanitizers::sanitizeBlock (&untouched, 0);
    EXPECT_EQ (bitsOf (untouched), 0x7FC00000u);
}

} // namespace
