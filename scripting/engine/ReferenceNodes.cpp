#include "scripting/engine/ReferenceNodes.h"

#include "scripting/engine/FunctionObject.h"
#include "scripting/engine/JavascriptNamespace.h"
#include "scripting/engine/Scope.h"

namespace quor
{

using RootObject = QuorJavascriptEngine::RootObject;
using juce::var;

namespace
{
    RootObject::Statement* childAt (std::vector<std::unique_ptr<RootObject::Expression>>& list, int index)
    {
        return juce::isPositiveAndBelow (index, static_cast<int> (list.size())) ? list[static_cast<size_t> (index)].get() : nullptr;
    }
}

//==============================================================================
var RootObject::ObjectDeclaration::getResult (const Scope& scope) const
{
    juce::DynamicObject::Ptr o (new juce::DynamicObject());

    for (int i = 0; i < names.size(); ++i)
        o->setProperty (names[i], initialisers[static_cast<size_t> (i)]->getResult (scope));

    return var (o.get());
}

RootObject::Statement* RootObject::ObjectDeclaration::getChildStatement (int index)
{
    return childAt (initialisers, index);
}

var RootObject::ArrayDeclaration::getResult (const Scope& scope) const
{
    juce::Array<var> a;
    a.ensureStorageAllocated (static_cast<int> (values.size()));

    for (const auto& v : values)
        a.add (v->getResult (scope));

    return a;
}

RootObject::Statement* RootObject::ArrayDeclaration::getChildStatement (int index)
{
    return childAt (values, index);
}

//==============================================================================
RootObject::AnonymousFunctionWithCapture::AnonymousFunctionWithCapture (const SourceLocation& l, const var& functionValue)
    : Expression (l), function (functionValue)
{
}

var RootObject::AnonymousFunctionWithCapture::getResult (const Scope& scope) const
{
    if (auto* f = dynamic_cast<FunctionObject*> (function.getObject()))
        for (const auto& e : f->captureExpressions)
            f->capturedValues.set (e->getVariableName(), e->getResult (scope));

    return function;
}

//==============================================================================
RootObject::IsDefinedTest::IsDefinedTest (const SourceLocation& l, std::unique_ptr<Expression> e)
    : Expression (l), operand (std::move (e))
{
}

var RootObject::IsDefinedTest::getResult (const Scope& scope) const
{
    const auto v = operand->getResult (scope);
    return ! (v.isUndefined() || v.isVoid());
}

RootObject::Statement* RootObject::IsDefinedTest::getChildStatement (int index)
{
    return index == 0 ? operand.get() : nullptr;
}

//==============================================================================
RootObject::ConstReference::ConstReference (const SourceLocation& l, JavascriptNamespace* n, int constIndex)
    : Expression (l), ns (n), index (constIndex)
{
}

const var* RootObject::ConstReference::getValue() const noexcept
{
    if (auto* n = ns.get())
        if (juce::isPositiveAndBelow (index, n->constObjects.size()))
            return &n->constObjects.getReference (index).value;

    return nullptr;
}

var RootObject::ConstReference::getResult (const Scope&) const
{
    if (auto* v = getValue())
        return *v;

    return {};
}

juce::Identifier RootObject::ConstReference::getVariableName() const
{
    if (auto* n = ns.get())
        if (juce::isPositiveAndBelow (index, n->constObjects.size()))
            return n->constObjects.getReference (index).name;

    return {};
}

bool RootObject::ConstReference::isConstant() const
{
    if (auto* v = getValue())
        return ! (v->isArray() || v->isObject());

    return true;
}

//==============================================================================
RootObject::RegisterName::RegisterName (const SourceLocation& l, const juce::Identifier& n, VarRegister* r, int slotIndex, var* slot)
    : Expression (l), rootRegister (r), indexInRegister (slotIndex), data (slot), name (n)
{
}

RootObject::GlobalReference::GlobalReference (const SourceLocation& l, juce::DynamicObject* g, const juce::Identifier& n)
    : Expression (l), globals (g), id (n)
{
}

var RootObject::GlobalReference::getResult (const Scope&) const
{
    return globals != nullptr ? globals->getProperty (id) : var();
}

void RootObject::GlobalReference::assign (const Scope&, const var& newValue) const
{
    if (globals != nullptr)
        globals->setProperty (id, newValue);
}

var RootObject::CallbackLocalReference::getResult (const Scope&) const
{
    if (auto* v = callback->localValues.getVarPointer (name))
        return *v;

    return {};
}

//==============================================================================
RootObject::ApiCall::ApiCall (const SourceLocation& l, ApiClass* c, int expectedArguments, int slotIndex, const juce::Identifier& method)
    : Expression (l),
      expectedNumArguments (expectedArguments),
      functionIndex (slotIndex),
      name (method),
      apiClass (c)
{
}

RootObject::ApiCall::~ApiCall() = default;

var RootObject::ApiCall::getResult (const Scope& scope) const
{
    if (apiClass == nullptr)
        location.reportError ("API class does not exist");

    const auto numArgs = juce::jlimit (0, ApiClass::maxArguments, expectedNumArguments);
    var args[ApiClass::maxArguments];

    for (int i = 0; i < numArgs; ++i)
        if (argumentList[i] != nullptr)
            args[i] = argumentList[i]->getResult (scope);

    try
    {
        return apiClass->callFunction (functionIndex, args, numArgs);
    }
    catch (const juce::String& message)
    {
        location.reportError (message);
    }
}

bool RootObject::ApiCall::isConstant() const
{
    if (apiClass == nullptr || ! apiClass->isPureFunction (name))
        return false;

    for (const auto& a : argumentList)
        if (a != nullptr && ! a->isConstant())
            return false;

    return true;
}

RootObject::Statement* RootObject::ApiCall::getChildStatement (int index)
{
    return juce::isPositiveAndBelow (index, ApiClass::maxArguments) ? argumentList[index].get() : nullptr;
}

bool RootObject::ApiCall::replaceChildStatement (std::unique_ptr<Statement>& replacement, Statement* child)
{
    for (auto& a : argumentList)
        if (replaceIfHeld (a, replacement, child))
            return true;

    return false;
}

} // namespace quor
