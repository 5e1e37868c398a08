#include "scripting/engine/FunctionObject.h"

#include "scripting/engine/ScopedStatements.h"

namespace quor
{

using RootObject = QuorJavascriptEngine::RootObject;

RootObject::BlockStatement::~BlockStatement() = default;

RootObject::Statement::PerformResult RootObject::BlockStatement::perform (const Scope& scope, juce::var* returnedValue) const
{
    const auto runStatements = [&]
    {
        for (const auto& s : statements)
        {
            const auto r = s->perform (scope, returnedValue);

            if (r != PerformResult::normal)
                return r;
        }

        return PerformResult::normal;
    };

    if (scopedStatements.empty())
        return runStatements();

    size_t numEntered = 0;

    const auto leaveEntered = [&]
    {
        while (numEntered > 0)
        {
            auto& s = *scopedStatements[--numEntered];

            if (s.enabled)
                s.cleanup (scope);
        }
    };

    try
    {
        for (const auto& s : scopedStatements)
        {
            s->enabled = s->condition == nullptr || Expression::isTrue (s->condition->getResult (scope));
            ++numEntered;

            if (s->enabled)
                s->perform (scope, returnedValue);
        }

        const auto r = runStatements();
        leaveEntered();
        return r;
    }
    catch (...)
    {
        leaveEntered();
        throw;
    }
}

RootObject::Statement* RootObject::BlockStatement::getChildStatement (int index)
{
    return juce::isPositiveAndBelow (index, static_cast<int> (statements.size())) ? statements[static_cast<size_t> (index)].get() : nullptr;
}

//==============================================================================
RootObject::FunctionObject::FunctionObject() = default;
RootObject::FunctionObject::~FunctionObject() = default;

} // namespace quor
