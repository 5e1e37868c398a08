#pragma once

#include "core/runtime/dispatch/Listener.h"
#include "core/runtime/dispatch/SingleValueSource.h"
#include "resources/UserPresetHandler.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace quor
{

/** Offers one custom automation slot to the host as an automatable plug-in parameter.

    Values travel both ways: a value that the host sets goes into the slot (and on through its
    connections), and every change of the slot, whoever makes it, reaches the host through the
    parameter's listeners with the slot's value after clamping and snapping. The parameter's id
    and name are the slot's id.

    Built by the plug-in frontend on the message thread, one for every slot marked for host
    automation, and owned by the plug-in processor's parameter list; it keeps its slot alive.
    `setValue` and `getValue` may be called on any thread, the host's audio thread included: the
    path into the slot neither allocates nor locks, but JUCE's listener notification that tells
    the host takes the parameter's listener lock. Slot changes are forwarded on whichever thread
    makes them.
*/
class CustomAutomationParameter : public dispatch::ListenerOwner,
                                  public juce::AudioProcessorParameterWithID
{
public:
    using Data = MainController::UserPresetHandler::CustomAutomationData;

    /** Registers with the slot's value source for synchronous delivery. */
    explicit CustomAutomationParameter (Data::Ptr slotToUse);
    ~CustomAutomationParameter() override;

    /** The slot's current value, normalised by the slot's range. */
    float getValue() const override;

    /** Sets the slot to the value mapped from 0..1 by its range, synchronously and through all
        its connections; nothing while the parameter forwards a slot change itself.
    */
    void setValue (float newValue) override;

    /** The number at the start of the text, unconverted: the default text of a value is the
        normalised value.
    */
    float getValueForText (const juce::String& text) const override;

    float getDefaultValue() const override;

    /** True when the slot drives another slot. */
    bool isMetaParameter() const override;

private:
    void onSlotValueChanged (int slotIndex, float newValue);

    Data::Ptr slot;

    // Set only while a slot change is forwarded, to drop the re-entrant setValue on that path.
    std::atomic<bool> updatingFromSlot { false };

    dispatch::SingleValueSource<float>::Listener valueListener;

    JUCE_DECLARE_WEAK_REFERENCEABLE (CustomAutomationParameter)
    JUCE_DECLARE_NON_COPYABLE (CustomAutomationParameter)
};

} // namespace quor
