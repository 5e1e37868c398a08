#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace quor::dispatch
{

/** The identity of every dispatch object: a text with its length, the kind of text and a hash.

    Two ids match when neither is empty and either one is the wildcard or their hashes are equal;
    the texts are never compared, which keeps matching to one comparison. The hash is
    h = 31 * h + c over the bytes of the text, each taken as a signed 8-bit value, starting from 0
    and wrapping at 32 bits. The wildcard's hash is 42 and its text is "*", read from its own kind
    field.

    The text is not copied: an id made from a string literal refers to the literal, an id made
    from a JUCE identifier keeps that identifier (whose pooled text it refers to). A plain value;
    ids may be copied and read on any thread.
*/
class HashedId
{
public:
    enum class Kind : uint32_t
    {
        empty = 0,          ///< matches nothing
        identifier = 1,
        literal = 2,
        wildcard = 42       ///< matches every id that is not empty
    };

    /** An empty id. */
    HashedId() noexcept = default;

    HashedId (const juce::Identifier& id);

    /** An id for a string literal, or any text that outlives the id. */
    HashedId (const char* literalText) noexcept;

    HashedId (const HashedId& other) noexcept;
    HashedId& operator= (const HashedId& other) noexcept;

    static HashedId wildcard() noexcept;

    bool matches (const HashedId& other) const noexcept;

    Kind getKind() const noexcept           { return kind; }
    bool isEmpty() const noexcept           { return kind == Kind::empty; }
    bool isWildcard() const noexcept        { return kind == Kind::wildcard; }

    int32_t getHash() const noexcept        { return hash; }
    uint64_t getLength() const noexcept     { return length; }
    const char* getText() const noexcept    { return text; }

    juce::String toString() const           { return juce::String::fromUTF8 (text, (int) length); }

    static int32_t computeHash (const char* textToHash, uint64_t numBytes) noexcept;

private:
    void pointWildcardTextAtKind() noexcept;

    const char* text = "";
    uint64_t length = 0;
    Kind kind = Kind::empty;
    int32_t hash = 0;

    juce::Identifier identifier;
};

} // namespace quor::dispatch
