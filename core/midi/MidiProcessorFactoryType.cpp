#include "core/midi/MidiProcessorFactoryType.h"

#include "modules/midi_processors/ChokeGroupProcessor.h"
#include "modules/midi_processors/HardcodedScriptFactoryType.h"
#include "modules/midi_processors/MidiPlayer.h"
#include "modules/midi_processors/Transposer.h"
#include "modules/sound_generators/ModulatorSynth.h"
#include "scripting/processors/JavascriptMidiProcessor.h"

namespace quor
{

MidiProcessorFactoryType::MidiProcessorFactoryType (Processor* ownerProcessor)
    : FactoryType (ownerProcessor),
      hardcodedScripts (std::make_unique<HardcodedScriptFactoryType> (ownerProcessor))
{
    typeNames.add ({ "ScriptProcessor", "Script Processor" });
    typeNames.add ({ "Transposer", "Transposer" });
    typeNames.add ({ "MidiPlayer", "MIDI Player" });
    typeNames.add ({ "ChokeGroupProcessor", "Choke Group Processor" });
    typeNames.addArray (hardcodedScripts->getAllowedTypes());
}

MidiProcessorFactoryType::~MidiProcessorFactoryType()
{
    typeNames.clear();
    hardcodedScripts.reset();
}

int MidiProcessorFactoryType::fillPopupMenu (juce::PopupMenu& m, int startIndex)
{
    const auto allowed = getAllowedTypes();

    for (int i = 0; i < 4; ++i)
        m.addItem (startIndex + i, i < allowed.size() ? allowed.getReference (i).name : juce::String(), true, false);

    juce::PopupMenu hardcodedMenu;
    const auto result = hardcodedScripts->fillPopupMenu (hardcodedMenu, startIndex + 4);
    m.addSubMenu ("Hardcoded Scripts", hardcodedMenu);
    return result;
}

Processor* MidiProcessorFactoryType::createProcessor (int typeIndex, const juce::String& id)
{
    if (typeIndex >= HardcodedScriptFactoryType::firstTypeIndex)
        return dynamic_cast<MidiProcessor*> (hardcodedScripts->createProcessor (typeIndex, id));

    auto* ownerModule = getOwner();

    if (ownerModule == nullptr)
        return nullptr;

    auto* mc = ownerModule->getMainController();
    MidiProcessor* p = nullptr;

    switch (typeIndex)
    {
        case 0:  p = new JavascriptMidiProcessor (mc, id); break;
        case 1:  p = new Transposer (mc, id); break;
        case 2:  p = new MidiPlayer (mc, id); break;
        case 3:  p = new ChokeGroupProcessor (mc, id); break;
        default: return nullptr;
    }

    p->setOwnerSynth (dynamic_cast<ModulatorSynth*> (ownerModule));
    return p;
}

} // namespace quor
