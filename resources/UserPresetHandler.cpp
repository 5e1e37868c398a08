#include "resources/UserPresetHandler.h"
#include "core/module_model/Processor.h"
#include "core/runtime/FloatSanitizers.h"
#include "core/runtime/dispatch/library/CustomAutomationSourceManager.h"

namespace quor
{

using CustomAutomationData = MainController::UserPresetHandler::CustomAutomationData;

namespace
{
    dispatch::HashedId makeDispatchId (const juce::String& slotId)
    {
        return slotId.isEmpty() ? dispatch::HashedId() : dispatch::HashedId (juce::Identifier (slotId));
    }
}

CustomAutomationData::CustomAutomationData (MainController& mc, const juce::String& slotId)
    : ControlledObject (&mc),
      id (slotId),
      valueSource (mc.getCustomAutomationSourceManager(), *this, makeDispatchId (slotId))
{
}

CustomAutomationData::~CustomAutomationData() = default;

void CustomAutomationData::call (dispatch::DispatchType t, const ConnectionFilter& connectionFilter, float newValue)
{
    FloatSanitizers::sanitizeSingle (newValue);

    if (newValue < range.start)
        newValue = range.start;
    else
        newValue = juce::jmin (newValue, juce::jmax (range.start, range.end));

    newValue = range.snapToLegalValue (newValue);
    lastValue.store (newValue);

    if (t != dispatch::DispatchType::notSpecified)
    {
        for (auto* c : connections)
            if (! connectionFilter || connectionFilter (*c))
                c->call (newValue, t);
    }

    valueSource.setValue (newValue, t);
}

bool CustomAutomationData::hasMetaConnection() const
{
    for (auto* c : connections)
        if (dynamic_cast<const MetaConnection*> (c) != nullptr)
            return true;

    return false;
}

//==============================================================================
CustomAutomationData::ProcessorConnection::ProcessorConnection (Processor* module, int attributeIndex)
    : processor (module), index (attributeIndex)
{
}

CustomAutomationData::ProcessorConnection::~ProcessorConnection() = default;

bool CustomAutomationData::ProcessorConnection::isValid() const
{
    return processor.get() != nullptr && index != -1;
}

void CustomAutomationData::ProcessorConnection::call (float newValue, dispatch::DispatchType t) const
{
    auto* p = processor.get();

    if (p == nullptr || index == -1)
        return;

    if (t == dispatch::DispatchType::notSpecified)
        p->setInternalAttribute (index, newValue);
    else
        p->setAttribute (index, newValue, t);
}

juce::String CustomAutomationData::ProcessorConnection::getDisplayString() const
{
    if (! isValid())
        return "Dangling connection";

    auto* p = processor.get();
    return p->getId() + "::" + p->getIdentifierForParameterIndex (index).toString();
}

float CustomAutomationData::ProcessorConnection::getLastValue() const
{
    auto* p = processor.get();
    return p != nullptr && index != -1 ? p->getAttribute (index) : 0.0f;
}

//==============================================================================
CustomAutomationData::MetaConnection::MetaConnection (CustomAutomationData::Ptr targetSlot)
    : target (std::move (targetSlot))
{
}

bool CustomAutomationData::MetaConnection::isValid() const
{
    return target != nullptr;
}

void CustomAutomationData::MetaConnection::call (float newValue, dispatch::DispatchType t) const
{
    if (target != nullptr)
        target->call (t, {}, newValue);
}

juce::String CustomAutomationData::MetaConnection::getDisplayString() const
{
    return "Automation: " + (target != nullptr ? target->getId() : juce::String());
}

float CustomAutomationData::MetaConnection::getLastValue() const
{
    return target != nullptr ? target->getLastValue() : 0.0f;
}

} // namespace quor
