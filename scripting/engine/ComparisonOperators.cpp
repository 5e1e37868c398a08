#include "scripting/engine/ComparisonOperators.h"

#include "ui/complex_data/VariantBuffer.h"

namespace quor
{

using RootObject = QuorJavascriptEngine::RootObject;
using juce::var;
using juce::int64;

namespace
{
    enum class ValueKind { integer, int64, floatingPoint, boolean, text, array, object, buffer, undefined, voidValue, method, binary };

    ValueKind getKind (const var& v)
    {
        if (v.isInt())          return ValueKind::integer;
        if (v.isInt64())        return ValueKind::int64;
        if (v.isDouble())       return ValueKind::floatingPoint;
        if (v.isBool())         return ValueKind::boolean;
        if (v.isString())       return ValueKind::text;
        if (v.isArray())        return ValueKind::array;
        if (v.isUndefined())    return ValueKind::undefined;
        if (v.isVoid())         return ValueKind::voidValue;
        if (v.isMethod())       return ValueKind::method;
        if (v.isBinaryData())   return ValueKind::binary;

        return juce::VariantBuffer::isBuffer (v) ? ValueKind::buffer : ValueKind::object;
    }

    bool isContainer (const var& v) noexcept
    {
        return v.isArray() || v.isObject();
    }
}

//==============================================================================
var RootObject::EqualsOp::resultForDoubles (double a, double b) const                                { return a == b; }
var RootObject::EqualsOp::resultForIntegers (int64 a, int64 b) const                                 { return a == b; }
var RootObject::EqualsOp::resultForStrings (const juce::String& a, const juce::String& b) const       { return a == b; }
var RootObject::EqualsOp::resultForObjects (const var& a, const var& b) const                        { return TypeEqualsOp::dynamicEquals (a, b); }

var RootObject::NotEqualsOp::resultForDoubles (double a, double b) const                             { return a != b; }
var RootObject::NotEqualsOp::resultForIntegers (int64 a, int64 b) const                              { return a != b; }
var RootObject::NotEqualsOp::resultForStrings (const juce::String& a, const juce::String& b) const    { return a != b; }
var RootObject::NotEqualsOp::resultForObjects (const var& a, const var& b) const                     { return ! TypeEqualsOp::dynamicEquals (a, b); }

var RootObject::LessThanOp::resultForDoubles (double a, double b) const                              { return a < b; }
var RootObject::LessThanOp::resultForIntegers (int64 a, int64 b) const                               { return a < b; }
var RootObject::LessThanOp::resultForStrings (const juce::String& a, const juce::String& b) const     { return a.compare (b) < 0; }

var RootObject::LessThanOrEqualOp::resultForDoubles (double a, double b) const                       { return a <= b; }
var RootObject::LessThanOrEqualOp::resultForIntegers (int64 a, int64 b) const                        { return a <= b; }
var RootObject::LessThanOrEqualOp::resultForStrings (const juce::String& a, const juce::String& b) const { return a.compare (b) <= 0; }

var RootObject::GreaterThanOp::resultForDoubles (double a, double b) const                           { return a > b; }
var RootObject::GreaterThanOp::resultForIntegers (int64 a, int64 b) const                            { return a > b; }
var RootObject::GreaterThanOp::resultForStrings (const juce::String& a, const juce::String& b) const  { return a.compare (b) > 0; }

var RootObject::GreaterThanOrEqualOp::resultForDoubles (double a, double b) const                    { return a >= b; }
var RootObject::GreaterThanOrEqualOp::resultForIntegers (int64 a, int64 b) const                     { return a >= b; }
var RootObject::GreaterThanOrEqualOp::resultForStrings (const juce::String& a, const juce::String& b) const { return a.compare (b) >= 0; }

//==============================================================================
bool RootObject::TypeEqualsOp::dynamicEquals (const var& a, const var& b)
{
    // juce::var would take an object as the number 0 when compared from a number's side.
    if (isContainer (a) != isContainer (b))
        return false;

    return a.equals (b);
}

bool RootObject::TypeEqualsOp::typeStrictEquals (const var& a, const var& b)
{
    const auto kind = getKind (a);

    if (kind != getKind (b))
        return false;

    if (kind == ValueKind::undefined || kind == ValueKind::voidValue)
        return true;

    return dynamicEquals (a, b);
}

var RootObject::TypeEqualsOp::getResult (const Scope& scope) const
{
    const auto a = left->getResult (scope);
    const auto b = right->getResult (scope);
    return typeStrictEquals (a, b);
}

var RootObject::TypeNotEqualsOp::getResult (const Scope& scope) const
{
    const auto a = left->getResult (scope);
    const auto b = right->getResult (scope);
    return ! TypeEqualsOp::typeStrictEquals (a, b);
}

//==============================================================================
var RootObject::LogicalAndOp::getResult (const Scope& scope) const
{
    return isTrue (left->getResult (scope)) && isTrue (right->getResult (scope));
}

var RootObject::LogicalOrOp::getResult (const Scope& scope) const
{
    return isTrue (left->getResult (scope)) || isTrue (right->getResult (scope));
}

} // namespace quor
