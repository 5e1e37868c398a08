#pragma once

#include "core/module_model/FactoryType.h"

namespace quor
{

/** The factory of every effect chain: the table of effect module types and their creator. Every
    sound generator gives its effect chain one, made with the generator's voice count, which it
    hands to the polyphonic effects it creates.

    Owned by the chain; the owner module is held weakly. Built and used outside the audio thread.
*/
class EffectProcessorChainFactoryType : public FactoryType
{
public:
    EffectProcessorChainFactoryType (int numVoicesToUse, Processor* ownerProcessor);
    ~EffectProcessorChainFactoryType() override;

    /** A new effect of the type at typeIndex, or null for an index outside the table. */
    Processor* createProcessor (int typeIndex, const juce::String& id) override;

    const juce::Array<ProcessorEntry>& getTypeNames() const override    { return typeNames; }

    int getNumVoices() const noexcept                                   { return numVoices; }

private:
    juce::Array<ProcessorEntry> typeNames;
    const int numVoices;
};

} // namespace quor
