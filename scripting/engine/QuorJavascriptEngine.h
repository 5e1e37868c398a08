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

        // The root data and what it holds (JavascriptNamespace.h), function values and blocks
        // (FunctionObject.h), the name, literal and API nodes (ReferenceNodes.h) and the scoped
        // statements (ScopedStatements.h).
        struct JavascriptNamespace;
        struct QuorSpecialData;
        struct Callback;
        struct IncludedFileRecord;
        struct FunctionObject;
        struct BlockStatement;
        struct ObjectDeclaration;
        struct ArrayDeclaration;
        struct AnonymousFunctionWithCapture;
        struct IsDefinedTest;
        struct ConstReference;
        struct RegisterName;
        struct GlobalReference;
        struct CallbackParameterReference;
        struct CallbackLocalReference;
        struct ApiConstant;
        struct ApiCall;
        struct ScopedBlockStatement;
        struct ScopedSetter;
        struct ScopedSuspender;
        struct ScopedBypasser;
        struct ScopedLocker;
        struct ScopedTracer;
        struct ScopedProfiler;
        struct ScopedCounter;
        struct ScopedDumper;
        struct ScopedNoop;
        struct ScopedPrinter;
        struct ScopedBefore;
        struct ScopedAfter;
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

        ~RootObject() override;

        /** The root namespace with the registered API classes, the callbacks, the globals and the
            included files; the parser reads and fills it.
        */
        QuorSpecialData& getSpecialData() noexcept     { return *specialData; }

    private:
        juce::ReferenceCountedObjectPtr<QuorSpecialData> specialData;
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
