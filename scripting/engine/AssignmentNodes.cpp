#include "scripting/engine/AssignmentNodes.h"

namespace quor
{

using RootObject = QuorJavascriptEngine::RootObject;
using juce::var;

RootObject::Assignment::Assignment (const SourceLocation& l, std::unique_ptr<Expression> targetToUse, std::unique_ptr<Expression> valueToUse) noexcept
    : Expression (l),
      target (std::move (targetToUse)),
      value (std::move (valueToUse))
{
}

var RootObject::Assignment::getResult (const Scope& scope) const
{
    auto v = value->getResult (scope);
    target->assign (scope, v);
    return v;
}

RootObject::Statement* RootObject::Assignment::getChildStatement (int index)
{
    switch (index)
    {
        case 0:     return target.get();
        case 1:     return value.get();
        default:    return nullptr;
    }
}

bool RootObject::Assignment::replaceChildStatement (std::unique_ptr<Statement>& replacement, Statement* child)
{
    return replaceIfHeld (value, replacement, child);
}

//==============================================================================
RootObject::SelfAssignment::SelfAssignment (const SourceLocation& l, std::unique_ptr<BinaryOperator> operationToUse) noexcept
    : Expression (l),
      operation (std::move (operationToUse))
{
}

var RootObject::SelfAssignment::getResult (const Scope& scope) const
{
    auto v = operation->getResult (scope);
    getTarget().assign (scope, v);
    return v;
}

RootObject::Statement* RootObject::SelfAssignment::getChildStatement (int index)
{
    return index == 0 ? operation.get() : nullptr;
}

var RootObject::PostAssignment::getResult (const Scope& scope) const
{
    auto oldValue = getTarget().getResult (scope);
    getTarget().assign (scope, operation->getResult (scope));
    return oldValue;
}

//==============================================================================
RootObject::ConditionalOp::ConditionalOp (const SourceLocation& l, std::unique_ptr<Expression> c,
                                          std::unique_ptr<Expression> t, std::unique_ptr<Expression> f) noexcept
    : Expression (l),
      condition (std::move (c)),
      whenTrue (std::move (t)),
      whenFalse (std::move (f))
{
}

var RootObject::ConditionalOp::getResult (const Scope& scope) const
{
    return (isTrue (condition->getResult (scope)) ? whenTrue : whenFalse)->getResult (scope);
}

void RootObject::ConditionalOp::assign (const Scope& scope, const var& newValue) const
{
    (isTrue (condition->getResult (scope)) ? whenTrue : whenFalse)->assign (scope, newValue);
}

bool RootObject::ConditionalOp::isConstant() const
{
    return condition->isConstant() && whenTrue->isConstant() && whenFalse->isConstant();
}

RootObject::Statement* RootObject::ConditionalOp::getChildStatement (int index)
{
    switch (index)
    {
        case 0:     return condition.get();
        case 1:     return whenTrue.get();
        case 2:     return whenFalse.get();
        default:    return nullptr;
    }
}

bool RootObject::ConditionalOp::replaceChildStatement (std::unique_ptr<Statement>& replacement, Statement* child)
{
    return replaceIfHeld (condition, replacement, child)
        || replaceIfHeld (whenTrue, replacement, child)
        || replaceIfHeld (whenFalse, replacement, child);
}

} // namespace quor
