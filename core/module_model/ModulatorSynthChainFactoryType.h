#pragma once

#include "core/module_model/FactoryType.h"

namespace quor
{

/** The factory of every container of sound generators: the table of the 13 generator types
    that the root synth chain and synth groups may hold, and their creator. Every generator it
    makes gets the factory's voice count, except the send container, which always has one.

    Owned by its chain; the owner is held weakly. Built and used outside the audio thread.
*/
class ModulatorSynthChainFactoryType : public FactoryType
{
public:
    ModulatorSynthChainFactoryType (int numVoicesToUse, Processor* ownerProcessor);
    ~ModulatorSynthChainFactoryType() override;

    /** A new sound generator of the type at typeIndex, owned by the caller; null for an index
        outside the table or once the owner is gone. The generator is made with the owner's
        controller and neither prepared nor parented.
    */
    Processor* createProcessor (int typeIndex, const juce::String& id) override;

    const juce::Array<ProcessorEntry>& getTypeNames() const override    { return typeNames; }

    int getNumVoices() const noexcept                                   { return numVoices; }

private:
    /** The 13 generator types in their fixed order; a row's index is its type index. */
    void fillTypeNameList();

    juce::Array<ProcessorEntry> typeNames;
    const int numVoices;
};

} // namespace quor
