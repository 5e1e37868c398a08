#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <atomic>
#include <memory>

namespace quor
{

class Processor;

/** The eight macro controls of the root synth chain, indexes 0 to 7. Each one lists the module
    attributes it controls; a module that goes away takes its entries out of every macro control.

    A base of the root synth chain. Each macro control guards its list with its own recursive
    lock; it is used outside the audio thread.
*/
class MacroControlBroadcaster
{
public:
    static constexpr int numMacroControls = 8;

    /** One macro control and the attributes it drives. */
    class MacroControlData
    {
    public:
        explicit MacroControlData (int index)
            : macroIndex (index), macroName ("Macro " + juce::String (index + 1))
        {
        }

        int getMacroIndex() const noexcept     { return macroIndex; }

        juce::String getMacroName() const               { return macroName; }
        double getCurrentValue() const noexcept         { return currentValue.load(); }
        int getMidiController() const noexcept          { return midiController.load(); }

        /** The "macro" tree: its name, value and MIDI controller number. */
        juce::ValueTree exportAsValueTree() const
        {
            juce::ValueTree v ("macro");
            v.setProperty ("name", macroName, nullptr);
            v.setProperty ("value", currentValue.load(), nullptr);
            v.setProperty ("midi_cc", midiController.load(), nullptr);
            return v;
        }

        /** Takes name, value and MIDI controller from a "macro" tree; missing ones keep theirs. */
        void restoreFromValueTree (const juce::ValueTree& v)
        {
            macroName = v.getProperty ("name", macroName).toString();
            currentValue.store ((double) v.getProperty ("value", currentValue.load()));
            midiController.store ((int) v.getProperty ("midi_cc", midiController.load()));
        }

        /** Adds one controlled attribute of a module. */
        void addParameter (Processor* p, int parameterIndex)
        {
            const juce::ScopedLock sl (lock);
            parameters.add ({ p, parameterIndex });
        }

        int getNumParameters() const
        {
            const juce::ScopedLock sl (lock);
            return parameters.size();
        }

        /** Removes every controlled attribute that belongs to the module. */
        void removeAllParametersWithProcessor (Processor* p)
        {
            const juce::ScopedLock sl (lock);

            for (int i = parameters.size(); --i >= 0;)
                if (parameters.getReference (i).processor == p)
                    parameters.remove (i);
        }

    private:
        struct ParameterData
        {
            Processor* processor = nullptr;
            int parameterIndex = -1;
        };

        const int macroIndex;
        juce::String macroName;
        std::atomic<double> currentValue { 0.0 };
        std::atomic<int> midiController { -1 };
        juce::CriticalSection lock;
        juce::Array<ParameterData> parameters;
    };

    MacroControlBroadcaster()
    {
        for (int i = 0; i < numMacroControls; ++i)
            macroControls[(size_t) i] = std::make_unique<MacroControlData> (i);
    }

    virtual ~MacroControlBroadcaster() = default;

    MacroControlData* getMacroControlData (int index) const
    {
        return juce::isPositiveAndBelow (index, numMacroControls) ? macroControls[(size_t) index].get() : nullptr;
    }

    /** Appends the macros as a "macro_controls" child of the tree, one "macro" each in index order. */
    void saveMacrosToValueTree (juce::ValueTree& v) const
    {
        juce::ValueTree macros ("macro_controls");

        for (const auto& m : macroControls)
            macros.appendChild (m->exportAsValueTree(), nullptr);

        v.appendChild (macros, nullptr);
    }

    /** Restores up to eight macro controls, in index order, from the tree's "macro_controls"
        child; nothing happens without it. The controlled attributes carry no ranges here, so
        `applyValues` cannot send the values on: they are stored for whoever applies macros.
    */
    void loadMacrosFromValueTree (const juce::ValueTree& v, bool applyValues)
    {
        juce::ignoreUnused (applyValues);

        const auto macros = v.getChildWithName ("macro_controls");

        if (! macros.isValid())
            return;

        for (int i = 0; i < juce::jmin (numMacroControls, macros.getNumChildren()); ++i)
            macroControls[(size_t) i]->restoreFromValueTree (macros.getChild (i));
    }

private:
    std::array<std::unique_ptr<MacroControlData>, numMacroControls> macroControls;
};

} // namespace quor
