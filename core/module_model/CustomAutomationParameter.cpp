#include "core/module_model/CustomAutomationParameter.h"
#include "core/runtime/FloatSanitizers.h"

#include <cmath>

namespace quor
{

CustomAutomationParameter::CustomAutomationParameter (Data::Ptr slotToUse)
    : juce::AudioProcessorParameterWithID (juce::ParameterID (slotToUse->getId()), slotToUse->getId()),
      slot (std::move (slotToUse)),
      valueListener (slot->getMainController()->getRootDispatcher(),
                     [this] (int slotIndex, float newValue) { onSlotValueChanged (slotIndex, newValue); })
{
    valueListener.registerSource (slot->getValueSource(), dispatch::DispatchType::synchronous);
}

CustomAutomationParameter::~CustomAutomationParameter()
{
    if (slot != nullptr)
        valueListener.removeSource (slot->getValueSource());

    masterReference.clear();
}

float CustomAutomationParameter::getValue() const
{
    return slot->range.convertTo0to1 (slot->getLastValue());
}

void CustomAutomationParameter::setValue (float newValue)
{
    if (updatingFromSlot.load())
        return;

    // The range's conversion clamps to 0..1 itself, but asserts on values outside; a NaN, which
    // no clamp removes, goes to the slot as it is and becomes 0 there.
    const auto value = std::isnan (newValue) ? newValue
                                              : slot->range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, newValue));

    slot->call (dispatch::DispatchType::synchronous, {}, value);
}

float CustomAutomationParameter::getValueForText (const juce::String& text) const
{
    return text.getFloatValue();
}

float CustomAutomationParameter::getDefaultValue() const
{
    return 0.0f;
}

bool CustomAutomationParameter::isMetaParameter() const
{
    return slot->hasMetaConnection();
}

void CustomAutomationParameter::onSlotValueChanged (int, float newValue)
{
    FloatSanitizers::sanitizeSingle (newValue);

    const auto normalised = slot->range.convertTo0to1 (newValue);

    const auto wasUpdating = updatingFromSlot.exchange (true);
    setValue (normalised);
    updatingFromSlot.store (wasUpdating);

    sendValueChangedMessageToListeners (normalised);
}

} // namespace quor
