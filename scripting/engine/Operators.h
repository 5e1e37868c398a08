#pragma once

#include "scripting/engine/Statement.h"
#include "scripting/engine/TokenKind.h"

namespace quor
{

/** A node with two operands and the operator token that built it (the plain operator also for a
    compound assignment, so "+" for "+="). The base of the arithmetic, comparison, strict-equality
    and logical nodes. Constant when both operands are; either operand can be replaced.
*/
struct QuorJavascriptEngine::RootObject::BinaryOperatorBase : public Expression
{
    BinaryOperatorBase (const SourceLocation& l, std::unique_ptr<Expression> a, std::unique_ptr<Expression> b, TokenKind op) noexcept;

    bool isConstant() const override;
    Statement* getChildStatement (int index) override;
    bool replaceChildStatement (std::unique_ptr<Statement>& replacement, Statement* child) override;

    std::unique_ptr<Expression> left, right;
    TokenKind operatorToken;
};

/** An operator that evaluates both operands, left first, and hands them to the hook for their
    types: two numbers go to `resultForDoubles` when either is a double, else to
    `resultForIntegers` (undefined, void and false count 0, true 1); an array or object on the left,
    or a number on the left and a buffer on the right, go to `resultForObjects`; anything else goes
    to `resultForStrings` as texts.

    Evaluating numbers never allocates; buffer arithmetic works in place.
*/
struct QuorJavascriptEngine::RootObject::BinaryOperator : public BinaryOperatorBase
{
    using BinaryOperatorBase::BinaryOperatorBase;

    juce::var getResult (const Scope& scope) const override;

    virtual juce::var resultForUndefined() const;
    virtual juce::var resultForDoubles (double a, double b) const;
    virtual juce::var resultForIntegers (juce::int64 a, juce::int64 b) const = 0;
    virtual juce::var resultForObjects (const juce::var& a, const juce::var& b) const;
    virtual juce::var resultForStrings (const juce::String& a, const juce::String& b) const;

    /** Reports "<operator> is not allowed on the <typeName> type" at the node. */
    juce::var reportTypeError (const juce::String& typeName) const;

    /** Integers, 64-bit integers, doubles, booleans, undefined and void. */
    static bool isNumeric (const juce::var& v) noexcept;

private:
    juce::var resultForValues (const juce::var& a, const juce::var& b) const;
};

//==============================================================================
/** "+": sums, concatenated texts, and in-place addition to a buffer. */
struct QuorJavascriptEngine::RootObject::AdditionOp : public BinaryOperator
{
    AdditionOp (const SourceLocation& l, std::unique_ptr<Expression> a, std::unique_ptr<Expression> b) noexcept
        : BinaryOperator (l, std::move (a), std::move (b), TokenKind::plus) {}

    juce::var resultForDoubles (double a, double b) const override;
    juce::var resultForIntegers (juce::int64 a, juce::int64 b) const override;
    juce::var resultForObjects (const juce::var& a, const juce::var& b) const override;
    juce::var resultForStrings (const juce::String& a, const juce::String& b) const override;
};

/** "-": differences and in-place subtraction from a buffer. */
struct QuorJavascriptEngine::RootObject::SubtractionOp : public BinaryOperator
{
    SubtractionOp (const SourceLocation& l, std::unique_ptr<Expression> a, std::unique_ptr<Expression> b) noexcept
        : BinaryOperator (l, std::move (a), std::move (b), TokenKind::minus) {}

    juce::var resultForDoubles (double a, double b) const override;
    juce::var resultForIntegers (juce::int64 a, juce::int64 b) const override;
    juce::var resultForObjects (const juce::var& a, const juce::var& b) const override;
};

/** "*": products and in-place scaling of a buffer. */
struct QuorJavascriptEngine::RootObject::MultiplyOp : public BinaryOperator
{
    MultiplyOp (const SourceLocation& l, std::unique_ptr<Expression> a, std::unique_ptr<Expression> b) noexcept
        : BinaryOperator (l, std::move (a), std::move (b), TokenKind::times) {}

    juce::var resultForDoubles (double a, double b) const override;
    juce::var resultForIntegers (juce::int64 a, juce::int64 b) const override;
    juce::var resultForObjects (const juce::var& a, const juce::var& b) const override;
};

/** "/": always a double; +infinity for a divisor of 0. */
struct QuorJavascriptEngine::RootObject::DivideOp : public BinaryOperator
{
    DivideOp (const SourceLocation& l, std::unique_ptr<Expression> a, std::unique_ptr<Expression> b) noexcept
        : BinaryOperator (l, std::move (a), std::move (b), TokenKind::divide) {}

    juce::var resultForDoubles (double a, double b) const override;
    juce::var resultForIntegers (juce::int64 a, juce::int64 b) const override;
};

/** "%": the remainder with the sign of the dividend; doubles are first rounded to 32-bit integers
    (ties to even). +infinity for a divisor of 0.
*/
struct QuorJavascriptEngine::RootObject::ModuloOp : public BinaryOperator
{
    ModuloOp (const SourceLocation& l, std::unique_ptr<Expression> a, std::unique_ptr<Expression> b) noexcept
        : BinaryOperator (l, std::move (a), std::move (b), TokenKind::modulo) {}

    juce::var resultForDoubles (double a, double b) const override;
    juce::var resultForIntegers (juce::int64 a, juce::int64 b) const override;
};

struct QuorJavascriptEngine::RootObject::BitwiseAndOp : public BinaryOperator
{
    BitwiseAndOp (const SourceLocation& l, std::unique_ptr<Expression> a, std::unique_ptr<Expression> b) noexcept
        : BinaryOperator (l, std::move (a), std::move (b), TokenKind::bitwiseAnd) {}

    juce::var resultForIntegers (juce::int64 a, juce::int64 b) const override;
};

struct QuorJavascriptEngine::RootObject::BitwiseOrOp : public BinaryOperator
{
    BitwiseOrOp (const SourceLocation& l, std::unique_ptr<Expression> a, std::unique_ptr<Expression> b) noexcept
        : BinaryOperator (l, std::move (a), std::move (b), TokenKind::bitwiseOr) {}

    juce::var resultForIntegers (juce::int64 a, juce::int64 b) const override;
};

struct QuorJavascriptEngine::RootObject::BitwiseXorOp : public BinaryOperator
{
    BitwiseXorOp (const SourceLocation& l, std::unique_ptr<Expression> a, std::unique_ptr<Expression> b) noexcept
        : BinaryOperator (l, std::move (a), std::move (b), TokenKind::bitwiseXor) {}

    juce::var resultForIntegers (juce::int64 a, juce::int64 b) const override;
};

/** "<<": the low 32 bits shifted left (count modulo 32). On a buffer: `buffer << number` fills it
    with the sanitised number, `buffer << other` copies the other's first samples in, sanitised.
*/
struct QuorJavascriptEngine::RootObject::LeftShiftOp : public BinaryOperator
{
    LeftShiftOp (const SourceLocation& l, std::unique_ptr<Expression> a, std::unique_ptr<Expression> b) noexcept
        : BinaryOperator (l, std::move (a), std::move (b), TokenKind::leftShift) {}

    juce::var resultForIntegers (juce::int64 a, juce::int64 b) const override;
    juce::var resultForObjects (const juce::var& a, const juce::var& b) const override;
};

/** ">>": the low 32 bits shifted right, sign-extending. On buffers: `number >> buffer` fills it
    with the number as it is, `buffer >> other` copies all samples into the other, sanitised.
*/
struct QuorJavascriptEngine::RootObject::RightShiftOp : public BinaryOperator
{
    RightShiftOp (const SourceLocation& l, std::unique_ptr<Expression> a, std::unique_ptr<Expression> b) noexcept
        : BinaryOperator (l, std::move (a), std::move (b), TokenKind::rightShift) {}

    juce::var resultForIntegers (juce::int64 a, juce::int64 b) const override;
    juce::var resultForObjects (const juce::var& a, const juce::var& b) const override;
};

/** ">>>": the low 32 bits as unsigned, shifted right with zeros. */
struct QuorJavascriptEngine::RootObject::RightShiftUnsignedOp : public BinaryOperator
{
    RightShiftUnsignedOp (const SourceLocation& l, std::unique_ptr<Expression> a, std::unique_ptr<Expression> b) noexcept
        : BinaryOperator (l, std::move (a), std::move (b), TokenKind::rightShiftUnsigned) {}

    juce::var resultForIntegers (juce::int64 a, juce::int64 b) const override;
};

} // namespace quor
