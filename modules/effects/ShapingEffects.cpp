#include "modules/effects/ShapingEffects.h"

#include "core/modulation/ModulatorFactoryTypes.h"

namespace quor
{

SaturatorEffect::SaturatorEffect (MainController* mc, const juce::String& id)
    : PartialMasterEffect (mc, id)
{
    editorStateIdentifiers.add ("SaturationChainShown");

    modChains.addChain (this, "Saturation Modulation", ModulatorChain::BufferedChain::Normal, Modulation::GainMode);
    finaliseModChains();

    modChains[0].checkForConstantBlocks = true;
    modChains[0].useMonophonicBufferDirectly = false;

    saturationChain = &getInternalChain (0);
    saturationChain->setFactoryType (new TimeVariantModulatorFactoryType (Modulation::GainMode, this));
}

//==============================================================================
ShapeFX::ShapeFX (MainController* mc, const juce::String& id)
    : PartialMasterEffect (mc, id),
      LookupTableProcessor (mc, 1)
{
    finaliseModChains();
}

//==============================================================================
PolyshapeFX::PolyshapeFX (MainController* mc, const juce::String& id, int voiceCount)
    : PartialVoiceEffect (mc, id, voiceCount),
      ProcessorWithStaticExternalData (mc, numTables, 0)
{
    modChains.addChain (this, "Drive Modulation", ModulatorChain::BufferedChain::Normal, Modulation::GainMode);
    finaliseModChains();

    modChains[0].checkForConstantBlocks = true;
}

//==============================================================================
DynamicsEffect::DynamicsEffect (MainController* mc, const juce::String& id)
    : PartialMasterEffect (mc, id)
{
    finaliseModChains();
}

} // namespace quor
