#include "modules/sound_generators/WavetableSynth.h"

namespace quor
{

WavetableSynth::WavetableSynth (MainController* mc, const juce::String& id, int numVoicesToUse)
    : PartialSoundGenerator (mc, id, numVoicesToUse)
{
    modChains.addChain (this, "Table Index", ModulatorChain::BufferedChain::Normal, Modulation::GainMode);
    modChains.addChain (this, "Table Index Bipolar", ModulatorChain::BufferedChain::Normal, Modulation::PanMode);

    for (auto name : { "HqMode", "LoadedBankIndex", "TableIndexValue", "RefreshMipmap" })
        parameterNames.add (name);

    editorStateIdentifiers.add ("TableIndexChainShown");

    addVoicesOfType<WavetableSynthVoice>();
    finaliseGenerator();
}

} // namespace quor
