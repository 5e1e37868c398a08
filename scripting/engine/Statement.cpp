#include "scripting/engine/Statement.h"

namespace quor
{

using RootObject = QuorJavascriptEngine::RootObject;

RootObject::Statement::~Statement() = default;

RootObject::Statement::PerformResult RootObject::Statement::perform (const Scope&, juce::var*) const
{
    return PerformResult::normal;
}

bool RootObject::Statement::isConstant() const
{
    return false;
}

RootObject::Statement* RootObject::Statement::getChildStatement (int)
{
    return nullptr;
}

bool RootObject::Statement::replaceChildStatement (std::unique_ptr<Statement>&, Statement*)
{
    return false;
}

//==============================================================================
RootObject::Statement::PerformResult RootObject::Expression::perform (const Scope& scope, juce::var*) const
{
    getResult (scope);
    return PerformResult::normal;
}

juce::var RootObject::Expression::getResult (const Scope&) const
{
    return juce::var::undefined();
}

const juce::var* RootObject::Expression::getStoredResult (const Scope&) const
{
    return nullptr;
}

void RootObject::Expression::assign (const Scope&, const juce::var&) const
{
    location.reportError ("Cannot assign to this expression!");
}

juce::Identifier RootObject::Expression::getVariableName() const
{
    return {};
}

bool RootObject::Expression::isTrue (const juce::var& v) noexcept
{
    if (v.isString())
        return v.toString().isNotEmpty();

    return static_cast<bool> (v);
}

bool RootObject::Expression::replaceIfHeld (std::unique_ptr<Expression>& slot, std::unique_ptr<Statement>& replacement, Statement* child)
{
    if (child == nullptr || slot.get() != child)
        return false;

    auto* newExpression = dynamic_cast<Expression*> (replacement.get());

    if (newExpression == nullptr)
        return false;

    replacement.release();
    std::unique_ptr<Statement> old (slot.release());
    slot.reset (newExpression);
    replacement = std::move (old);
    return true;
}

} // namespace quor
