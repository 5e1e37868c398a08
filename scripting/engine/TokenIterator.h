#pragma once

#include "scripting/engine/SourceLocation.h"
#include "scripting/engine/TokenKind.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace quor
{

/** Splits a script text into tokens, one at a time, for the parser: walks the UTF-8 text once
    from start to end, skips blanks and comments, and leaves the current token's kind, position
    and (for identifiers and literals) value in its fields. It also keeps the text of the most
    recent documentation comment for the declaration that follows it.

    Errors are raised through `SourceLocation::reportError`, which ends the parse. Only literal
    tokens and the first use of each name allocate. Belongs to one parse and one thread at a time.
*/
class TokenIterator
{
public:
    /** Reads the first token at once. */
    TokenIterator (const juce::String& code, const juce::String& externalFile);
    virtual ~TokenIterator();

    /** Skips blanks and comments and reads the next token. */
    void nextToken();

    /** Moves past the current token when it is of that kind; reports "Found x when expecting y"
        otherwise.
    */
    void expectToken (TokenKind kind);

    /** Moves past the current token and returns true when it is of that kind. */
    bool acceptToken (TokenKind kind);

    bool currentIsOneOf (TokenKind k1, TokenKind k2) const noexcept;
    bool currentIsOneOf (TokenKind k1, TokenKind k2, TokenKind k3) const noexcept;

    /** The text as a pooled name, pooled once per parse like the identifiers; the reference stays
        valid until the iterator is destroyed.
    */
    const juce::Identifier& getPooledName (const juce::String& text);

    /** The name error messages use: "identifier", "literal", "eof", or the text in apostrophes. */
    static juce::String tokenKindName (TokenKind kind);

    /** Text, file name and start of the current token. */
    SourceLocation location;

    TokenKind currentType = TokenKind::eof;

    /** The value of the most recent identifier (a string) or literal (a string, a 64-bit integer
        or a double); keywords and operators leave it unchanged.
    */
    juce::var getCurrentValue() const;

    /** True when the most recent identifier or literal was an identifier. */
    bool currentValueIsIdentifier() const noexcept     { return lastValueIsIdentifier; }

    /** The most recent literal's value: the same as `getCurrentValue()` while the current token is
        a literal.
    */
    const juce::var& getLiteralValue() const noexcept  { return literalValue; }

    /** The most recent identifier as a pooled name (the same text as `getCurrentValue()` after an
        identifier). The reference stays valid until the iterator is destroyed.
    */
    const juce::Identifier& getCurrentIdentifier() const noexcept   { return *currentIdentifier; }

    /** The trimmed text of the most recent block comment when it is a documentation comment
        (opened by a slash and two stars), empty after a plain block comment; line comments leave
        it unchanged.
    */
    juce::String lastComment;

protected:
    void skipBlanksAndComments();
    TokenKind readToken();

private:
    bool readIdentifierOrKeyword (TokenKind& kind);
    void readNumber();
    bool readHexNumber();
    bool readFloatNumber();
    bool readOctalNumber();
    void readDecimalNumber();
    bool readString();
    bool readOperator (TokenKind& kind);
    void takeDocumentationText (juce::String::CharPointerType commentStart, juce::String::CharPointerType commentEnd);

    const juce::Identifier& findOrAddName (const char* text, size_t length);

    juce::String::CharPointerType p;

    juce::var literalValue;
    const juce::Identifier* currentIdentifier;
    bool lastValueIsIdentifier = false;

    /** A name met in this parse, keyed by the pooled name's own text. */
    struct NameSlot
    {
        const char* text = nullptr;
        std::uint32_t length = 0, hash = 0;
        const juce::Identifier* name = nullptr;
    };

    /** The names met so far, in an open-addressed table hashed on their text: each name is
        pooled once per parse instead of at every use, which would lock the global pool and compare
        texts, and a repeated name is found without building a string. The pooled names live in a
        deque so that references to them stay valid while the table grows.
    */
    std::vector<NameSlot> nameSlots;
    std::deque<juce::Identifier> pooledNames;
};

} // namespace quor
