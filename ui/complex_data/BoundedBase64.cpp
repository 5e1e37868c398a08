#include "ui/complex_data/BoundedBase64.h"

namespace quor
{

namespace
{
    // JUCE's six-bit alphabet, in the order of its encoding table.
    bool isBase64Character (juce::juce_wchar c) noexcept
    {
        return c == '.' || c == '+' || (c < 128 && juce::CharacterFunctions::isLetterOrDigit (c));
    }
}

BoundedBase64::Result BoundedBase64::decode (const juce::String& text, size_t maxNumBytes, juce::MemoryBlock& result)
{
    const auto dot = text.indexOfChar ('.');

    if (dot <= 0)
        return Result::invalid;

    const auto countText = text.substring (0, dot);

    if (! countText.containsOnly ("0123456789") || countText.length() > 18)
        return Result::invalid;

    const auto numBytes = static_cast<size_t> (countText.getLargeIntValue());

    if (numBytes > maxNumBytes)
        return Result::tooBig;

    size_t numCharacters = 0;

    for (auto p = text.getCharPointer() + (dot + 1); ! p.isEmpty(); ++p)
    {
        if (! isBase64Character (*p))
            return Result::invalid;

        ++numCharacters;
    }

    if (numCharacters < (numBytes * 8 + 5) / 6)
        return Result::invalid;

    juce::MemoryBlock decoded;

    if (! decoded.fromBase64Encoding (text))
        return Result::invalid;

    result.swapWith (decoded);
    return Result::ok;
}

} // namespace quor
