#pragma once

#include "scripting/engine/Statement.h"

#include <atomic>
#include <vector>

namespace quor
{

/** A plain name, looked up along the scope chain when evaluated (undefined when no scope has it).
    Assigning sets the existing variable; only a name marked as a definition may create one in the
    current scope.
*/
struct QuorJavascriptEngine::RootObject::UnqualifiedName : public Expression
{
    UnqualifiedName (const SourceLocation& l, const juce::Identifier& n, bool mayDefine) noexcept;

    juce::var getResult (const Scope& scope) const override;
    const juce::var* getStoredResult (const Scope& scope) const override;
    void assign (const Scope& scope, const juce::var& newValue) const override;
    juce::Identifier getVariableName() const override;

    juce::Identifier name;
    bool allowDefinition;
};

/** `parent.child`: a property of an object, or a constant of a script object. Constant when the
    parent is constant and names a constant of a script object.
*/
struct QuorJavascriptEngine::RootObject::DotOperator : public Expression
{
    DotOperator (const SourceLocation& l, std::unique_ptr<Expression> p, const juce::Identifier& c) noexcept;

    juce::var getResult (const Scope& scope) const override;
    void assign (const Scope& scope, const juce::var& newValue) const override;
    bool isConstant() const override;
    Statement* getChildStatement (int index) override;

    std::unique_ptr<Expression> parent;
    juce::Identifier child;
};

/** `object[index]`: an element of an array, a sample of a buffer, a property of an object, or
    what an assignable script object gives for the index.
*/
struct QuorJavascriptEngine::RootObject::ArraySubscript : public Expression
{
    ArraySubscript (const SourceLocation& l, std::unique_ptr<Expression> o, std::unique_ptr<Expression> i) noexcept;

    juce::var getResult (const Scope& scope) const override;
    void assign (const Scope& scope, const juce::var& newValue) const override;
    Statement* getChildStatement (int index) override;
    bool replaceChildStatement (std::unique_ptr<Statement>& replacement, Statement* child) override;

    std::unique_ptr<Expression> object, index;
};

/** `object(arguments...)`: calls a native function value with the arguments, and a method of a
    script object through its tables (the slot found by the first call is kept). A text thrown by
    the called function becomes a script error at the call.
*/
struct QuorJavascriptEngine::RootObject::FunctionCall : public Expression
{
    FunctionCall (const SourceLocation& l, std::unique_ptr<Expression> f) noexcept;

    juce::var getResult (const Scope& scope) const override;
    Statement* getChildStatement (int index) override;

    std::unique_ptr<Expression> object;
    std::vector<std::unique_ptr<Expression>> arguments;

private:
    juce::var callApiMethod (const Scope& scope, ApiClass& apiObject, const juce::Identifier& name) const;
    juce::var invoke (const Scope& scope, const juce::var& function, const juce::var& thisObject) const;

    // Every thread finds the same slot, so a race between two first calls is harmless.
    mutable std::atomic<int> cachedSlot { -1 }, cachedNumArgs { -1 };
};

} // namespace quor
