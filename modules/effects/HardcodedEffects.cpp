#include "modules/effects/HardcodedEffects.h"

namespace quor
{

namespace
{
    constexpr int networkConnectionLimit = 16;
}

HardcodedMasterFX::HardcodedMasterFX (MainController* mc, const juce::String& id)
    : PartialMasterEffect (mc, id),
      HardcodedSwappableEffect (mc, false)
{
    finaliseModChains();

    getMatrix().setConnectionLimit (networkConnectionLimit);
    channelCountMatch = refreshConnectedChannels();
}

//==============================================================================
HardcodedPolyphonicFX::HardcodedPolyphonicFX (MainController* mc, const juce::String& id, int voiceCount)
    : PartialVoiceEffect (mc, id, voiceCount),
      HardcodedSwappableEffect (mc, true)
{
    finaliseModChains();

    getMatrix().setConnectionLimit (networkConnectionLimit);
    getMatrix().init();
    channelCountMatch = refreshConnectedChannels();
}

} // namespace quor
