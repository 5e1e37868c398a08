#pragma once

#include "scripting/engine/ApiClass.h"

namespace quor
{

/** The script engine of one script module: its root object holds what the parser and the
    interpreter share, above all the API classes that scripts reach by name.

    Owned by its script processor (which may have none before the first compilation); weak
    references to it empty when it is destroyed. Compiled and run on the scripting thread or the
    message thread, under the script lock.
*/
class QuorJavascriptEngine
{
public:
    /** The engine's root scope and data. */
    class RootObject : public juce::DynamicObject
    {
    public:
        /** Registers the built-in function "typeof". */
        RootObject();

        // The syntax tree (Statement.h, Operators.h, ComparisonOperators.h, AssignmentNodes.h,
        // AccessNodes.h), its evaluation scope (Scope.h), the passes over it
        // (OptimizationPass.h) and its parser (ExpressionTreeBuilder.h).
        struct Scope;
        struct Statement;
        struct Expression;
        struct LiteralValue;
        struct BinaryOperatorBase;
        struct BinaryOperator;
        struct AdditionOp;
        struct SubtractionOp;
        struct MultiplyOp;
        struct DivideOp;
        struct ModuloOp;
        struct BitwiseAndOp;
        struct BitwiseOrOp;
        struct BitwiseXorOp;
        struct LeftShiftOp;
        struct RightShiftOp;
        struct RightShiftUnsignedOp;
        struct EqualsOp;
        struct NotEqualsOp;
        struct LessThanOp;
        struct LessThanOrEqualOp;
        struct GreaterThanOp;
        struct GreaterThanOrEqualOp;
        struct TypeEqualsOp;
        struct TypeNotEqualsOp;
        struct LogicalAndOp;
        struct LogicalOrOp;
        struct Assignment;
        struct SelfAssignment;
        struct PostAssignment;
        struct ConditionalOp;
        struct UnqualifiedName;
        struct DotOperator;
        struct ArraySubscript;
        struct FunctionCall;
        struct LoopStatement;
        struct OptimizationPass;
        class ExpressionTreeBuilder;

        /** A script error: raised by the tokeniser, the parser and the interpreter, which ends the
            parse or the evaluation, and caught by the compile or the caller of a script function,
            which reports it.
        */
        struct Error
        {
            /** Byte offset of the error's position from the start of the program text. */
            int charIndex = 0;

            /** Both counted from 1; every character (UTF-8 sequence) advances the column, a line
                feed starts the next line.
            */
            int lineNumber = 1;
            int columnNumber = 1;

            juce::String errorMessage;

            /** The file the text came from; empty for the main script. */
            juce::String externalLocation;
        };

        /** The registered API classes and, at the same index, their object names; the parser
            finds a class by comparing names by identity.
        */
        juce::ReferenceCountedArray<ApiClass> apiClasses;
        juce::Array<juce::Identifier> apiIds;
    };

    QuorJavascriptEngine();
    ~QuorJavascriptEngine();

    /** Makes the class known to scripts under its object name; the engine shares its ownership. */
    void registerApiClass (ApiClass* apiClass);

    RootObject* getRootObject() const noexcept   { return root.get(); }

private:
    juce::ReferenceCountedObjectPtr<RootObject> root;

    JUCE_DECLARE_WEAK_REFERENCEABLE (QuorJavascriptEngine)
    JUCE_DECLARE_NON_COPYABLE (QuorJavascriptEngine)
};

} // namespace quor
