#pragma once

#include "resources/UserPresetStateManager.h"

#include <atomic>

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

        /** Whether MPE mode is on: a note then retriggers same-note voices on every channel.
            Any thread.
        */
        bool isMpeEnabled() const noexcept              { return mpeEnabled.load(); }
        void setMpeMode (bool shouldBeOn) noexcept      { mpeEnabled.store (shouldBeOn); }

    private:
        MainController* mc;
        std::atomic<bool> mpeEnabled { false };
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
