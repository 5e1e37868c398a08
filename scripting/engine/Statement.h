#pragma once

#include "scripting/engine/QuorJavascriptEngine.h"
#include "scripting/engine/SourceLocation.h"

#include <memory>

namespace quor
{

/** The base of every syntax-tree node. The parser builds a tree of them for each script, the
    interpreter runs it through `perform`, and optimisation passes walk and rewrite it through
    `getChildStatement` and `replaceChildStatement`.

    Every node is owned by its parent (the root of a tree by its function, callback or block).
    Nodes are built on the thread that parses and run on whichever thread runs the script; after
    the passes have run, a tree never changes, so running it needs no lock.
*/
struct QuorJavascriptEngine::RootObject::Statement
{
    enum class PerformResult
    {
        normal = 0,
        returnHit,
        breakHit,
        continueHit
    };

    explicit Statement (const SourceLocation& l) noexcept : location (l) {}
    virtual ~Statement();

    /** Runs the statement; a returned value goes into `returnedValue`. Does nothing here. */
    virtual PerformResult perform (const Scope& scope, juce::var* returnedValue) const;

    /** True when the subtree always yields the same value. */
    virtual bool isConstant() const;

    /** The child at index 0, 1, ...; null past the last. */
    virtual Statement* getChildStatement (int index);

    /** Moves the node held by `replacement` into the place of `child` and leaves the child in
        `replacement` for the caller to dispose of. False, changing nothing, when `child` is no
        replaceable child or the replacement does not fit its place.
    */
    virtual bool replaceChildStatement (std::unique_ptr<Statement>& replacement, Statement* child);

    SourceLocation location;

    JUCE_DECLARE_NON_COPYABLE (Statement)
};

/** The base of the nodes that yield a value. A plain `Expression` yields undefined; the parser
    uses one for "undefined" and for the expressions it drops.
*/
struct QuorJavascriptEngine::RootObject::Expression : public Statement
{
    using Statement::Statement;

    /** Evaluates the expression and discards its value. */
    PerformResult perform (const Scope& scope, juce::var* returnedValue) const override;

    virtual juce::var getResult (const Scope& scope) const;

    /** The stored value the node yields, for nodes whose evaluation is only a lookup without
        side effects (names, literals); null for every other node, which must be evaluated with
        `getResult`. Lets operators read their operands without copying them; the pointer is
        valid until the next change of the scope's variables.
    */
    virtual const juce::var* getStoredResult (const Scope& scope) const;

    /** Reports "Cannot assign to this expression!" unless the node is an assignable place. */
    virtual void assign (const Scope& scope, const juce::var& newValue) const;

    /** The name of the variable the node stands for; empty for other nodes. */
    virtual juce::Identifier getVariableName() const;

    /** Swaps `slot` for the replacement when `slot` holds `child` and the replacement is an
        expression; the helper behind the nodes' `replaceChildStatement`.
    */
    /** The truth of a value for conditions and the logical operators: a text is true when it is
        not empty, every other value converts as a `juce::var` does.
    */
    static bool isTrue (const juce::var& v) noexcept;

    static bool replaceIfHeld (std::unique_ptr<Expression>& slot, std::unique_ptr<Statement>& replacement, Statement* child);
};

/** A literal value: the same value on every evaluation. */
struct QuorJavascriptEngine::RootObject::LiteralValue : public Expression
{
    LiteralValue (const SourceLocation& l, const juce::var& v) : Expression (l), value (v) {}

    juce::var getResult (const Scope&) const override   { return value; }
    const juce::var* getStoredResult (const Scope&) const override  { return &value; }
    bool isConstant() const override                    { return true; }

    juce::var value;
};

} // namespace quor
