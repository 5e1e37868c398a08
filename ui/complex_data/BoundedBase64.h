#pragma once

#include <juce_core/juce_core.h>

namespace quor
{

/** Decodes JUCE's memory-block Base64 text ("<byte count>.<characters>") without trusting the
    byte count it declares.

    `juce::MemoryBlock::fromBase64Encoding` allocates whatever count the text names and quietly
    zero-fills what the text does not cover. This helper checks the count against the caller's
    limit and against the characters actually present before anything is allocated. Stateless;
    any thread but the audio thread (the result allocates).
*/
struct BoundedBase64
{
    enum class Result
    {
        ok,
        invalid,    ///< no count, a character outside the alphabet, or fewer characters than the count needs
        tooBig      ///< the declared count exceeds the limit
    };

    static Result decode (const juce::String& text, size_t maxNumBytes, juce::MemoryBlock& result);
};

} // namespace quor
