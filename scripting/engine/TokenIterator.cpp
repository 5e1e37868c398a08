#include "scripting/engine/TokenIterator.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>

namespace quor
{

namespace
{
    bool isBlank (juce::juce_wchar c) noexcept
    {
        return c == ' ' || (c >= 9 && c <= 13);
    }

    // ASCII is decided here; the platform's classification is asked only beyond it.
    bool isAsciiLetter (juce::juce_wchar c) noexcept
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    }

    bool isIdentifierStart (juce::juce_wchar c) noexcept
    {
        if (c < 128)
            return c == '_' || isAsciiLetter (c);

        return juce::CharacterFunctions::isLetter (c);
    }

    bool isIdentifierBody (juce::juce_wchar c) noexcept
    {
        if (c < 128)
            return c == '_' || isAsciiLetter (c) || (c >= '0' && c <= '9');

        return juce::CharacterFunctions::isLetterOrDigit (c);
    }

    bool isDecimalDigit (juce::juce_wchar c) noexcept
    {
        return c >= '0' && c <= '9';
    }

    const char* getAddress (juce::String::CharPointerType p) noexcept
    {
        return p.getAddress();
    }

    /** The keywords of one length, as a range of the enumeration (they are listed by length). */
    struct KeywordRange
    {
        int first = 0, end = 0;
    };

    constexpr int maxKeywordLength = 9;

    /** The length of every kind's text, measured once: operators are matched at every token. */
    const auto operatorLengths = []
    {
        std::array<size_t, static_cast<size_t> (TokenKind::lastOperator) + 1> lengths {};

        for (size_t k = 0; k < lengths.size(); ++k)
            lengths[k] = std::strlen (getTokenKindText (static_cast<TokenKind> (k)));

        return lengths;
    }();

    /** The operators that start with each ASCII character, in matching order, so that a token is
        compared only with the operators it can be.
    */
    struct OperatorCandidates
    {
        std::array<TokenKind, 8> kinds {};
        size_t size = 0;
    };

    const auto operatorsByFirstCharacter = []
    {
        std::array<OperatorCandidates, 128> table {};

        for (auto k = static_cast<int> (TokenKind::firstOperator); k <= static_cast<int> (TokenKind::lastOperator); ++k)
        {
            auto& c = table[static_cast<size_t> (static_cast<juce::uint8> (getTokenKindText (static_cast<TokenKind> (k))[0]))];
            jassert (c.size < c.kinds.size());
            c.kinds[c.size++] = static_cast<TokenKind> (k);
        }

        return table;
    }();

    const auto keywordRanges = []
    {
        std::array<KeywordRange, maxKeywordLength + 1> ranges {};

        for (auto k = static_cast<int> (TokenKind::firstKeyword); k <= static_cast<int> (TokenKind::lastKeyword); ++k)
        {
            auto& r = ranges[std::strlen (getTokenKindText (static_cast<TokenKind> (k)))];

            if (r.end == 0)
                r.first = k;

            r.end = k + 1;
        }

        return ranges;
    }();

    /** Keywords are compared only with words of their own length, so a word costs at most six
        comparisons.
    */
    TokenKind findKeyword (const char* word, size_t length) noexcept
    {
        if (length > maxKeywordLength)
            return TokenKind::identifier;

        const auto range = keywordRanges[length];

        for (auto k = range.first; k < range.end; ++k)
            if (std::memcmp (getTokenKindText (static_cast<TokenKind> (k)), word, length) == 0)
                return static_cast<TokenKind> (k);

        return TokenKind::identifier;
    }

    const juce::Identifier& getNullIdentifier() noexcept
    {
        static const juce::Identifier none;
        return none;
    }

    std::uint32_t hashName (const char* text, size_t length) noexcept
    {
        std::uint32_t h = 2166136261u;

        for (size_t i = 0; i < length; ++i)
            h = (h ^ static_cast<juce::uint8> (text[i])) * 16777619u;

        return h;
    }

    constexpr size_t initialNameSlots = 256;
}

//==============================================================================
TokenIterator::TokenIterator (const juce::String& code, const juce::String& externalFile)
    : location (code, externalFile),
      p (location.position),
      currentIdentifier (&getNullIdentifier()),
      nameSlots (initialNameSlots)
{
    nextToken();
}

TokenIterator::~TokenIterator() = default;

juce::var TokenIterator::getCurrentValue() const
{
    if (lastValueIsIdentifier)
        return currentIdentifier->toString();

    return literalValue;
}

const juce::Identifier& TokenIterator::findOrAddName (const char* text, size_t length)
{
    const auto hash = hashName (text, length);
    auto mask = nameSlots.size() - 1;

    for (auto i = hash & mask;; i = (i + 1) & mask)
    {
        auto& slot = nameSlots[i];

        if (slot.name == nullptr)
            break;

        if (slot.hash == hash && slot.length == length && std::memcmp (slot.text, text, length) == 0)
            return *slot.name;
    }

    // Kept at most half full, so that a probe ends quickly at an empty slot.
    if ((pooledNames.size() + 1) * 2 > nameSlots.size())
    {
        std::vector<NameSlot> bigger (nameSlots.size() * 2);
        mask = bigger.size() - 1;

        for (const auto& slot : nameSlots)
        {
            if (slot.name == nullptr)
                continue;

            auto i = slot.hash & mask;

            while (bigger[i].name != nullptr)
                i = (i + 1) & mask;

            bigger[i] = slot;
        }

        nameSlots = std::move (bigger);
    }

    const auto& name = pooledNames.emplace_back (juce::String (juce::String::CharPointerType (text),
                                                                         juce::String::CharPointerType (text + length)));
    auto i = hash & mask;

    while (nameSlots[i].name != nullptr)
        i = (i + 1) & mask;

    nameSlots[i] = { name.getCharPointer().getAddress(), static_cast<std::uint32_t> (length), hash, &name };
    return name;
}

const juce::Identifier& TokenIterator::getPooledName (const juce::String& text)
{
    return findOrAddName (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

void TokenIterator::nextToken()
{
    skipBlanksAndComments();
    location.position = p;
    currentType = readToken();
}

void TokenIterator::expectToken (TokenKind kind)
{
    if (currentType != kind)
        location.reportError ("Found " + tokenKindName (currentType) + " when expecting " + tokenKindName (kind));

    nextToken();
}

bool TokenIterator::acceptToken (TokenKind kind)
{
    if (currentType != kind)
        return false;

    nextToken();
    return true;
}

bool TokenIterator::currentIsOneOf (TokenKind k1, TokenKind k2) const noexcept
{
    return currentType == k1 || currentType == k2;
}

bool TokenIterator::currentIsOneOf (TokenKind k1, TokenKind k2, TokenKind k3) const noexcept
{
    return currentType == k1 || currentType == k2 || currentType == k3;
}

juce::String TokenIterator::tokenKindName (TokenKind kind)
{
    const juce::String text (getTokenKindText (kind));

    if (text.startsWithChar ('$'))
        return text.substring (1);

    return "'" + text + "'";
}

//==============================================================================
void TokenIterator::skipBlanksAndComments()
{
    for (;;)
    {
        // Only the ASCII blanks count: any other character is a token or an error.
        while (isBlank (static_cast<juce::uint8> (*getAddress (p))))
            ++p;

        if (*p != '/')
            return;

        const auto next = p[1];

        if (next == '/')
        {
            // Byte by byte: a malformed UTF-8 sequence must not carry the walk past the end of
            // the text, and neither byte can occur inside a valid sequence.
            auto* s = getAddress (p);

            while (*s != '\n' && *s != 0)
                ++s;

            p = juce::String::CharPointerType (s);

            continue;
        }

        if (next != '*')
            return;

        location.position = p;

        // The search starts after the "/*", so "/*/" does not close itself; comments do not nest.
        const auto* end = std::strstr (getAddress (p) + 2, "*/");

        if (end == nullptr)
            location.reportError ("Unterminated '/*' comment");

        const juce::String::CharPointerType commentEnd (end);
        takeDocumentationText (p, commentEnd);
        p = commentEnd + 2;
    }
}

void TokenIterator::takeDocumentationText (juce::String::CharPointerType commentStart,
                                           juce::String::CharPointerType commentEnd)
{
    // The text after the first "/**" in the comment, so a plain block comment clears it.
    const auto* start = getAddress (commentStart);
    const auto* end = getAddress (commentEnd);

    for (auto* s = start; s + 3 <= end; ++s)
    {
        if (s[0] == '/' && s[1] == '*' && s[2] == '*')
        {
            lastComment = juce::String (juce::String::CharPointerType (s + 3), commentEnd).trim();
            return;
        }
    }

    lastComment = {};
}

TokenKind TokenIterator::readToken()
{
    TokenKind kind;

    if (readIdentifierOrKeyword (kind))
        return kind;

    if (isDecimalDigit (*p))
    {
        readNumber();
        return TokenKind::literal;
    }

    if (readString() || (*p == '.' && readFloatNumber()))
        return TokenKind::literal;

    if (readOperator (kind))
        return kind;

    if (p.isEmpty())
        return TokenKind::eof;

    location.reportError ("Unexpected character '" + juce::String::charToString (*p) + "' in source");
}

bool TokenIterator::readIdentifierOrKeyword (TokenKind& kind)
{
    if (! isIdentifierStart (*p))
        return false;

    auto end = p;

    while (isIdentifierBody (*++end))
    {
    }

    const auto length = static_cast<size_t> (getAddress (end) - getAddress (p));
    kind = findKeyword (getAddress (p), length);

    if (kind == TokenKind::identifier)
    {
        currentIdentifier = &findOrAddName (getAddress (p), length);
        lastValueIsIdentifier = true;
    }

    p = end;
    return true;
}

void TokenIterator::readNumber()
{
    if (! (readHexNumber() || readFloatNumber() || readOctalNumber()))
        readDecimalNumber();
}

// Integer literals wrap in 64 bits: they are accumulated unsigned, where overflow is defined.
bool TokenIterator::readHexNumber()
{
    if (*p != '0' || (p[1] != 'x' && p[1] != 'X'))
        return false;

    // Past the "0" either way: without a hexadecimal digit the later forms start at the "x",
    // where only the decimal form applies, and reads 0 digits.
    auto t = ++p;
    auto digit = juce::CharacterFunctions::getHexDigitValue (*++t);

    if (digit < 0)
        return false;

    juce::uint64 value = 0;

    while (digit >= 0)
    {
        value = value * 16 + static_cast<juce::uint64> (digit);
        digit = juce::CharacterFunctions::getHexDigitValue (*++t);
    }

    literalValue = static_cast<juce::int64> (value);
    lastValueIsIdentifier = false;
    p = t;
    return true;
}

bool TokenIterator::readFloatNumber()
{
    int numDigits = 0;
    auto t = p;

    while (isDecimalDigit (*t))
    {
        ++t;
        ++numDigits;
    }

    const bool hasPoint = *t == '.';

    if (hasPoint)
        while (isDecimalDigit (*++t))
            ++numDigits;

    if (numDigits == 0)
        return false;

    const bool hasExponent = *t == 'e' || *t == 'E';

    if (hasExponent)
    {
        ++t;

        if (*t == '+' || *t == '-')
            ++t;

        if (! isDecimalDigit (*t))
            return false;

        while (isDecimalDigit (*++t))
        {
        }
    }

    if (! (hasPoint || hasExponent))
        return false;

    // The C library's conversion: correctly rounded, and an exponent of any length saturates to
    // infinity or zero (JUCE's reader overflows an int on a long exponent). The token is plain
    // ASCII and short enough for the string's inline buffer in practice.
    const std::string text (getAddress (p), getAddress (t));
    literalValue = std::strtod (text.c_str(), nullptr);
    lastValueIsIdentifier = false;
    p = t;
    return true;
}

bool TokenIterator::readOctalNumber()
{
    if (*p != '0')
        return false;

    auto t = p;
    juce::uint64 value = 0;

    for (;;)
    {
        const auto c = *++t;

        if (c >= '0' && c <= '7')
            value = value * 8 + static_cast<juce::uint64> (c - '0');
        else if (c == '8' || c == '9')
            location.reportError ("Decimal digit in octal constant");
        else
            break;
    }

    literalValue = static_cast<juce::int64> (value);
    lastValueIsIdentifier = false;
    p = t;
    return true;
}

void TokenIterator::readDecimalNumber()
{
    juce::uint64 value = 0;

    for (; isDecimalDigit (*p); ++p)
        value = value * 10 + static_cast<juce::uint64> (*p - '0');

    literalValue = static_cast<juce::int64> (value);
    lastValueIsIdentifier = false;
}

bool TokenIterator::readString()
{
    if (*p != '"' && *p != '\'')
        return false;

    const auto r = juce::JSON::parseQuotedString (p, literalValue);
    lastValueIsIdentifier = false;

    // The reader prefixes its own line and column, which are relative to the literal; the
    // report gives the script's.
    if (r.failed())
        location.reportError (r.getErrorMessage().fromFirstOccurrenceOf ("error: ", false, false));

    return true;
}

bool TokenIterator::readOperator (TokenKind& kind)
{
    const auto* text = getAddress (p);
    const auto first = static_cast<juce::uint8> (text[0]);

    if (first >= operatorsByFirstCharacter.size())
        return false;

    const auto& candidates = operatorsByFirstCharacter[first];

    for (size_t i = 0; i < candidates.size; ++i)
    {
        const auto k = candidates.kinds[i];
        const auto length = operatorLengths[static_cast<size_t> (k)];

        if (std::strncmp (getTokenKindText (k), text, length) == 0)
        {
            kind = k;
            p += static_cast<int> (length);
            return true;
        }
    }

    return false;
}

} // namespace quor
