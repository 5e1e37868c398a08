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

    /** A literal, a bracketed expression or a name, followed by its suffixes. */
    ExpPtr parseFactorLevel();

    /** The ".", "(", "[" and postfix "++" / "--" suffixes after `e`. */
    ExpPtr parseSuffixLevel (ExpPtr e);

    /** Consumes the current identifier and returns its name; reports when there is none. */
    juce::Identifier parseIdentifierName();

    /** A for-in iteration name; the "in" form of an expression adds one without a loop. */
    struct IteratorName
    {
        LoopStatement* loop = nullptr;
        juce::Identifier name;
    };

    juce::Array<IteratorName> iteratorNames;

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

    int depth = 0;
};

} // namespace quor
