#include "core/runtime/FloatSanitizers.h"

namespace quor
{

namespace
{
    float floatFromBits (juce::uint32 bits) noexcept
    {
        float f;
        std::memcpy (&f, &bits, sizeof (f));
        return f;
    }

    struct SanitizerCase
    {
        const char* name;
        const char* singleName;
        float input;
        float expected;
    };

    const SanitizerCase sanitizerCases[] =
    {
        { "Infinity",          "Single Infinity",          floatFromBits (0x7F800000u), 0.0f },
        { "Denormal",          "Single Denormal",          floatFromBits (0x00066666u), 0.0f },
        { "Negative Denormal", "Single Negative Denormal", floatFromBits (0x80092492u), 0.0f },
        { "NaN",               "Single NaN",               floatFromBits (0x7FC00000u), 0.0f },
        { "Normal Number",     "Single Normal Number",     24.0f,                       24.0f },
        { "Small Number",      "Single Small Number",      floatFromBits (0x3BAA64C3u), floatFromBits (0x3BAA64C3u) }
    };
}

FloatSanitizers::Test::Test()
    : juce::UnitTest ("Testing float sanitizer", "")
{
}

void FloatSanitizers::Test::runTest()
{
    beginTest ("Testing array method");

    for (const auto& c : sanitizerCases)
    {
        float data[1] = { c.input };
        sanitizeBlock (data, 1);
        expectEquals (data[0], c.expected, c.name);
    }

    beginTest ("Testing single method");

    for (const auto& c : sanitizerCases)
    {
        auto value = c.input;
        sanitizeSingle (value);
        expectEquals (value, c.expected, c.singleName);
    }
}

FloatSanitizers::Test& FloatSanitizers::Test::getInstance()
{
    // Constructing the test registers it with JUCE's list of all unit tests.
    static Test test;
    return test;
}

// Registered at load even in a program none of whose units includes the shared globals.
[[maybe_unused]] static const FloatSanitizers::Test& registeredTest = FloatSanitizers::Test::getInstance();

} // namespace quor
