#pragma once

#include "core/module_model/FactoryType.h"

namespace quor
{

/** Lists and creates the eight built-in compiled script processors. Owned by the MIDI processor
    factory, whose type indices it continues: its first type is index 4. It never has a
    constrainer of its own.

    Built and used outside the audio thread.
*/
class HardcodedScriptFactoryType : public FactoryType
{
public:
    explicit HardcodedScriptFactoryType (Processor* ownerProcessor);

    /** For the indices 4 ... 11, the processor of that type with the owner as its sound
        generator (none when the owner is not one); none for any other index or once the owner
        is gone.
    */
    Processor* createProcessor (int typeIndex, const juce::String& id) override;

    const juce::Array<ProcessorEntry>& getTypeNames() const override    { return typeNames; }

    /** The index of the first type in the MIDI processor factory's table. */
    static constexpr int firstTypeIndex = 4;

private:
    juce::Array<ProcessorEntry> typeNames;
};

} // namespace quor
