#include "modules/effects/FilterEffects.h"

#include "core/controller/MainController.h"
#include "modules/effects/EffectValueTexts.h"

namespace quor
{

PolyFilterEffect::PolyFilterEffect (MainController* mc, const juce::String& id, int voiceCount)
    : PartialVoiceEffect (mc, id, voiceCount)
{
    editorStateIdentifiers.add ("FrequencyChainShown");
    editorStateIdentifiers.add ("GainChainShown");
    editorStateIdentifiers.add ("BipolarFreqChainShown");

    modChains.addChain (this, "Frequency Modulation", ModulatorChain::BufferedChain::Normal, Modulation::GainMode);
    modChains.addChain (this, "Gain Modulation", ModulatorChain::BufferedChain::Normal, Modulation::GainMode);
    modChains.addChain (this, "Bipolar Freq Modulation", ModulatorChain::BufferedChain::Normal, Modulation::PanMode);
    modChains.addChain (this, "Q Modulation", ModulatorChain::BufferedChain::Normal, Modulation::GainMode);

    finaliseModChains();

    for (auto& r : modChains)
        r.getChain()->getHandler()->addAfterChangeListener (this);

    getInternalChain (FrequencyChain).setTableValueConverter (EffectValueTexts::frequencyFromTwenty (*this, Frequency));
    getInternalChain (BipolarFrequencyChain).setTableValueConverter (EffectValueTexts::frequencyFromTwenty (*this, Frequency));
    getInternalChain (GainChain).setTableValueConverter (EffectValueTexts::bipolarGain (*this, Gain));
}

PolyFilterEffect::~PolyFilterEffect()
{
    for (auto& r : modChains)
        r.getChain()->getHandler()->removeAfterChangeListener (this);
}

void PolyFilterEffect::processorChanged (EventType, Processor*)
{
}

//==============================================================================
BaseHarmonicFilter::BaseHarmonicFilter (MainController* mc)
    : SliderPackProcessor (mc, numSliderPacks)
{
    updateSliderPacks();
}

BaseHarmonicFilter::~BaseHarmonicFilter() = default;

void BaseHarmonicFilter::dataLinked (DataType, int)
{
    updateSliderPacks();
}

void BaseHarmonicFilter::updateSliderPacks()
{
    for (int i = 0; i < numSliderPacks; ++i)
        sliderPacks[(size_t) i] = getSliderPack (i);
}

HarmonicFilter::HarmonicFilter (MainController* mc, const juce::String& id, int voiceCount)
    : PartialVoiceEffect (mc, id, voiceCount),
      BaseHarmonicFilter (mc)
{
    editorStateIdentifiers.add ("XFadeChainShown");
    modChains.addChain (this, "X-Fade Modulation", ModulatorChain::BufferedChain::Normal, Modulation::GainMode);
    finaliseModChains();
}

HarmonicMonophonicFilter::HarmonicMonophonicFilter (MainController* mc, const juce::String& id)
    : PartialMonophonicEffect (mc, id),
      BaseHarmonicFilter (mc)
{
    editorStateIdentifiers.add ("XFadeChainShown");
    modChains.addChain (this, "X-Fade Modulation", ModulatorChain::BufferedChain::Normal, Modulation::GainMode);
    finaliseModChains();
}

//==============================================================================
CurveEq::CurveEq (MainController* mc, const juce::String& id)
    : PartialMasterEffect (mc, id),
      ProcessorWithStaticExternalData (mc, 0, 0)
{
    finaliseModChains();

    auto* display = getDisplayBuffer (0);
    display->setRequestedClassIndex (fftDisplayClassIndex);
    display->setGlobalUIUpdater (mc->getGlobalUIUpdater());

    getMatrix().setConnectionLimit (-1);
}

} // namespace quor
