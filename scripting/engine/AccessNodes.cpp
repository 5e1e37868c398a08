#include "scripting/engine/AccessNodes.h"

#include "scripting/engine/AssignableObject.h"
#include "scripting/engine/ConstScriptingObject.h"
#include "scripting/engine/Scope.h"
#include "ui/complex_data/VariantBuffer.h"

namespace quor
{

using RootObject = QuorJavascriptEngine::RootObject;
using juce::var;

namespace
{
    /** Runs a native function and turns a text it throws into a script error at the location. */
    template <typename Function>
    var callNative (const SourceLocation& location, Function&& f)
    {
        try
        {
            return f();
        }
        catch (const juce::String& message)
        {
            location.reportError (message);
        }
    }

    /** A double index is saturated to the int range (NaN counts 0) instead of overflowing. */
    int toIndex (const var& v) noexcept
    {
        if (v.isDouble())
        {
            const auto d = static_cast<double> (v);
            return d == d ? static_cast<int> (juce::jlimit (-2147483648.0, 2147483647.0, d)) : 0;
        }

        return static_cast<int> (v);
    }
}

//==============================================================================
RootObject::UnqualifiedName::UnqualifiedName (const SourceLocation& l, const juce::Identifier& n, bool mayDefine) noexcept
    : Expression (l),
      name (n),
      allowDefinition (mayDefine)
{
}

var RootObject::UnqualifiedName::getResult (const Scope& scope) const
{
    if (auto* v = scope.findVariable (name))
        return *v;

    return var::undefined();
}

const var* RootObject::UnqualifiedName::getStoredResult (const Scope& scope) const
{
    static const var undefinedValue = var::undefined();

    if (auto* v = scope.findVariable (name))
        return v;

    return &undefinedValue;
}

void RootObject::UnqualifiedName::assign (const Scope& scope, const var& newValue) const
{
    if (auto* v = scope.findVariable (name))
    {
        *v = newValue;
        return;
    }

    if (! allowDefinition || scope.scope == nullptr)
        location.reportError ("Unqualified assignments are not supported anymore. Use `var` or `const var` or `reg` for definitions");

    scope.scope->setProperty (name, newValue);
}

juce::Identifier RootObject::UnqualifiedName::getVariableName() const
{
    return name;
}

//==============================================================================
RootObject::DotOperator::DotOperator (const SourceLocation& l, std::unique_ptr<Expression> p, const juce::Identifier& c) noexcept
    : Expression (l),
      parent (std::move (p)),
      child (c)
{
}

var RootObject::DotOperator::getResult (const Scope& scope) const
{
    const auto p = parent->getResult (scope);

    if (auto* o = p.getDynamicObject())
        if (auto* v = o->getProperties().getVarPointer (child))
            return *v;

    if (auto* apiObject = dynamic_cast<ApiClass*> (p.getObject()))
    {
        const auto index = apiObject->getConstantIndex (child);

        if (index >= 0)
            return apiObject->getConstantValue (index);
    }

    return var::undefined();
}

void RootObject::DotOperator::assign (const Scope& scope, const var& newValue) const
{
    const auto p = parent->getResult (scope);

    if (auto* o = p.getDynamicObject())
        o->setProperty (child, newValue);
    else
        Expression::assign (scope, newValue);
}

bool RootObject::DotOperator::isConstant() const
{
    if (! parent->isConstant())
        return false;

    // A constant subtree reads nothing from its scope.
    const Scope noScope (nullptr, nullptr, nullptr);
    const auto p = parent->getResult (noScope);

    if (auto* scriptObject = dynamic_cast<ConstScriptingObject*> (p.getObject()))
        return scriptObject->getConstantIndex (child) >= 0;

    return false;
}

RootObject::Statement* RootObject::DotOperator::getChildStatement (int index)
{
    return index == 0 ? parent.get() : nullptr;
}

//==============================================================================
RootObject::ArraySubscript::ArraySubscript (const SourceLocation& l, std::unique_ptr<Expression> o, std::unique_ptr<Expression> i) noexcept
    : Expression (l),
      object (std::move (o)),
      index (std::move (i))
{
}

var RootObject::ArraySubscript::getResult (const Scope& scope) const
{
    const auto o = object->getResult (scope);
    const auto i = index->getResult (scope);

    if (auto* array = o.getArray())
        return (*array)[toIndex (i)];

    if (auto* buffer = juce::VariantBuffer::getBuffer (o))
        return callNative (location, [&] { return var (buffer->getSample (toIndex (i))); });

    if (auto* assignable = dynamic_cast<AssignableObject*> (o.getObject()))
        return assignable->getAssignedValue (assignable->getCachedIndex (i));

    if (auto* dynamicObject = o.getDynamicObject())
        if (auto* v = dynamicObject->getProperties().getVarPointer (juce::Identifier (i.toString())))
            return *v;

    return var::undefined();
}

void RootObject::ArraySubscript::assign (const Scope& scope, const var& newValue) const
{
    const auto o = object->getResult (scope);
    const auto i = index->getResult (scope);

    if (auto* array = o.getArray())
    {
        const auto n = toIndex (i);

        while (array->size() <= n)
            array->add (var());

        array->set (n, newValue);
        return;
    }

    if (auto* buffer = juce::VariantBuffer::getBuffer (o))
    {
        callNative (location, [&] { buffer->setSample (toIndex (i), static_cast<float> (newValue)); return var(); });
        return;
    }

    if (auto* assignable = dynamic_cast<AssignableObject*> (o.getObject()))
    {
        assignable->assign (assignable->getCachedIndex (i), newValue);
        return;
    }

    if (auto* dynamicObject = o.getDynamicObject())
    {
        dynamicObject->setProperty (juce::Identifier (i.toString()), newValue);
        return;
    }

    Expression::assign (scope, newValue);
}

RootObject::Statement* RootObject::ArraySubscript::getChildStatement (int i)
{
    switch (i)
    {
        case 0:     return object.get();
        case 1:     return index.get();
        default:    return nullptr;
    }
}

bool RootObject::ArraySubscript::replaceChildStatement (std::unique_ptr<Statement>& replacement, Statement* child)
{
    return replaceIfHeld (index, replacement, child);
}

//==============================================================================
RootObject::FunctionCall::FunctionCall (const SourceLocation& l, std::unique_ptr<Expression> f) noexcept
    : Expression (l),
      object (std::move (f))
{
}

var RootObject::FunctionCall::getResult (const Scope& scope) const
{
    if (auto* dot = dynamic_cast<DotOperator*> (object.get()))
    {
        const auto thisObject = dot->parent->getResult (scope);

        if (auto* apiObject = dynamic_cast<ConstScriptingObject*> (thisObject.getObject()))
            return callApiMethod (scope, *apiObject, dot->child);

        var function;

        if (auto* o = thisObject.getDynamicObject())
            function = o->getProperty (dot->child);

        return invoke (scope, function, thisObject);
    }

    return invoke (scope, object->getResult (scope), var (scope.scope.get()));
}

var RootObject::FunctionCall::callApiMethod (const Scope& scope, ApiClass& apiObject, const juce::Identifier& name) const
{
    auto slot = cachedSlot.load (std::memory_order_relaxed);
    auto numArgs = cachedNumArgs.load (std::memory_order_relaxed);

    if (slot < 0)
    {
        apiObject.getIndexAndNumArgsForFunction (name, slot, numArgs);

        if (slot < 0)
            location.reportError ("Unknown function " + name.toString());

        cachedNumArgs.store (numArgs, std::memory_order_relaxed);
        cachedSlot.store (slot, std::memory_order_relaxed);
    }

    var values[ApiClass::maxArguments];

    for (int i = 0; i < numArgs && i < static_cast<int> (arguments.size()); ++i)
        values[i] = arguments[static_cast<size_t> (i)]->getResult (scope);

    return callNative (location, [&] { return apiObject.callFunction (slot, values, numArgs); });
}

var RootObject::FunctionCall::invoke (const Scope& scope, const var& function, const var& thisObject) const
{
    if (! function.isMethod())
        location.reportError ("This expression is not a function!");

    juce::Array<var> values;
    values.ensureStorageAllocated (static_cast<int> (arguments.size()));

    for (auto& a : arguments)
        values.add (a->getResult (scope));

    return callNative (location, [&]
    {
        return function.getNativeFunction() (var::NativeFunctionArgs (thisObject, values.begin(), values.size()));
    });
}

RootObject::Statement* RootObject::FunctionCall::getChildStatement (int index)
{
    if (index == 0)
        return object.get();

    return juce::isPositiveAndBelow (index - 1, static_cast<int> (arguments.size())) ? arguments[static_cast<size_t> (index - 1)].get()
                                                                                     : nullptr;
}

} // namespace quor
