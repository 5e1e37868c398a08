#include "scripting/processors/JavascriptSynthesiser.h"

namespace quor
{

JavascriptSynthesiser::JavascriptSynthesiser (MainController* mc, const juce::String& id, int numVoicesToUse)
    : PartialSoundGenerator (mc, id, numVoicesToUse)
{
    modChains.addChain (this, "Extra1", ModulatorChain::BufferedChain::Normal, Modulation::GainMode);
    modChains.addChain (this, "Extra2", ModulatorChain::BufferedChain::Normal, Modulation::GainMode);

    for (auto name : { "contentShown", "onInitOpen", "onControlOpen" })
        editorStateIdentifiers.add (name);

    addVoicesOfType<Voice>();
    addSound (new Sound());
    finaliseGenerator();

    for (int i = 0; i < getNumExtraChains(); ++i)
        getExtraChain (i)->setColour (juce::Colour (0xff888888));
}

} // namespace quor
