#include "scripting/engine/DebugableObject.h"

#include "scripting/engine/DebugInformationBase.h"

namespace quor
{

DebugableObjectBase::DebugableObjectBase() = default;

DebugableObjectBase::~DebugableObjectBase()
{
    masterReference.clear();
}

juce::String DebugableObjectBase::getDebugValue() const             { return {}; }
juce::String DebugableObjectBase::getDebugName() const              { return getInstanceName().toString(); }
juce::String DebugableObjectBase::getDebugDataType() const          { return getDebugName(); }
juce::AttributedString DebugableObjectBase::getDescription() const  { return {}; }
juce::String DebugableObjectBase::getDebugExtraText() const         { return {}; }
bool DebugableObjectBase::getDebugExtraFlag() const                 { return false; }
int DebugableObjectBase::getTypeNumber() const                      { return 0; }
bool DebugableObjectBase::isWatchable() const                       { return true; }
bool DebugableObjectBase::isAutocompleteable() const                { return true; }
int DebugableObjectBase::getNumChildElements() const                { return -1; }
juce::Identifier DebugableObjectBase::getInstanceName() const       { return getObjectName(); }
void DebugableObjectBase::getAllFunctionNames (juce::Array<juce::Identifier>&) const {}
void DebugableObjectBase::getAllConstants (juce::Array<juce::Identifier>&) const     {}
juce::var DebugableObjectBase::getConstantValue (int) const         { return {}; }
void DebugableObjectBase::doubleClickCallback (const juce::MouseEvent&, juce::Component*) {}
juce::Component* DebugableObjectBase::createPopupComponent (const juce::MouseEvent&, juce::Component*) { return nullptr; }
DebugableObjectBase::Location DebugableObjectBase::getLocation() const { return {}; }

juce::ReferenceCountedObjectPtr<DebugInformationBase> DebugableObjectBase::getChildElement (int)
{
    return nullptr;
}

juce::ReferenceCountedObjectPtr<DebugInformationBase> DebugableObjectBase::getChildElementForId (const juce::Identifier&)
{
    return nullptr;
}

} // namespace quor
