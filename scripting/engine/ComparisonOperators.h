#pragma once

#include "scripting/engine/Operators.h"

namespace quor
{

/** The comparison operators: booleans from the per-type hooks of `BinaryOperator`. Numbers
    compare as numbers, texts by code point, and "==" / "!=" compare arrays and objects as
    `juce::var` values (the same object, or arrays of equal elements). The orderings report the
    type error for an array or object on the left.
*/
#define QUOR_DECLARE_COMPARISON(ClassName, token, withObjects)                                              \
    struct QuorJavascriptEngine::RootObject::ClassName : public BinaryOperator                              \
    {                                                                                                       \
        ClassName (const SourceLocation& l, std::unique_ptr<Expression> a, std::unique_ptr<Expression> b) noexcept \
            : BinaryOperator (l, std::move (a), std::move (b), token) {}                                    \
                                                                                                            \
        juce::var resultForDoubles (double a, double b) const override;                                     \
        juce::var resultForIntegers (juce::int64 a, juce::int64 b) const override;                          \
        juce::var resultForStrings (const juce::String& a, const juce::String& b) const override;           \
        withObjects                                                                                         \
    };

#define QUOR_OBJECT_HOOK juce::var resultForObjects (const juce::var& a, const juce::var& b) const override;

QUOR_DECLARE_COMPARISON (EqualsOp, TokenKind::equals, QUOR_OBJECT_HOOK)
QUOR_DECLARE_COMPARISON (NotEqualsOp, TokenKind::notEquals, QUOR_OBJECT_HOOK)
QUOR_DECLARE_COMPARISON (LessThanOp, TokenKind::lessThan, )
QUOR_DECLARE_COMPARISON (LessThanOrEqualOp, TokenKind::lessThanOrEqual, )
QUOR_DECLARE_COMPARISON (GreaterThanOp, TokenKind::greaterThan, )
QUOR_DECLARE_COMPARISON (GreaterThanOrEqualOp, TokenKind::greaterThanOrEqual, )

#undef QUOR_OBJECT_HOOK
#undef QUOR_DECLARE_COMPARISON

/** "===": false for values of different types (undefined and void differ, so do a buffer and an
    object), true for two undefined or two void values, else "==" on the values.
*/
struct QuorJavascriptEngine::RootObject::TypeEqualsOp : public BinaryOperatorBase
{
    TypeEqualsOp (const SourceLocation& l, std::unique_ptr<Expression> a, std::unique_ptr<Expression> b) noexcept
        : BinaryOperatorBase (l, std::move (a), std::move (b), TokenKind::typeEquals) {}

    juce::var getResult (const Scope& scope) const override;

    static bool typeStrictEquals (const juce::var& a, const juce::var& b);

    /** `juce::var` equality, except that an array or object never equals a value of another kind. */
    static bool dynamicEquals (const juce::var& a, const juce::var& b);
};

/** "!==": the negation of "===". */
struct QuorJavascriptEngine::RootObject::TypeNotEqualsOp : public BinaryOperatorBase
{
    TypeNotEqualsOp (const SourceLocation& l, std::unique_ptr<Expression> a, std::unique_ptr<Expression> b) noexcept
        : BinaryOperatorBase (l, std::move (a), std::move (b), TokenKind::typeNotEquals) {}

    juce::var getResult (const Scope& scope) const override;
};

/** "&&": false without evaluating the right operand when the left one is false; else the truth
    of the right operand. Always a boolean.
*/
struct QuorJavascriptEngine::RootObject::LogicalAndOp : public BinaryOperatorBase
{
    LogicalAndOp (const SourceLocation& l, std::unique_ptr<Expression> a, std::unique_ptr<Expression> b) noexcept
        : BinaryOperatorBase (l, std::move (a), std::move (b), TokenKind::logicalAnd) {}

    juce::var getResult (const Scope& scope) const override;
};

/** "||": true without evaluating the right operand when the left one is true; else the truth of
    the right operand. Always a boolean.
*/
struct QuorJavascriptEngine::RootObject::LogicalOrOp : public BinaryOperatorBase
{
    LogicalOrOp (const SourceLocation& l, std::unique_ptr<Expression> a, std::unique_ptr<Expression> b) noexcept
        : BinaryOperatorBase (l, std::move (a), std::move (b), TokenKind::logicalOr) {}

    juce::var getResult (const Scope& scope) const override;
};

} // namespace quor
