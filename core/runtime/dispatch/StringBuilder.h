#pragma once

#include <juce_core/juce_core.h>

namespace quor::dispatch
{

/** A text that is built by appending pieces, without a heap allocation while it is short.

    The first 63 characters (64 bytes with the terminating zero) live in the object itself; once
    64 or more bytes are needed the text moves to the heap. The text is always terminated with a
    zero. Not thread-safe: one thread builds it.

    @code
    StringBuilder b;
    b << "modules." << moduleId << "." << 3;
    @endcode
*/
class StringBuilder
{
public:
    static constexpr size_t inlineSize = 64;

    StringBuilder() noexcept;
    StringBuilder (const StringBuilder& other);
    StringBuilder& operator= (const StringBuilder& other);
    ~StringBuilder() = default;

    StringBuilder& operator<< (const char* text);
    StringBuilder& operator<< (const juce::String& text);
    StringBuilder& operator<< (int number);
    StringBuilder& operator<< (juce::int64 number);

    const char* get() const noexcept        { return data(); }
    size_t length() const noexcept          { return numChars; }
    bool isEmpty() const noexcept           { return numChars == 0; }

    juce::String toString() const           { return juce::String::fromUTF8 (data(), (int) numChars); }

private:
    const char* data() const noexcept       { return heapSize > 0 ? heapStorage.get() : inlineStorage; }
    char* data() noexcept                   { return heapSize > 0 ? heapStorage.get() : inlineStorage; }

    void append (const char* text, size_t numBytes);

    char inlineStorage[inlineSize] = {};
    juce::HeapBlock<char> heapStorage;
    size_t heapSize = 0;
    size_t numChars = 0;
};

} // namespace quor::dispatch
