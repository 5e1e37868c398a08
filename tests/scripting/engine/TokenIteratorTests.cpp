#include "scripting/engine/QuorJavascriptEngine.h"
#include "scripting/engine/TokenIterator.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using quor::TokenIterator;
using quor::TokenKind;
using Error = quor::QuorJavascriptEngine::RootObject::Error;

namespace
{
    struct Token
    {
        TokenKind kind;
        juce::var value;    // checked for identifiers and literals, type included
        int offset;
    };

    juce::String describe (const juce::var& v)
    {
        const char* type = v.isInt64() ? "int64" : v.isDouble() ? "double" : v.isString() ? "string"
                         : v.isInt() ? "int" : v.isVoid() ? "void" : "other";
        return juce::String (type) + " " + v.toString().quoted();
    }

    /** Every token of the text up to and including eof. */
    std::vector<Token> tokenise (const juce::String& text)
    {
        TokenIterator it (text, {});
        std::vector<Token> tokens;

        for (;;)
        {
            const auto offset = static_cast<int> (it.location.position.getAddress() - text.toRawUTF8());
            tokens.push_back ({ it.currentType, it.getCurrentValue(), offset });

            if (it.currentType == TokenKind::eof)
                return tokens;

            it.nextToken();
        }
    }

    /** The error that reading the whole text raises. */
    Error errorOf (const juce::String& text, const juce::String& file = "Lib.js")
    {
        try
        {
            TokenIterator it (text, file);

            while (it.currentType != TokenKind::eof)
                it.nextToken();
        }
        catch (const Error& e)
        {
            return e;
        }

        ADD_FAILURE() << "no error for " << text;
        return {};
    }

    juce::var int64 (juce::int64 v)   { return juce::var (v); }
}

TEST (TokenIterator, ReadsKindsValuesAndPositionsOfRealText)
{
    using K = TokenKind;

    const struct
    {
        const char* text;
        std::vector<Token> tokens;
    } cases[] =
    {
        // Keywords only match whole words of their own length, case-sensitively.
        { "ifx If _x1 if isDefined", { { K::identifier, "ifx", 0 }, { K::identifier, "If", 4 }, { K::identifier, "_x1", 7 },
                                       { K::if_, {}, 11 }, { K::isDefined, {}, 14 }, { K::eof, {}, 23 } } },
        { "0x1F",      { { K::literal, int64 (31), 0 }, { K::eof, {}, 4 } } },
        { "0xg",       { { K::literal, int64 (0), 0 }, { K::identifier, "xg", 1 }, { K::eof, {}, 3 } } },
        { "012 0",     { { K::literal, int64 (10), 0 }, { K::literal, int64 (0), 4 }, { K::eof, {}, 5 } } },
        { "1. 1.5 .5", { { K::literal, 1.0, 0 }, { K::literal, 1.5, 3 }, { K::literal, 0.5, 7 }, { K::eof, {}, 9 } } },
        { "1e3 1E+3 2.5e-1", { { K::literal, 1000.0, 0 }, { K::literal, 1000.0, 4 }, { K::literal, 0.25, 9 }, { K::eof, {}, 15 } } },
        { "1e",        { { K::literal, int64 (1), 0 }, { K::identifier, "e", 1 }, { K::eof, {}, 2 } } },
        { "1e+",       { { K::literal, int64 (1), 0 }, { K::identifier, "e", 1 }, { K::plus, {}, 2 }, { K::eof, {}, 3 } } },
        { "a.b",       { { K::identifier, "a", 0 }, { K::dot, {}, 1 }, { K::identifier, "b", 2 }, { K::eof, {}, 3 } } },
        { "a>>>=b",    { { K::identifier, "a", 0 }, { K::rightShiftUnsigned, {}, 1 }, { K::assign, {}, 4 },
                         { K::identifier, "b", 5 }, { K::eof, {}, 6 } } },
        { "x!==y<<=z#", { { K::identifier, "x", 0 }, { K::typeNotEquals, {}, 1 }, { K::identifier, "y", 4 },
                          { K::leftShiftEquals, {}, 5 }, { K::identifier, "z", 8 }, { K::hash, {}, 9 }, { K::eof, {}, 10 } } },
        // Escapes, the other quote unescaped, a \u escape and a string over two lines.
        { R"("a\n\t\"b\u0041" 'it"s\'' "x
y")",          { { K::literal, "a\n\t\"bA", 0 }, { K::literal, "it\"s'", 17 }, { K::literal, "x\ny", 26 }, { K::eof, {}, 31 } } },
        // Comments: a block comment, a line comment on the last line without a line feed.
        { "/* a */ b\n  c // last", { { K::identifier, "b", 8 }, { K::identifier, "c", 12 }, { K::eof, {}, 21 } } },
        { "",          { { K::eof, {}, 0 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto tokens = tokenise (c.text);

        ASSERT_EQ (tokens.size(), c.tokens.size());

        for (size_t i = 0; i < tokens.size(); ++i)
        {
            SCOPED_TRACE (i);
            const auto& expected = c.tokens[i];

            EXPECT_STREQ (quor::getTokenKindText (tokens[i].kind), quor::getTokenKindText (expected.kind));
            EXPECT_EQ (tokens[i].offset, expected.offset);

            if (expected.kind == K::identifier || expected.kind == K::literal)
            {
                EXPECT_EQ (describe (tokens[i].value), describe (expected.value));
            }
        }
    }
}

TEST (TokenIterator, WrapsOverflowingIntegerLiteralsIn64Bits)
{
    const struct
    {
        const char* text;
        juce::int64 value;
    } cases[] =
    {
        { "0x1FFFFFFFFFFFFFFFF", -1 },                                          // 65 bits
        { "99999999999999999999", static_cast<juce::int64> (7766279631452241919LL) }, // mod 2^64
        { "03777777777777777777777", -1 },                                      // 65 bits
        { "9223372036854775808", std::numeric_limits<juce::int64>::min() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const TokenIterator it (c.text, {});

        EXPECT_TRUE (it.getCurrentValue().isInt64());
        EXPECT_EQ (static_cast<juce::int64> (it.getCurrentValue()), c.value);
    }
}

TEST (TokenIterator, RaisesScriptErrorsWithMessageLineColumnAndFile)
{
    const struct
    {
        juce::String text;
        juce::String message;
        int charIndex, line, column;
    } cases[] =
    {
        { "a\n  b /* never closed",     "Unterminated '/*' comment", 6, 2, 5 },
        { "x\n  'abc",                  "Unexpected EOF in string constant", 4, 2, 3 },
        { "'\\u00zz'",                  "Syntax error in unicode escape sequence", 0, 1, 1 },
        { "a + 09",                     "Decimal digit in octal constant", 4, 1, 5 },
        { "a $",                        "Unexpected character '$' in source", 2, 1, 3 },
        // A non-breaking space is no blank; the column counts characters, the index bytes.
        { juce::String::fromUTF8 ("'\xc3\xa4' a\xc2\xa0""b"), juce::String::fromUTF8 ("Unexpected character '\xc2\xa0' in source"), 6, 1, 6 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto e = errorOf (c.text);

        EXPECT_EQ (e.errorMessage, c.message);
        EXPECT_EQ (e.charIndex, c.charIndex);
        EXPECT_EQ (e.lineNumber, c.line);
        EXPECT_EQ (e.columnNumber, c.column);
        EXPECT_EQ (e.externalLocation, "Lib.js");
    }
}

TEST (TokenIterator, ExpectTokenReportsWhatItFoundAndMovesOnWhenItMatches)
{
    TokenIterator it ("x;\ny", {});

    it.expectToken (TokenKind::identifier);
    EXPECT_FALSE (it.acceptToken (TokenKind::comma));
    EXPECT_TRUE (it.acceptToken (TokenKind::semicolon));
    EXPECT_TRUE (it.currentIsOneOf (TokenKind::literal, TokenKind::identifier));
    it.nextToken();

    try
    {
        it.expectToken (TokenKind::semicolon);
        FAIL() << "no error at the end of the text";
    }
    catch (const Error& e)
    {
        EXPECT_EQ (e.errorMessage, "Found eof when expecting ';'");
        EXPECT_EQ (e.lineNumber, 2);
        EXPECT_EQ (e.columnNumber, 2);
        EXPECT_EQ (e.externalLocation, "");
    }

    // Reading past the end keeps giving eof.
    it.nextToken();
    EXPECT_EQ (it.currentType, TokenKind::eof);
}

TEST (TokenIterator, KeepsTheLastDocumentationCommentUntilAPlainBlockComment)
{
    const struct
    {
        const char* text;
        const char* comment;    // lastComment when the first token is read
    } cases[] =
    {
        { "/**  Gain in decibels.\n */ const", "Gain in decibels." },
        { "/** doc */ /* plain */ const",      "" },
        { "/** doc */ // a line comment\n x",  "doc" },
        { "/*/ still a comment */ x",          "" },
        { "/**/ x",                            "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const TokenIterator it (c.text, {});

        EXPECT_NE (it.currentType, TokenKind::eof);
        EXPECT_EQ (it.lastComment, c.comment);
    }
}

TEST (TokenIterator, NamesTokenKindsForMessages)
{
    EXPECT_EQ (TokenIterator::tokenKindName (TokenKind::identifier), "identifier");
    EXPECT_EQ (TokenIterator::tokenKindName (TokenKind::literal), "literal");
    EXPECT_EQ (TokenIterator::tokenKindName (TokenKind::while_), "'while'");
    EXPECT_EQ (TokenIterator::tokenKindName (TokenKind::rightShiftEquals), "'>>='");
}
