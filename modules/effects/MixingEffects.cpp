#include "modules/effects/MixingEffects.h"

#include "modules/effects/EffectValueTexts.h"

namespace quor
{

StereoEffect::StereoEffect (MainController* mc, const juce::String& id, int voiceCount)
    : PartialVoiceEffect (mc, id, voiceCount)
{
    editorStateIdentifiers.add ("PanChainShown");

    modChains.addChain (this, "Pan Modulation", ModulatorChain::BufferedChain::Normal, Modulation::PanMode);
    finaliseModChains();

    auto& pan = modChains[0];
    pan.checkForConstantBlocks = true;
    pan.includeMonophonicValues = true;
    pan.useMonophonicBufferDirectly = false;

    getInternalChain (0).setTableValueConverter (EffectValueTexts::balance (*this, Pan));
}

//==============================================================================
GainEffect::GainEffect (MainController* mc, const juce::String& id)
    : PartialMasterEffect (mc, id)
{
    editorStateIdentifiers.add ("GainChainShown");
    editorStateIdentifiers.add ("DelayChainShown");
    editorStateIdentifiers.add ("WidthChainShown");
    editorStateIdentifiers.add ("BalanceChainShown");

    modChains.addChain (this, "Gain Modulation", ModulatorChain::BufferedChain::Normal, Modulation::GainMode);
    modChains.addChain (this, "Delay Modulation", ModulatorChain::BufferedChain::Normal, Modulation::GainMode);
    modChains.addChain (this, "Width Modulation", ModulatorChain::BufferedChain::Normal, Modulation::GainMode);
    modChains.addChain (this, "Pan Modulation", ModulatorChain::BufferedChain::Normal, Modulation::PanMode);
    finaliseModChains();

    gainChain = &getInternalChain (GainChain);
    delayChain = &getInternalChain (DelayChain);
    widthChain = &getInternalChain (WidthChain);
    balanceChain = &getInternalChain (BalanceChain);

    gainChain->setTableValueConverter (EffectValueTexts::gainInDecibels (*this, Gain));
    delayChain->setTableValueConverter (EffectValueTexts::delayTime (*this, Delay));
    widthChain->setTableValueConverter (EffectValueTexts::stereoWidth (*this, Width));
    balanceChain->setTableValueConverter (EffectValueTexts::balance (*this, Balance));
}

//==============================================================================
RouteEffect::RouteEffect (MainController* mc, const juce::String& id)
    : PartialMasterEffect (mc, id)
{
    finaliseModChains();
}

} // namespace quor
