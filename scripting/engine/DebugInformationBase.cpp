#include "scripting/engine/DebugInformationBase.h"

namespace quor
{

DebugInformationBase::~DebugInformationBase() = default;

void DebugInformationBase::doubleClickCallback (const juce::MouseEvent& e, juce::Component* componentToNotify)
{
    if (auto* o = getObject())
        o->doubleClickCallback (e, componentToNotify);
}

juce::Component* DebugInformationBase::createPopupComponent (const juce::MouseEvent& e, juce::Component* parent)
{
    if (auto* o = getObject())
    {
        o->lookupExpression = getCodeToInsert();
        return o->createPopupComponent (e, parent);
    }

    return nullptr;
}

int DebugInformationBase::getType() const                   { return 0; }
juce::String DebugInformationBase::getTextForName() const   { return {}; }
juce::String DebugInformationBase::getTextForType() const   { return {}; }
juce::String DebugInformationBase::getTextForDataType() const { return {}; }
juce::String DebugInformationBase::getTextForValue() const  { return {}; }
bool DebugInformationBase::isWatchable() const              { return true; }
bool DebugInformationBase::isAutocompleteable() const       { return true; }
juce::String DebugInformationBase::getCodeToInsert() const  { return {}; }
juce::AttributedString DebugInformationBase::getDescription() const { return {}; }
DebugableObjectBase* DebugInformationBase::getObject()      { return nullptr; }
const DebugableObjectBase* DebugInformationBase::getObject() const { return nullptr; }

int DebugInformationBase::getNumChildElements() const
{
    if (auto* o = getObject())
        return juce::jmax (0, o->getNumChildElements());

    return 0;
}

DebugInformationBase::Ptr DebugInformationBase::getChildElement (int index)
{
    if (auto* o = getObject())
        return o->getChildElement (index);

    return nullptr;
}

juce::String DebugInformationBase::getTextForExtraColumn() const
{
    if (auto* o = getObject())
        return o->getDebugExtraText();

    return {};
}

DebugableObjectBase::Location DebugInformationBase::getLocation() const
{
    if (auto* o = getObject())
        return o->getLocation();

    return {};
}

} // namespace quor
