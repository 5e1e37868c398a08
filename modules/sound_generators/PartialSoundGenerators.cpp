#include "modules/sound_generators/PartialSoundGenerators.h"

namespace quor
{

PartialSynthVoice::PartialSynthVoice (ModulatorSynth* owner, int voiceIndexToUse)
    : ModulatorSynthVoice (owner, voiceIndexToUse)
{
    voiceBuffer.setSize (2, 0);
}

void PartialSynthVoice::calculateBlock (int startSample, int numSamples)
{
    if (startSample + numSamples > voiceBuffer.getNumSamples())
        return;

    for (int c = 0; c < voiceBuffer.getNumChannels(); ++c)
        voiceBuffer.clear (c, startSample, numSamples);
}

//==============================================================================
Processor* PartialSoundGenerator::getChildProcessor (int index)
{
    if (index < numInternalChains)
        return ModulatorSynth::getChildProcessor (index);

    return getExtraChain (index - numInternalChains);
}

const Processor* PartialSoundGenerator::getChildProcessor (int index) const
{
    return const_cast<PartialSoundGenerator*> (this)->getChildProcessor (index);
}

int PartialSoundGenerator::getNumExtraChains() const noexcept
{
    // The records exist once the chains are made; the gain and pitch records come first.
    return juce::jmax (0, modChains.size() - 2);
}

ModulatorChain* PartialSoundGenerator::getExtraChain (int index) const noexcept
{
    if (! juce::isPositiveAndBelow (index, getNumExtraChains()))
        return nullptr;

    return const_cast<PartialSoundGenerator*> (this)->modChains[index + 2].getChain();
}

void PartialSoundGenerator::finaliseGenerator()
{
    finaliseModChains();
    getDispatcher().setNumAttributes ((uint16_t) getNumParameters());
}

} // namespace quor
