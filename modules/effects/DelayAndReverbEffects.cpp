#include "modules/effects/DelayAndReverbEffects.h"

#include "modules/effects/EffectValueTexts.h"

namespace quor
{

SimpleReverbEffect::SimpleReverbEffect (MainController* mc, const juce::String& id)
    : PartialMasterEffect (mc, id)
{
    finaliseModChains();
}

//==============================================================================
ConvolutionEffect::ConvolutionEffect (MainController* mc, const juce::String& id)
    : PartialMasterEffect (mc, id),
      AudioSampleProcessor (mc, nullptr)
{
    finaliseModChains();
}

//==============================================================================
DelayEffect::DelayEffect (MainController* mc, const juce::String& id)
    : PartialMasterEffect (mc, id)
{
    finaliseModChains();
}

//==============================================================================
ChorusEffect::ChorusEffect (MainController* mc, const juce::String& id)
    : PartialMasterEffect (mc, id)
{
    finaliseModChains();
}

//==============================================================================
PhaseFX::PhaseFX (MainController* mc, const juce::String& id)
    : PartialMasterEffect (mc, id)
{
    editorStateIdentifiers.add ("PhaseModulationChainShown");

    modChains.addChain (this, "Phase Modulation", ModulatorChain::BufferedChain::Normal, Modulation::GainMode);
    finaliseModChains();

    modChains[0].checkForConstantBlocks = true;
    phaseChain = &getInternalChain (0);
    phaseChain->setTableValueConverter (EffectValueTexts::frequencyRange (*this, Frequency1, Frequency2));
}

} // namespace quor
