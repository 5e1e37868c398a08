#include "scripting/processors/JavascriptEffects.h"

namespace quor
{

JavascriptMasterEffect::JavascriptMasterEffect (MainController* mc, const juce::String& id)
    : PartialMasterEffect (mc, id)
{
    finaliseModChains();
    getMatrix().setConnectionLimit (16);
}

JavascriptPolyphonicEffect::JavascriptPolyphonicEffect (MainController* mc, const juce::String& id, int voiceCount)
    : PartialVoiceEffect (mc, id, voiceCount)
{
    finaliseModChains();
}

} // namespace quor
