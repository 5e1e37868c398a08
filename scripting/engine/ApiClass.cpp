#include "scripting/engine/ApiClass.h"

#include "scripting/engine/SettableDebugInfo.h"

#include <algorithm>

namespace quor
{

ApiClass::ApiClass (int numConstants)
    : numConstantRecords (juce::jmax (0, numConstants)),
      activeConstants (inlineConstants)
{
    if (numConstantRecords > numInlineConstants)
    {
        constantList.insertMultiple (0, {}, numConstantRecords);
        activeConstants = constantList.getRawDataPointer();
    }
}

ApiClass::~ApiClass() = default;

//==============================================================================
bool ApiClass::isWatchable() const                  { return false; }
juce::String ApiClass::getDebugName() const         { return getObjectName().toString(); }
juce::String ApiClass::getDebugValue() const        { return {}; }
int ApiClass::getNumChildElements() const           { return numConstantRecords; }
bool ApiClass::isAutocompleteable() const           { return true; }

ApiClass::Constant* ApiClass::getConstant (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, numConstantRecords) ? activeConstants + index : nullptr;
}

juce::var ApiClass::getConstantValue (int index) const
{
    if (auto* c = getConstant (index))
        return c->value;

    return {};
}

void ApiClass::getAllFunctionNames (juce::Array<juce::Identifier>& names) const
{
    names.ensureStorageAllocated (names.size() + numSlots * (maxArguments + 1));

    for (int i = 0; i < numSlots; ++i)
    {
        for (const auto* name : { &functions0.names[i], &functions1.names[i], &functions2.names[i],
                                  &functions3.names[i], &functions4.names[i], &functions5.names[i] })
        {
            if (name->isValid())
                names.add (*name);
        }
    }

    std::sort (names.begin(), names.end(), [] (const juce::Identifier& a, const juce::Identifier& b)
    {
        return a.getCharPointer().compare (b.getCharPointer()) < 0;
    });
}

void ApiClass::getAllConstants (juce::Array<juce::Identifier>& names) const
{
    for (int i = 0; i < numConstantRecords; ++i)
        if (activeConstants[i].id.isValid())
            names.add (activeConstants[i].id);
}

juce::ReferenceCountedObjectPtr<DebugInformationBase> ApiClass::getChildElement (int index)
{
    juce::ReferenceCountedObjectPtr<SettableDebugInfo> row (new SettableDebugInfo());

    row->codeToInsert = "%PARENT%." + getConstantName (index).toString();
    row->value = getConstantValue (index).toString();
    row->watchable = false;
    row->autocompleteable = false;

    return row.get();
}

//==============================================================================
template <typename Function>
void ApiClass::addToTable (Table<Function>& table, const juce::Identifier& name, Function f)
{
    for (int i = 0; i < numSlots; ++i)
    {
        if (table.functions[i] == nullptr)
        {
            table.functions[i] = f;
            table.names[i] = name;
            return;
        }
    }
}

void ApiClass::addFunction0 (const juce::Identifier& name, call0 f)   { addToTable (functions0, name, f); }
void ApiClass::addFunction1 (const juce::Identifier& name, call1 f)   { addToTable (functions1, name, f); }
void ApiClass::addFunction2 (const juce::Identifier& name, call2 f)   { addToTable (functions2, name, f); }
void ApiClass::addFunction3 (const juce::Identifier& name, call3 f)   { addToTable (functions3, name, f); }
void ApiClass::addFunction4 (const juce::Identifier& name, call4 f)   { addToTable (functions4, name, f); }
void ApiClass::addFunction5 (const juce::Identifier& name, call5 f)   { addToTable (functions5, name, f); }

void ApiClass::addConstant (const juce::String& name, const juce::var& value)
{
    for (int i = 0; i < numConstantRecords; ++i)
    {
        auto& c = activeConstants[i];

        if (c.id.isNull())
        {
            c.id = juce::Identifier (name);
            c.value = value;
            return;
        }
    }
}

int ApiClass::getConstantIndex (const juce::Identifier& name) const
{
    for (int i = 0; i < numConstantRecords; ++i)
        if (activeConstants[i].id == name)
            return i;

    return -1;
}

juce::Identifier ApiClass::getConstantName (int index) const
{
    if (auto* c = getConstant (index))
        return c->id;

    return {};
}

void ApiClass::getIndexAndNumArgsForFunction (const juce::Identifier& name, int& index, int& numArgs) const
{
    for (int i = 0; i < numSlots; ++i)
    {
        const juce::Identifier* namesAtIndex[] = { &functions0.names[i], &functions1.names[i], &functions2.names[i],
                                                   &functions3.names[i], &functions4.names[i], &functions5.names[i] };

        for (int k = 0; k <= maxArguments; ++k)
        {
            if (*namesAtIndex[k] == name)
            {
                index = i;
                numArgs = k;
                return;
            }
        }
    }

    index = -1;
    numArgs = -1;
}

juce::var ApiClass::callFunction (int index, const juce::var* args, int numArgs)
{
    if (! juce::isPositiveAndBelow (index, numSlots))
        return {};

    switch (numArgs)
    {
        case 0: if (auto f = functions0.functions[index]) return f (this); break;
        case 1: if (auto f = functions1.functions[index]) return f (this, args[0]); break;
        case 2: if (auto f = functions2.functions[index]) return f (this, args[0], args[1]); break;
        case 3: if (auto f = functions3.functions[index]) return f (this, args[0], args[1], args[2]); break;
        case 4: if (auto f = functions4.functions[index]) return f (this, args[0], args[1], args[2], args[3]); break;
        case 5: if (auto f = functions5.functions[index]) return f (this, args[0], args[1], args[2], args[3], args[4]); break;
        default: break;
    }

    return {};
}

void ApiClass::addPureFunction (const juce::Identifier& name)
{
    pureFunctions.add (name);
}

bool ApiClass::isPureFunction (const juce::Identifier& name) const
{
    return pureFunctions.contains (name);
}

//==============================================================================
void ApiClass::addCallbackObject (const juce::var& function)
{
    const CallbackListAccess access (callbackListInUse);

    auto* o = dynamic_cast<DebugableObjectBase*> (function.getObject());

    if (o == nullptr)
        return;

    for (const auto& existing : callbackObjects)
        if (existing.get() == o)
            return;

    callbackObjects.add (o);
}

juce::Array<juce::var> ApiClass::getCallbackObjects() const
{
    const CallbackListAccess access (callbackListInUse);

    juce::Array<juce::var> live;

    for (const auto& entry : callbackObjects)
        if (auto* o = dynamic_cast<juce::ReferenceCountedObject*> (entry.get()))
            live.add (juce::var (o));

    return live;
}

} // namespace quor
