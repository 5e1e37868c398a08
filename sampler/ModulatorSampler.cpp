#include "sampler/ModulatorSampler.h"

namespace quor
{

ModulatorSampler::ModulatorSampler (MainController* mc, const juce::String& id, int numVoicesToUse)
    : ModulatorSynth (mc, id, numVoicesToUse),
      voiceAmount (numVoicesToUse)
{
    finaliseModChains();

    // The voice amount is notified on its own attribute slot.
    getDispatcher().setNumAttributes ((uint16_t) (VoiceAmount + 1));
}

ModulatorSampler::~ModulatorSampler() = default;

float ModulatorSampler::getAttribute (int index) const
{
    if (index == VoiceAmount)
        return (float) voiceAmount.load();

    return ModulatorSynth::getAttribute (index);
}

void ModulatorSampler::setInternalAttribute (int index, float newValue)
{
    if (index == VoiceAmount)
    {
        voiceAmount.store ((int) newValue);
        return;
    }

    ModulatorSynth::setInternalAttribute (index, newValue);
}

} // namespace quor
