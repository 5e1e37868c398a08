#include "modules/modulators/TableValueTexts.h"

#include <cmath>

namespace quor
{

namespace
{
    // std::nearbyint in the default rounding mode rounds halves to even.
    int roundHalfToEven (float v)   { return (int) std::nearbyint (v); }
}

juce::String TableValueTexts::getMidiValueText (float x)
{
    return juce::String (roundHalfToEven (x * 127.0f));
}

juce::String TableValueTexts::getPitchWheelValueText (float x)
{
    return juce::String (roundHalfToEven (x * 16384.0f - 8192.0f));
}

juce::String TableValueTexts::getNoteNameText (float x)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    const auto n = roundHalfToEven (x * 127.0f);

    if (! juce::isPositiveAndNotGreaterThan (n, 127))
        return {};

    return juce::String (names[n % 12]) + juce::String (n / 12 - 2);
}

} // namespace quor
