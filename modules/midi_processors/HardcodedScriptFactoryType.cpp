#include "modules/midi_processors/HardcodedScriptFactoryType.h"

#include "modules/midi_processors/HardcodedScripts.h"
#include "modules/sound_generators/ModulatorSynth.h"

namespace quor
{

HardcodedScriptFactoryType::HardcodedScriptFactoryType (Processor* ownerProcessor)
    : FactoryType (ownerProcessor)
{
    typeNames.add ({ "LegatoWithRetrigger", "Legato with Retrigger" });
    typeNames.add ({ "CCSwapper", "CC Swapper" });
    typeNames.add ({ "ReleaseTrigger", "Release Trigger" });
    typeNames.add ({ "CC2Note", "MIDI CC to Note Generator" });
    typeNames.add ({ "ChannelFilter", "MIDI Channel Filter" });
    typeNames.add ({ "ChannelSetter", "MIDI Channel Setter" });
    typeNames.add ({ "MidiMuter", "MidiMuter" });
    typeNames.add ({ "Arpeggiator", "Arpeggiator" });
}

Processor* HardcodedScriptFactoryType::createProcessor (int typeIndex, const juce::String& id)
{
    auto* ownerModule = getOwner();

    if (ownerModule == nullptr)
        return nullptr;

    auto* mc = ownerModule->getMainController();
    auto* synth = dynamic_cast<ModulatorSynth*> (ownerModule);

    switch (typeIndex)
    {
        case firstTypeIndex:        return new LegatoProcessor (mc, id, synth);
        case firstTypeIndex + 1:    return new CCSwapper (mc, id, synth);
        case firstTypeIndex + 2:    return new ReleaseTriggerScriptProcessor (mc, id, synth);
        case firstTypeIndex + 3:    return new CCToNoteProcessor (mc, id, synth);
        case firstTypeIndex + 4:    return new ChannelFilterScriptProcessor (mc, id, synth);
        case firstTypeIndex + 5:    return new ChannelSetterScriptProcessor (mc, id, synth);
        case firstTypeIndex + 6:    return new MuteAllScriptProcessor (mc, id, synth);
        case firstTypeIndex + 7:    return new Arpeggiator (mc, id, synth);
        default:                    return nullptr;
    }
}

} // namespace quor
