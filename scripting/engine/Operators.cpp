#include "scripting/engine/Operators.h"

#include "scripting/engine/TokenIterator.h"
#include "core/runtime/FloatSanitizers.h"
#include "ui/complex_data/VariantBuffer.h"

#include <cmath>
#include <limits>

namespace quor
{

using RootObject = QuorJavascriptEngine::RootObject;
using juce::var;
using juce::int64;
using juce::uint32;
using juce::uint64;
using juce::VariantBuffer;

namespace
{
    const var positiveInfinity (std::numeric_limits<double>::infinity());

    /** The number as a float with zeros, subnormals, infinities and NaNs made 0. */
    float toSanitisedFloat (const var& number) noexcept
    {
        auto f = static_cast<float> (static_cast<double> (number));
        FloatSanitizers::sanitizeSingle (f);
        return f;
    }

    /** The nearest 32-bit integer, ties to even; saturated at the type's limits, NaN counting 0. */
    int64 roundToInt32 (double d) noexcept
    {
        if (std::isnan (d))
            return 0;

        const auto r = std::nearbyint (d);
        return static_cast<int64> (juce::jlimit (-2147483648.0, 2147483647.0, r));
    }

    int shiftCount (int64 b) noexcept
    {
        return static_cast<int> (static_cast<uint64> (b) & 31u);
    }

    uint32 low32Bits (int64 a) noexcept
    {
        return static_cast<uint32> (static_cast<uint64> (a));
    }

    int toInt32 (uint32 bits) noexcept
    {
        return static_cast<int> (static_cast<int64> (bits) - (bits >= 0x80000000u ? (int64 (1) << 32) : 0));
    }

    enum class BufferOperation { add, subtract, multiply };

    /** `buffer (+|-|*) b` in place: per sample with another buffer of the same size, or with a
        sanitised number. The buffer's clear mark is reset, except by the scaling, which does
        nothing on a buffer marked clear. The sizes are checked before anything is written.
    */
    var applyToBuffer (const RootObject::BinaryOperator& op, VariantBuffer& buffer, const var& a, const var& b, BufferOperation operation)
    {
        const auto n = buffer.getSize();
        auto& samples = buffer.getBuffer();

        if (auto* other = VariantBuffer::getBuffer (b))
        {
            if (other->getSize() != n)
                op.location.reportError ("Buffer size mismatch: " + juce::String (n) + " vs. " + juce::String (other->getSize()));

            if (n == 0)
                return a;

            auto* d = samples.getWritePointer (0);
            const auto* s = other->getBuffer().getReadPointer (0);

            switch (operation)
            {
                case BufferOperation::add:        juce::FloatVectorOperations::add (d, s, n); break;
                case BufferOperation::subtract:   juce::FloatVectorOperations::subtract (d, s, n); break;
                case BufferOperation::multiply:   juce::FloatVectorOperations::multiply (d, s, n); break;
            }

            return a;
        }

        const auto value = toSanitisedFloat (b);

        switch (operation)
        {
            case BufferOperation::add:
                if (n > 0)
                    juce::FloatVectorOperations::add (samples.getWritePointer (0), value, n);
                break;

            case BufferOperation::subtract:
                if (n > 0)
                    juce::FloatVectorOperations::add (samples.getWritePointer (0), -value, n);
                break;

            case BufferOperation::multiply:
                // Scales every channel; a factor of 1 and a buffer marked clear are left alone.
                samples.applyGain (value);
                break;
        }

        return a;
    }

    /** A DSP module on the left of "<<" or ">>" processes a buffer or an array in place. No DSP
        module objects exist in this library, so nothing happens yet.
    */
    void processWithDspModule (const var& /*module*/, const var& /*data*/) noexcept
    {
    }
}

//==============================================================================
RootObject::BinaryOperatorBase::BinaryOperatorBase (const SourceLocation& l, std::unique_ptr<Expression> a,
                                                    std::unique_ptr<Expression> b, TokenKind op) noexcept
    : Expression (l),
      left (std::move (a)),
      right (std::move (b)),
      operatorToken (op)
{
}

bool RootObject::BinaryOperatorBase::isConstant() const
{
    return left->isConstant() && right->isConstant();
}

RootObject::Statement* RootObject::BinaryOperatorBase::getChildStatement (int index)
{
    switch (index)
    {
        case 0:     return left.get();
        case 1:     return right.get();
        default:    return nullptr;
    }
}

bool RootObject::BinaryOperatorBase::replaceChildStatement (std::unique_ptr<Statement>& replacement, Statement* child)
{
    return replaceIfHeld (left, replacement, child) || replaceIfHeld (right, replacement, child);
}

//==============================================================================
bool RootObject::BinaryOperator::isNumeric (const var& v) noexcept
{
    return v.isInt() || v.isInt64() || v.isDouble() || v.isBool() || v.isUndefined() || v.isVoid();
}

var RootObject::BinaryOperator::getResult (const Scope& scope) const
{
    // Reading a name or a literal has no side effects, so when both operands are such reads
    // neither stored value can change before the hook has used it: no copy is needed. Otherwise
    // the left value is copied before the right operand runs, which might reassign it.
    if (const auto* storedA = left->getStoredResult (scope))
    {
        if (const auto* storedB = right->getStoredResult (scope))
            return resultForValues (*storedA, *storedB);

        const auto a = *storedA;
        return resultForValues (a, right->getResult (scope));
    }

    const auto a = left->getResult (scope);
    return resultForValues (a, right->getResult (scope));
}

var RootObject::BinaryOperator::resultForValues (const var& a, const var& b) const
{
    // An array or object is never numeric, so testing for one first sends it to the same hook as
    // before without the numeric tests that buffer code does not need.
    if (a.isObject() || a.isArray())
        return resultForObjects (a, b);

    if (isNumeric (a))
    {
        if (isNumeric (b))
        {
            if (a.isDouble() || b.isDouble())
                return resultForDoubles (static_cast<double> (a), static_cast<double> (b));

            return resultForIntegers (static_cast<int64> (a), static_cast<int64> (b));
        }

        if (VariantBuffer::isBuffer (b))
            return resultForObjects (a, b);
    }

    return resultForStrings (a.toString(), b.toString());
}

var RootObject::BinaryOperator::resultForUndefined() const                      { return var::undefined(); }
var RootObject::BinaryOperator::resultForDoubles (double, double) const         { return reportTypeError ("Double"); }
var RootObject::BinaryOperator::resultForStrings (const juce::String&, const juce::String&) const { return reportTypeError ("String"); }

var RootObject::BinaryOperator::resultForObjects (const var& a, const var&) const
{
    return reportTypeError (a.isArray() ? "Array" : "Object");
}

var RootObject::BinaryOperator::reportTypeError (const juce::String& typeName) const
{
    location.reportError (TokenIterator::tokenKindName (operatorToken) + " is not allowed on the " + typeName + " type");
}

//==============================================================================
// Integer arithmetic wraps: it is done on the unsigned type, whose overflow is defined.
var RootObject::AdditionOp::resultForDoubles (double a, double b) const         { return a + b; }
var RootObject::AdditionOp::resultForIntegers (int64 a, int64 b) const          { return static_cast<int64> (static_cast<uint64> (a) + static_cast<uint64> (b)); }
var RootObject::AdditionOp::resultForStrings (const juce::String& a, const juce::String& b) const { return a + b; }

var RootObject::AdditionOp::resultForObjects (const var& a, const var& b) const
{
    if (auto* buffer = VariantBuffer::getBuffer (a))
        return applyToBuffer (*this, *buffer, a, b, BufferOperation::add);

    return BinaryOperator::resultForObjects (a, b);
}

var RootObject::SubtractionOp::resultForDoubles (double a, double b) const      { return a - b; }
var RootObject::SubtractionOp::resultForIntegers (int64 a, int64 b) const       { return static_cast<int64> (static_cast<uint64> (a) - static_cast<uint64> (b)); }

var RootObject::SubtractionOp::resultForObjects (const var& a, const var& b) const
{
    if (auto* buffer = VariantBuffer::getBuffer (a))
        return applyToBuffer (*this, *buffer, a, b, BufferOperation::subtract);

    return BinaryOperator::resultForObjects (a, b);
}

var RootObject::MultiplyOp::resultForDoubles (double a, double b) const         { return a * b; }
var RootObject::MultiplyOp::resultForIntegers (int64 a, int64 b) const          { return static_cast<int64> (static_cast<uint64> (a) * static_cast<uint64> (b)); }

var RootObject::MultiplyOp::resultForObjects (const var& a, const var& b) const
{
    if (auto* buffer = VariantBuffer::getBuffer (a))
        return applyToBuffer (*this, *buffer, a, b, BufferOperation::multiply);

    return BinaryOperator::resultForObjects (a, b);
}

var RootObject::DivideOp::resultForDoubles (double a, double b) const
{
    return b != 0.0 ? var (a / b) : positiveInfinity;
}

var RootObject::DivideOp::resultForIntegers (int64 a, int64 b) const
{
    return b != 0 ? var (static_cast<double> (a) / static_cast<double> (b)) : positiveInfinity;
}

var RootObject::ModuloOp::resultForDoubles (double a, double b) const
{
    return resultForIntegers (roundToInt32 (a), roundToInt32 (b));
}

var RootObject::ModuloOp::resultForIntegers (int64 a, int64 b) const
{
    if (b == 0)
        return positiveInfinity;

    // The machine division overflows for the smallest integer by -1; every remainder by -1 is 0.
    if (b == -1)
        return int64 (0);

    return a % b;
}

var RootObject::BitwiseAndOp::resultForIntegers (int64 a, int64 b) const        { return a & b; }
var RootObject::BitwiseOrOp::resultForIntegers (int64 a, int64 b) const         { return a | b; }
var RootObject::BitwiseXorOp::resultForIntegers (int64 a, int64 b) const        { return a ^ b; }

//==============================================================================
var RootObject::LeftShiftOp::resultForIntegers (int64 a, int64 b) const
{
    return toInt32 (low32Bits (a) << shiftCount (b));
}

var RootObject::RightShiftOp::resultForIntegers (int64 a, int64 b) const
{
    // Sign-extending without shifting a negative value: the complement of a negative value is
    // non-negative, and complementing back fills the vacated bits with ones.
    const auto value = toInt32 (low32Bits (a));
    const auto n = shiftCount (b);
    return value >= 0 ? (value >> n) : ~((~value) >> n);
}

var RootObject::RightShiftUnsignedOp::resultForIntegers (int64 a, int64 b) const
{
    return toInt32 (low32Bits (a) >> shiftCount (b));
}

var RootObject::LeftShiftOp::resultForObjects (const var& a, const var& b) const
{
    if (auto* buffer = VariantBuffer::getBuffer (a))
    {
        if (isNumeric (b))
        {
            buffer->fillSanitised (toSanitisedFloat (b));
        }
        else if (auto* source = VariantBuffer::getBuffer (b))
        {
            const auto* data = source->getSize() > 0 ? source->getBuffer().getReadPointer (0) : nullptr;
            buffer->copyFrom (data, source->getSize());
        }

        return a;
    }

    processWithDspModule (a, b);
    return a;
}

var RootObject::RightShiftOp::resultForObjects (const var& a, const var& b) const
{
    auto* destination = VariantBuffer::getBuffer (b);

    if (isNumeric (a))
    {
        // The number is written as it is: scripts use this form to fill with exact values.
        if (destination != nullptr)
            destination->fill (static_cast<float> (static_cast<double> (a)));

        return a;
    }

    if (auto* source = VariantBuffer::getBuffer (a))
    {
        if (destination != nullptr)
            source->copyTo (*destination);

        return a;
    }

    if (a.isObject())
        processWithDspModule (a, b);

    return a;
}

} // namespace quor
