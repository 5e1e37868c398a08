#include "modules/effects/UtilityEffects.h"

#include "core/controller/MainController.h"

namespace quor
{

EmptyFX::EmptyFX (MainController* mc, const juce::String& id)
    : PartialMasterEffect (mc, id)
{
    finaliseModChains();
}

//==============================================================================
AnalyserEffect::AnalyserEffect (MainController* mc, const juce::String& id)
    : PartialMasterEffect (mc, id),
      ProcessorWithStaticExternalData (mc, 0, 0)
{
    finaliseModChains();

    auto* display = getDisplayBuffer (0);
    display->setGlobalUIUpdater (mc->getGlobalUIUpdater());
    display->setRingBufferSize (displayChannels, displaySamples);
}

//==============================================================================
MidiMetronome::MidiMetronome (MainController* mc, const juce::String& id)
    : PartialMasterEffect (mc, id)
{
    finaliseModChains();
}

} // namespace quor
