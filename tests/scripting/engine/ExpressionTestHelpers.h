#pragma once

#include "scripting/engine/AccessNodes.h"
#include "scripting/engine/AssignmentNodes.h"
#include "scripting/engine/ComparisonOperators.h"
#include "scripting/engine/ExpressionTreeBuilder.h"
#include "scripting/engine/Scope.h"
#include "ui/complex_data/VariantBuffer.h"

#include <gtest/gtest.h>

namespace quor::test
{

using RootObject = QuorJavascriptEngine::RootObject;

/** An engine and one evaluation scope whose variables the test sets: expression text goes
    through the real parser and is evaluated in that scope.
*/
struct ExpressionFixture
{
    ExpressionFixture() : scope (nullptr, engine.getRootObject(), variables) {}

    /** The whole text as one expression; the parse must end at the end of the text. */
    static std::unique_ptr<RootObject::Expression> parse (const juce::String& text)
    {
        RootObject::ExpressionTreeBuilder builder (text, {});
        auto e = builder.parseAssignmentLevel();
        builder.expectToken (TokenKind::eof);
        return e;
    }

    juce::var evaluate (const juce::String& text)
    {
        return parse (text)->getResult (scope);
    }

    /** "type value" of the result, or "error: message" for a script error or a thrown text. */
    juce::String run (const juce::String& text)
    {
        try
        {
            return describe (evaluate (text));
        }
        catch (const RootObject::Error& e)
        {
            return "error: " + e.errorMessage;
        }
        catch (const juce::String& message)
        {
            return "error: " + message;
        }
    }

    static juce::String describe (const juce::var& v)
    {
        if (v.isUndefined())            return "undefined";
        if (v.isVoid())                 return "void";
        if (v.isBool())                 return v ? "bool true" : "bool false";
        if (v.isInt() || v.isInt64())   return "int " + v.toString();
        if (v.isDouble())               return "double " + juce::String (static_cast<double> (v));
        if (v.isString())               return "string " + v.toString();
        if (v.isArray())                return "array";
        if (juce::VariantBuffer::isBuffer (v)) return "buffer";
        return "object";
    }

    juce::VariantBuffer* addBuffer (const juce::Identifier& name, int size, float value)
    {
        auto* b = new juce::VariantBuffer (size);
        variables->setProperty (name, juce::var (b));

        if (size > 0)
            juce::FloatVectorOperations::fill (b->getBuffer().getWritePointer (0), value, size);

        return b;
    }

    static bool allSamplesEqual (juce::VariantBuffer& b, float value)
    {
        for (int i = 0; i < b.getSize(); ++i)
            if (b.getBuffer().getSample (0, i) != value)
                return false;

        return true;
    }

    QuorJavascriptEngine engine;
    juce::DynamicObject::Ptr variables { new juce::DynamicObject() };
    RootObject::Scope scope;
};

/** A text and the expected result of a fixture's `run`. */
struct TextCase
{
    const char* text;
    const char* expected;
};

/** Runs each text through the fixture (an expression or a script fixture) and compares. */
template <class Fixture>
void expectCases (Fixture& f, std::initializer_list<TextCase> cases)
{
    for (const auto& c : cases)
        EXPECT_EQ (f.run (c.text), juce::String (c.expected)) << c.text;
}

} // namespace quor::test
