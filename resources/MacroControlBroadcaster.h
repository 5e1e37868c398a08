#pragma once

#include <juce_core/juce_core.h>

#include <array>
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
        explicit MacroControlData (int index) : macroIndex (index) {}

        int getMacroIndex() const noexcept     { return macroIndex; }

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

private:
    std::array<std::unique_ptr<MacroControlData>, numMacroControls> macroControls;
};

} // namespace quor
