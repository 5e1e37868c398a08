#pragma once

#include "core/module_model/FactoryType.h"

#include <memory>

namespace quor
{

class HardcodedScriptFactoryType;

/** The factory of a sound generator's MIDI processor chain: script processors, the transposer,
    the MIDI player, the choke group processor and, through the `HardcodedScriptFactoryType` it
    owns, the eight built-in compiled script processors, whose types follow its own in its table.

    Made for the sound generator that owns the chain, which it holds by weak reference. Owned by
    the chain; built and used outside the audio thread.
*/
class MidiProcessorFactoryType : public FactoryType
{
public:
    explicit MidiProcessorFactoryType (Processor* ownerProcessor);
    ~MidiProcessorFactoryType() override;

    /** Four items for the first four allowed types (empty texts where there are fewer), then the
        built-in scripts in a sub-menu "Hardcoded Scripts". Returns the first free item id after
        the sub-menu.
    */
    int fillPopupMenu (juce::PopupMenu& m, int startIndex = 1) override;

    /** A new processor of the type at typeIndex whose owner synth is the owning sound generator
        (null when the owner is not one), or null for an unknown index or a gone owner.
    */
    Processor* createProcessor (int typeIndex, const juce::String& id) override;

    const juce::Array<ProcessorEntry>& getTypeNames() const override    { return typeNames; }

private:
    juce::Array<ProcessorEntry> typeNames;
    std::unique_ptr<HardcodedScriptFactoryType> hardcodedScripts;
};

} // namespace quor
