#include "modules/sound_generators/SilentSynth.h"

#include "core/controller/MainController.h"

namespace quor
{

SilentVoice::SilentVoice (ModulatorSynth* owner, int voiceIndexToUse)
    : ModulatorSynthVoice (owner, voiceIndexToUse)
{
    voiceBuffer.setSize (owner->getMatrix().getNumSourceChannels(), 0);
}

void SilentVoice::calculateBlock (int startSample, int numSamples)
{
    // A buffer nobody wrote into since the last clear is still silent.
    if (! voiceBuffer.hasBeenCleared())
    {
        if (startSample == 0 && numSamples == voiceBuffer.getNumSamples())
            voiceBuffer.clear();
        else
            for (int c = 0; c < voiceBuffer.getNumChannels(); ++c)
                voiceBuffer.clear (c, startSample, numSamples);
    }

    getOwnerSynth()->getEffectChain()->renderVoice (voiceIndex, voiceBuffer, startSample, numSamples);
}

void SilentVoice::prepareToPlay (int blockSize, double newSampleRate)
{
    const auto numChannels = getOwnerSynth()->getMatrix().getNumSourceChannels();

    if (numChannels != voiceBuffer.getNumChannels())
    {
        voiceBuffer.setSize (numChannels, juce::jmax (0, blockSize), false, false, false);
        voiceBuffer.clear();
    }

    ModulatorSynthVoice::prepareToPlay (blockSize, newSampleRate);
}

void SilentVoice::checkRelease()
{
    if (isBeingKilled() && getKillFadeLevel() > -0.001f && getKillFadeLevel() < 0.001f)
    {
        resetVoice();
        return;
    }

    if (getOwnerSynth()->getEffectChain()->hasTailingVoiceEffects())
        return;

    resetVoice();
}

//==============================================================================
SilentSynth::SilentSynth (MainController* mc, const juce::String& id, int numVoicesToUse)
    : PartialSoundGenerator (mc, id, numVoicesToUse)
{
    addVoicesOfType<SilentVoice>();
    addSound (new SilentSound());
    finaliseGenerator();

    getGainChain()->setBypassed (true, dispatch::DispatchType::notSpecified);
    getPitchChain()->setBypassed (true, dispatch::DispatchType::notSpecified);
}

void SilentSynth::preVoiceRendering (int startSample, int numSamples)
{
    getEffectChain()->preRenderCallback (startSample, numSamples);
}

void SilentSynth::numSourceChannelsChanged()
{
    // The audio thread renders into these buffers; it must not see them half resized.
    const juce::ScopedLock sl (getMainController()->getLock());

    const auto numChannels = getMatrix().getNumSourceChannels();

    if (getSampleRate() > 0.0)
        for (auto* v : voices)
            static_cast<ModulatorSynthVoice*> (v)->prepareToPlay (getBlockSize(), getSampleRate());

    if (internalBuffer.getNumSamples() > 0)
        internalBuffer.setSize (numChannels, internalBuffer.getNumSamples(), true, true, false);

    auto* fx = getEffectChain();

    for (int i = 0; i < fx->getNumChildProcessors(); ++i)
    {
        if (auto* routable = dynamic_cast<RoutableProcessor*> (fx->getChildProcessor (i)))
        {
            routable->getMatrix().setNumSourceChannels (numChannels);
            routable->getMatrix().setNumDestinationChannels (numChannels);
        }
    }
}

} // namespace quor
