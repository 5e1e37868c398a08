#include "scripting/engine/JavascriptNamespace.h"

#include "scripting/engine/FunctionObject.h"

namespace quor
{

using RootObject = QuorJavascriptEngine::RootObject;

//==============================================================================
int VarRegister::getRegisterIndex (const juce::Identifier& name) const noexcept
{
    if (name.isNull())
        return -1;

    for (int i = 0; i < numRegisters; ++i)
        if (names[i] == name)
            return i;

    return -1;
}

int VarRegister::addRegister (const juce::Identifier& name, const juce::var& value)
{
    auto index = getRegisterIndex (name);

    for (int i = 0; index < 0 && i < numRegisters; ++i)
        if (names[i].isNull())
            index = i;

    if (index >= 0)
    {
        names[index] = name;
        values[index] = value;
    }

    return index;
}

//==============================================================================
RootObject::JavascriptNamespace::JavascriptNamespace (const juce::Identifier& namespaceId)
    : id (namespaceId)
{
}

RootObject::JavascriptNamespace::~JavascriptNamespace()
{
    masterReference.clear();
}

int RootObject::JavascriptNamespace::getConstIndex (const juce::Identifier& name) const noexcept
{
    for (int i = 0; i < constObjects.size(); ++i)
        if (constObjects.getReference (i).name == name)
            return i;

    return -1;
}

bool RootObject::JavascriptNamespace::declares (int kind, const juce::Identifier& name) const noexcept
{
    switch (kind)
    {
        case 0:  return varRegister.getRegisterIndex (name) >= 0;
        case 1:  return getConstIndex (name) >= 0;
        default: return false;
    }
}

//==============================================================================
RootObject::Callback::Callback (const juce::Identifier& callbackName, int numParameters)
    : name (callbackName),
      numArgs (juce::jlimit (0, maxParameters, numParameters))
{
}

RootObject::Callback::~Callback() = default;

juce::var* RootObject::Callback::getParameterSlot (const juce::Identifier& parameterName) noexcept
{
    for (int i = 0; i < maxParameters; ++i)
        if (parameters[i].isValid() && parameters[i] == parameterName)
            return parameterValues + i;

    return nullptr;
}

//==============================================================================
RootObject::IncludedFileRecord::IncludedFileRecord (const juce::File& f, const juce::String& reference)
    : file (f),
      scriptReference (reference)
{
}

void RootObject::IncludedFileRecord::setErrorMessage (const juce::String& message)
{
    errorMessage = message.isEmpty() ? juce::String ("Unknown Error") : message;
    hasError = true;
}

//==============================================================================
RootObject::QuorSpecialData::QuorSpecialData()
    : JavascriptNamespace ("root")
{
}

RootObject::QuorSpecialData::~QuorSpecialData() = default;

RootObject::JavascriptNamespace* RootObject::QuorSpecialData::findNamespace (const juce::Identifier& name) noexcept
{
    if (name == id)
        return this;

    for (auto* ns : namespaces)
        if (ns->id == name)
            return ns;

    return nullptr;
}

RootObject::Callback* RootObject::QuorSpecialData::findCallback (const juce::Identifier& name) noexcept
{
    for (auto* c : callbacks)
        if (c->name == name)
            return c;

    return nullptr;
}

RootObject::JavascriptNamespace* RootObject::QuorSpecialData::findDeclaringNamespace (int kind, JavascriptNamespace* ns, const juce::Identifier& name) noexcept
{
    if (ns != nullptr && ns->declares (kind, name))
        return ns;

    return declares (kind, name) ? this : nullptr;
}

} // namespace quor
