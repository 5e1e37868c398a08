#pragma once

#include "core/module_model/FactoryType.h"

namespace quor
{

/** The factory of a synth chain: the sound generator types a container can hold, created with
    the container's voice count.

    Owned by its chain; the owner is held weakly. Built and used outside the audio thread.
*/
class ModulatorSynthChainFactoryType : public FactoryType
{
public:
    ModulatorSynthChainFactoryType (int numVoicesToUse, Processor* ownerProcessor);
    ~ModulatorSynthChainFactoryType() override;

    /** A new sound generator of the type at typeIndex, or null. */
    Processor* createProcessor (int typeIndex, const juce::String& id) override;

    const juce::Array<ProcessorEntry>& getTypeNames() const override    { return typeNames; }

    int getNumVoices() const noexcept                                   { return numVoices; }

private:
    juce::Array<ProcessorEntry> typeNames;
    const int numVoices;
};

} // namespace quor
