#include "core/runtime/dispatch/HashedId.h"

#include <cstring>

#if JUCE_BIG_ENDIAN
 #error "the wildcard reads its text from the first byte of its kind field"
#endif

namespace quor::dispatch
{

HashedId::HashedId (const juce::Identifier& id)
    : kind (Kind::identifier), identifier (id)
{
    text = identifier.getCharPointer().getAddress();
    length = std::strlen (text);
    hash = computeHash (text, length);
}

HashedId::HashedId (const char* literalText) noexcept
    : kind (Kind::literal)
{
    text = literalText != nullptr ? literalText : "";
    length = std::strlen (text);
    hash = computeHash (text, length);
}

HashedId::HashedId (const HashedId& other) noexcept
    : text (other.text), length (other.length), kind (other.kind), hash (other.hash), identifier (other.identifier)
{
    if (isWildcard())
        pointWildcardTextAtKind();
}

HashedId& HashedId::operator= (const HashedId& other) noexcept
{
    text = other.text;
    length = other.length;
    kind = other.kind;
    hash = other.hash;
    identifier = other.identifier;

    if (isWildcard())
        pointWildcardTextAtKind();

    return *this;
}

HashedId HashedId::wildcard() noexcept
{
    HashedId id;
    id.kind = Kind::wildcard;
    id.hash = (int32_t) Kind::wildcard;
    id.length = 1;
    id.pointWildcardTextAtKind();
    return id;
}

void HashedId::pointWildcardTextAtKind() noexcept
{
    // 42 is the character '*', so the kind field's first byte is the wildcard's text.
    text = reinterpret_cast<const char*> (&kind);
}

bool HashedId::matches (const HashedId& other) const noexcept
{
    if (isEmpty() || other.isEmpty())
        return false;

    return isWildcard() || other.isWildcard() || hash == other.hash;
}

int32_t HashedId::computeHash (const char* textToHash, uint64_t numBytes) noexcept
{
    uint32_t h = 0;

    for (uint64_t i = 0; i < numBytes; ++i)
        h = 31u * h + (uint32_t) (int32_t) (int8_t) textToHash[i];

    return (int32_t) h;
}

} // namespace quor::dispatch
