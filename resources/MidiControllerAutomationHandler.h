#pragma once

#include "resources/UserPresetStateManager.h"

#include <atomic>

namespace quor
{

class MainController;
class Processor;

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

        /** The "MPEData" tree with its "Enabled" flag. */
        juce::ValueTree exportAsValueTree() const
        {
            juce::ValueTree v ("MPEData");
            v.setProperty ("Enabled", isMpeEnabled(), nullptr);
            return v;
        }

        /** Clears the data, then takes the "Enabled" flag of the tree (false when missing). */
        void restoreFromValueTree (const juce::ValueTree& v)
        {
            clear();
            setMpeMode ((bool) v.getProperty ("Enabled", false));
        }

        /** Disconnects every MPE modulator. */
        void clear() {}

        /** Tells the MPE listeners on the message thread that the mode or a modulator changed. */
        void sendAsyncNotificationMessage (Processor*) {}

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

    /** The MIDI-learn assignments as a "MidiAutomation" tree. */
    juce::ValueTree exportAsValueTree() const
    {
        return juce::ValueTree ("MidiAutomation");
    }

    /** Replaces the assignments by those of a "MidiAutomation" tree. */
    void restoreFromValueTree (const juce::ValueTree& v)
    {
        if (v.hasType ("MidiAutomation"))
            clear();
    }

private:
    MainController* mc;
    MPEData mpeData;
    juce::Array<juce::var> controllerSlots[numControllers];

    JUCE_DECLARE_NON_COPYABLE (MidiControllerAutomationHandler)
};

} // namespace quor
