#pragma once

#include "resources/UserPresetStateManager.h"

namespace quor
{

class MainController;

/** Maps MIDI controllers to module attributes (MIDI learn) for one plug-in instance, with the
    instance's MPE data beside it. Owned by the main controller; message thread.
*/
class MidiControllerAutomationHandler : public UserPresetStateManager
{
public:
    /** The MPE state of a plug-in instance: which modulators follow MPE gestures. */
    class MPEData : public UserPresetStateManager
    {
    public:
        explicit MPEData (MainController* mainController) : mc (mainController) {}

    private:
        MainController* mc;
    };

    static constexpr int numControllers = 128;

    explicit MidiControllerAutomationHandler (MainController* mainController)
        : mc (mainController), mpeData (mainController)
    {
        clear();
    }

    /** Empties every controller slot. */
    void clear()
    {
        for (auto& slot : controllerSlots)
            slot.clear();
    }

    MPEData& getMPEData() noexcept   { return mpeData; }

private:
    MainController* mc;
    MPEData mpeData;
    juce::Array<juce::var> controllerSlots[numControllers];

    JUCE_DECLARE_NON_COPYABLE (MidiControllerAutomationHandler)
};

} // namespace quor
