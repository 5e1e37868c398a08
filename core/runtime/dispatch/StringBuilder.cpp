#include "core/runtime/dispatch/StringBuilder.h"

#include <cstring>

namespace quor::dispatch
{

StringBuilder::StringBuilder() noexcept = default;

StringBuilder::StringBuilder (const StringBuilder& other)
{
    append (other.data(), other.numChars);
}

StringBuilder& StringBuilder::operator= (const StringBuilder& other)
{
    if (this != &other)
    {
        numChars = 0;
        data()[0] = 0;
        append (other.data(), other.numChars);
    }

    return *this;
}

StringBuilder& StringBuilder::operator<< (const char* text)
{
    if (text != nullptr)
        append (text, std::strlen (text));

    return *this;
}

StringBuilder& StringBuilder::operator<< (const juce::String& text)
{
    append (text.toRawUTF8(), text.getNumBytesAsUTF8());
    return *this;
}

StringBuilder& StringBuilder::operator<< (int number)
{
    return *this << (juce::int64) number;
}

StringBuilder& StringBuilder::operator<< (juce::int64 number)
{
    char digits[24];
    auto* end = digits + sizeof (digits);
    auto* start = end;

    // Works on the magnitude as an unsigned value, so the most negative number has one too.
    auto magnitude = number < 0 ? (juce::uint64) 0 - (juce::uint64) number : (juce::uint64) number;

    do
    {
        *--start = (char) ('0' + (int) (magnitude % 10));
        magnitude /= 10;
    }
    while (magnitude > 0);

    if (number < 0)
        *--start = '-';

    append (start, (size_t) (end - start));
    return *this;
}

void StringBuilder::append (const char* text, size_t numBytes)
{
    const auto numBytesNeeded = numChars + numBytes + 1;

    // Kept until the end: the text may be a part of this builder's own storage.
    juce::HeapBlock<char> previousStorage;

    if (numBytesNeeded >= inlineSize && numBytesNeeded > heapSize)
    {
        const auto newSize = juce::jmax (numBytesNeeded, heapSize * 2, inlineSize * 2);
        juce::HeapBlock<char> newStorage (newSize);
        std::memcpy (newStorage.get(), data(), numChars);
        previousStorage.swapWith (heapStorage);
        heapStorage.swapWith (newStorage);
        heapSize = newSize;
    }

    auto* d = data();
    std::memcpy (d + numChars, text, numBytes);
    numChars += numBytes;
    d[numChars] = 0;
}

} // namespace quor::dispatch
