#pragma once

#include "scripting/engine/Operators.h"

namespace quor
{

/** `target = value`: evaluates the value, assigns it and yields it. Only the value can be
    replaced by a pass; the target is a place, not a value.
*/
struct QuorJavascriptEngine::RootObject::Assignment : public Expression
{
    Assignment (const SourceLocation& l, std::unique_ptr<Expression> targetToUse, std::unique_ptr<Expression> valueToUse) noexcept;

    juce::var getResult (const Scope& scope) const override;
    Statement* getChildStatement (int index) override;
    bool replaceChildStatement (std::unique_ptr<Statement>& replacement, Statement* child) override;

    std::unique_ptr<Expression> target, value;
};

/** A compound assignment ("+=" and the like) and a prefix increment or decrement: evaluates the
    operation, whose left operand is the target, assigns the result to the target and yields it.
    The target is therefore evaluated once to read and once more to assign.

    The operation owns the target; the node reads it through the operation, so a pass that
    replaces the operation's left operand cannot leave the node pointing at a destroyed target.
*/
struct QuorJavascriptEngine::RootObject::SelfAssignment : public Expression
{
    SelfAssignment (const SourceLocation& l, std::unique_ptr<BinaryOperator> operationToUse) noexcept;

    juce::var getResult (const Scope& scope) const override;
    Statement* getChildStatement (int index) override;

    /** The same node as the operation's left operand. */
    Expression& getTarget() const noexcept      { return *operation->left; }

    std::unique_ptr<BinaryOperator> operation;
};

/** A postfix "++" or "--": assigns the changed value and yields the value from before. */
struct QuorJavascriptEngine::RootObject::PostAssignment : public SelfAssignment
{
    using SelfAssignment::SelfAssignment;

    juce::var getResult (const Scope& scope) const override;
};

/** `condition ? whenTrue : whenFalse`, also as the target of an assignment. */
struct QuorJavascriptEngine::RootObject::ConditionalOp : public Expression
{
    ConditionalOp (const SourceLocation& l, std::unique_ptr<Expression> c, std::unique_ptr<Expression> t, std::unique_ptr<Expression> f) noexcept;

    juce::var getResult (const Scope& scope) const override;
    void assign (const Scope& scope, const juce::var& newValue) const override;
    bool isConstant() const override;
    Statement* getChildStatement (int index) override;
    bool replaceChildStatement (std::unique_ptr<Statement>& replacement, Statement* child) override;

    std::unique_ptr<Expression> condition, whenTrue, whenFalse;
};

} // namespace quor
