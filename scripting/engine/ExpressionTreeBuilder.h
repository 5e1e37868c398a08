#pragma once

#include "scripting/engine/TokenIterator.h"
#include "scripting/engine/Statement.h"

namespace quor
{

/** The recursive-descent parser of script expressions: a token iterator that builds syntax trees
    by the precedence levels of the language, loosest first: assignment and conditional, logical
    and bitwise, comparison, additive then shift, product, unary, factor with its suffixes.

    Two quirks are part of the language: the right operand of a shift is a whole expression, so
    `1 << 2 == 4` is `1 << (2 == 4)` and shifts group from the right; and an expression that
    starts with the name Console and is no assignment is dropped.

    One builder parses one text on one thread. Every operation returns a new node the caller
    owns and leaves the current token on the first token after the expression. Errors raise the
    engine's script error, also when expressions nest deeper than `maxNestingDepth` (the
    recursion would otherwise run out of stack).
*/
class QuorJavascriptEngine::RootObject::ExpressionTreeBuilder : public TokenIterator
{
public:
    using ExpPtr = std::unique_ptr<Expression>;

    ExpressionTreeBuilder (const juce::String& code, const juce::String& externalFile);
    ~ExpressionTreeBuilder() override;

    ExpPtr parseAssignmentLevel();
    ExpPtr parseComparisonLevel();
    ExpPtr parseShiftLevel();
    ExpPtr parseProductLevel();
    ExpPtr parseUnaryLevel();
    ExpPtr parsePrefixIncrement();
    ExpPtr parsePrefixDecrement();

    /** A literal, a bracketed expression, an object, array or function literal, isDefined, or
        a name resolved in `ns` (or the current namespace when null), followed by its suffixes
        where the language has them.
    */
    ExpPtr parseFactorLevel (JavascriptNamespace* ns = nullptr);

    /** `Class.member` of a registered API class: its constant, or a call of its method with the
        argument count checked now. The current token is the class name.
    */
    ExpPtr parseApiMemberAccess();

    /** Reads a function after "function": its optional name (returned through `name`), capture
        list, parameters and body; returns the new function value.
    */
    juce::var parseFunctionLiteral (juce::Identifier& name);

    /** The capture list, parameters and body of a function, into `f`. */
    void parseParameterListAndBody (FunctionObject& f);

    /** The operand of isDefined, after the keyword. */
    ExpPtr parseIsDefined();

    /** Statements up to "}" or the end of the text, which it leaves as the current token. */
    std::unique_ptr<BlockStatement> parseBlock();

    /** One statement, chosen by its first token. */
    std::unique_ptr<Statement> parseStatement();

    /** Matches ";" unless the text ends here. */
    ExpPtr matchEndOfStatement (ExpPtr e);

    /** The whole script as the compile parses it: a block up to the end of the text. A stray "}"
        at the top level ends the parse; the statements before it are kept and a warning with
        the brace's position goes to the root data's warning handler.
    */
    std::unique_ptr<BlockStatement> parseScript();

    /** The text of an included file: quotes are removed and "{DEVICE}" becomes "Desktop"; a
        reference starting with "~" or "/" is a file, anything else a project script. With
        `checkIncluded`, a file or script that the root has already included gives the empty
        text. A missing file reports an error.
    */
    juce::String readIncludedFileText (const juce::String& reference, juce::String& resolvedReference, bool checkIncluded);

    /** The ".", "(", "[" and postfix "++" / "--" suffixes after `e`. */
    ExpPtr parseSuffixLevel (ExpPtr e);

    /** Consumes the current identifier and returns its name, which the iterator keeps alive;
        reports when there is none.
    */
    const juce::Identifier& parseIdentifierName();

    /** A for-in iteration name; the "in" form of an expression adds one without a loop. */
    struct IteratorName
    {
        LoopStatement* loop = nullptr;
        juce::Identifier name;
    };

    juce::Array<IteratorName> iteratorNames;

    /** The root data the names resolve against; null resolves every name as a plain name and
        reads no statement that needs the root.
    */
    QuorSpecialData* specialData = nullptr;
    JavascriptNamespace* currentNamespace = nullptr;
    juce::Identifier currentlyParsedCallback;
    FunctionObject* currentFunctionObject = nullptr;

    /** The inline function whose body is parsed, and the one around a function literal's body. */
    void* currentInlineFunction = nullptr;
    void* enclosingInlineFunction = nullptr;

    /** Points the builder at the engine's root data, with the root as the current namespace. */
    void setupRootObject (QuorSpecialData& data);

    /** Includes nested deeper than this report "Includes nested too deeply". */
    static constexpr int maxIncludeDepth = 16;

    /** Nesting deeper than this reports "Expression nested too deeply". A level is a bracketed
        or unary operand, or one more link of an operator or suffix chain (which builds a tree as
        deep as it is long). Each level costs a few stack frames while parsing and one while
        running or destroying the tree; this bound keeps the deepest tree well inside a thread's
        stack, also in sanitiser builds.
    */
    static constexpr int maxNestingDepth = 256;

private:
    /** Counts the levels a parse function adds to the tree (a nested expression, or one more
        operator of a left-grouping chain) and takes them off again when the function returns.
    */
    struct NestingGuard
    {
        NestingGuard (ExpressionTreeBuilder& b, int levels);
        ~NestingGuard()     { builder.depth -= added; }

        void deeper();

        ExpressionTreeBuilder& builder;
        int added = 0;
    };

    ExpPtr parseLogicalLevel();
    ExpPtr parseCompoundAssignment (ExpPtr left);
    ExpPtr parsePrefixChange (bool increment);
    ExpPtr parseNamedFactor (JavascriptNamespace* ns);
    ExpPtr parseObjectLiteral();
    ExpPtr parseArrayLiteral();
    std::unique_ptr<Statement> parseScopedStatement();
    std::unique_ptr<Statement> parseInclude();
    std::unique_ptr<Statement> parseStatementLevelFunction();
    juce::String getSourceName() const;

    int depth = 0;
    int includeDepth = 0;
};

} // namespace quor
