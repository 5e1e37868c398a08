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

    /** A new effect of the type at typeIndex, owned by the caller; null for an index outside the
        table or once the owner is gone. Voice effects get the factory's voice count. The
        constrainer plays no part, and the effect is neither prepared nor parented.
    */
    Processor* createProcessor (int typeIndex, const juce::String& id) override;

    const juce::Array<ProcessorEntry>& getTypeNames() const override    { return typeNames; }

    int getNumVoices() const noexcept                                   { return numVoices; }

private:
    /** The 25 effect types in their fixed order; a row's index is its type index. */
    void fillTypeNameList();

    juce::Array<ProcessorEntry> typeNames;
    const int numVoices;
};

} // namespace quor
