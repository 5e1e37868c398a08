#pragma once

#include <cstdint>

namespace quor
{

/** The kind of a script token. Kinds compare by value; `getTokenKindText` gives each kind's text
    as written in a script, or "$identifier", "$literal" and "$eof" for the three kinds without
    one.

    The keywords are listed by length and the operators in the order the tokeniser tries them
    (longer operators before their prefixes), so both tables below are read in enumeration order.
*/
enum class TokenKind : std::uint8_t
{
    identifier, literal, eof,

    // Keywords, by length.
    if_, do_, in,
    var, for_, new_, reg,
    else_, null_, true_, case_,
    while_, break_, false_, const_, local,
    return_, typeof_, switch_, inline_, global, extern_,
    default_, include,
    continue_, function,
    undefined, namespace_, isDefined,

    // Operators, in matching order.
    semicolon, dot, comma, openParen, closeParen, openBrace, closeBrace, openBracket, closeBracket,
    colon, question, typeEquals, equals, assign, typeNotEquals, notEquals, logicalNot,
    plusEquals, plusplus, plus, minusEquals, minusminus, minus, timesEquals, times,
    divideEquals, divide, moduloEquals, modulo, xorEquals, bitwiseXor, andEquals, logicalAnd,
    bitwiseAnd, orEquals, logicalOr, bitwiseOr, leftShiftEquals, lessThanOrEqual, leftShift,
    lessThan, rightShiftUnsigned, rightShiftEquals, rightShift, greaterThanOrEqual, greaterThan,
    hash,

    firstKeyword = if_,
    lastKeyword = isDefined,
    firstOperator = semicolon,
    lastOperator = hash
};

/** The texts of the kinds, in enumeration order. A table at namespace scope, so that looking a
    text up costs one index (a table local to the function would be rebuilt on every call).
*/
inline constexpr const char* tokenKindTexts[] =
{
    "$identifier", "$literal", "$eof",

    "if", "do", "in",
    "var", "for", "new", "reg",
    "else", "null", "true", "case",
    "while", "break", "false", "const", "local",
    "return", "typeof", "switch", "inline", "global", "extern",
    "default", "include",
    "continue", "function",
    "undefined", "namespace", "isDefined",

    ";", ".", ",", "(", ")", "{", "}", "[", "]",
    ":", "?", "===", "==", "=", "!==", "!=", "!",
    "+=", "++", "+", "-=", "--", "-", "*=", "*",
    "/=", "/", "%=", "%", "^=", "^", "&=", "&&",
    "&", "|=", "||", "|", "<<=", "<=", "<<",
    "<", ">>>", ">>=", ">>", ">=", ">",
    "#"
};

static_assert (sizeof (tokenKindTexts) / sizeof (tokenKindTexts[0]) == static_cast<int> (TokenKind::lastOperator) + 1,
               "every token kind needs its text");

/** The text of a kind (see `TokenKind`). */
constexpr const char* getTokenKindText (TokenKind kind) noexcept
{
    return tokenKindTexts[static_cast<int> (kind)];
}

} // namespace quor
