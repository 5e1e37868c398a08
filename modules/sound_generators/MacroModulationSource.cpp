#include "modules/sound_generators/MacroModulationSource.h"

namespace quor
{

MacroModulationSource::MacroModulationSource (MainController* mc, const juce::String& id, int numVoicesToUse)
    : PartialSoundGenerator (mc, id, numVoicesToUse)
{
    for (int i = 1; i <= numMacroChains; ++i)
        modChains.addChain (this, "Macro " + juce::String (i), ModulatorChain::BufferedChain::Normal, Modulation::GainMode);

    addVoicesOfType<MacroModulationSourceVoice>();
    addSound (new MacroModulationSourceSound());
    finaliseGenerator();
}

} // namespace quor
