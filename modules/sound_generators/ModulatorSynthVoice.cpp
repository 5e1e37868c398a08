#include "modules/sound_generators/ModulatorSynthVoice.h"

#include "core/controller/DeviceType.h"
#include "modules/sound_generators/ModulatorSynth.h"
#include "modules/sound_generators/UniformVoiceHandler.h"

#include <utility>

namespace quor
{

template <typename ValueType>
void ModulatorSynthVoice::Fade<ValueType>::startFade (ValueType newTarget, int numSteps) noexcept
{
    if (newTarget == target && numSteps == totalSteps)
        return;

    target = newTarget;
    totalSteps = remainingSteps = numSteps;

    if (remainingSteps > 0)
        step = (target - current) / (ValueType) remainingSteps;
    else
        current = target;
}

template struct ModulatorSynthVoice::Fade<float>;
template struct ModulatorSynthVoice::Fade<double>;

//==============================================================================
ModulatorSynthVoice::ModulatorSynthVoice (ModulatorSynth* owner, int voiceIndexToUse)
    : ownerSynth (owner), voiceIndex (voiceIndexToUse)
{
}

ModulatorSynthVoice::~ModulatorSynthVoice() = default;

void ModulatorSynthVoice::setStartState (const QuorEvent& e, double startTimeSeconds) noexcept
{
    startTime = startTimeSeconds;
    currentEvent = e;
    transposeAmount = e.getTransposeAmount();
    eventGain = ModulatorSynth::getEventGainFactor (e);
    eventPitchFactor = e.getPitchFactor();
    volumeFade.setImmediately (eventGain);
    pitchFade.setImmediately (eventPitchFactor);
}

void ModulatorSynthVoice::startNote (int, float, juce::SynthesiserSound*, int)
{
    killThisVoice = false;
    tailing = false;
    pitchDelta = 0.0;
    basePitchDelta = 0.0;
    voiceUptime = 0.0;
    active = true;
}

void ModulatorSynthVoice::stopNote (float, bool)
{
    tailing = true;

    for (auto& record : ownerSynth->getModChains())
    {
        auto* chain = record.getChain();

        if (chain == nullptr || chain->isBypassed())
            continue;

        const ModulatorChain::ActiveListsReader activeMods (*chain);

        if (activeMods->hasActiveVoiceStartMods() || activeMods->hasActiveEnvelopes()
            || activeMods->hasActiveMonophonicEnvelopes())
            chain->stopVoice (voiceIndex);
    }

    ownerSynth->getEffectChain()->stopVoice (voiceIndex);
    checkRelease();
}

void ModulatorSynthVoice::prepareToPlay (int blockSize, double newSampleRate)
{
    setCurrentPlaybackSampleRate (newSampleRate);

    if (blockSize <= 0)
        return;

    const auto mustResize = DeviceType::isAUv3() ? voiceBuffer.getNumSamples() != blockSize
                                                 : voiceBuffer.getNumSamples() < blockSize;

    if (mustResize)
    {
        voiceBuffer.setSize (voiceBuffer.getNumChannels(), blockSize, true, true, false);

        if (! voiceBuffer.hasBeenCleared())
            voiceBuffer.clear();
    }
}

void ModulatorSynthVoice::renderNextBlock (juce::AudioSampleBuffer& outputBuffer, int startSample, int numSamples)
{
    if (! active)
        return;

    calculateBlock (startSample, numSamples);
    applyEventGain (startSample, numSamples);

    if (killThisVoice)
        applyKillFade (startSample, numSamples);

    const auto numChannels = juce::jmin (outputBuffer.getNumChannels(), voiceBuffer.getNumChannels());

    for (int c = 0; c < numChannels; ++c)
        outputBuffer.addFrom (c, startSample, voiceBuffer, c, startSample, numSamples);

    checkRelease();
}

void ModulatorSynthVoice::applyEventGain (int startSample, int numSamples) noexcept
{
    const auto numChannels = voiceBuffer.getNumChannels();

    if (! volumeFade.isActive())
    {
        if (eventGain == 1.0f)
            return;

        for (int c = 0; c < numChannels; ++c)
            juce::FloatVectorOperations::multiply (voiceBuffer.getWritePointer (c, startSample), eventGain, numSamples);

        if (eventGain == 0.0f)
            killThisVoice = true;

        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        eventGain = volumeFade.tick();

        for (int c = 0; c < numChannels; ++c)
            voiceBuffer.getWritePointer (c)[startSample + i] *= eventGain;
    }
}

void ModulatorSynthVoice::applyKillFade (int startSample, int numSamples) noexcept
{
    const auto numChannels = voiceBuffer.getNumChannels();

    if (numChannels == 0)
    {
        killFadeLevel *= std::pow (killFadeFactor, (float) numSamples);
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        killFadeLevel *= killFadeFactor;

        for (int c = 0; c < numChannels; ++c)
            voiceBuffer.getWritePointer (c)[startSample + i] *= killFadeLevel;
    }
}

void ModulatorSynthVoice::checkRelease()
{
    if (killThisVoice && killFadeLevel > -0.001f && killFadeLevel < 0.001f)
    {
        resetVoice();
        return;
    }

    if (auto* gainChain = ownerSynth->getGainChain(); gainChain != nullptr && ! gainChain->isBypassed())
    {
        const ModulatorChain::ActiveListsReader activeMods (*gainChain);

        if (activeMods->hasActiveEnvelopes() && gainChain->isPlaying (voiceIndex))
            return;
    }

    if (ownerSynth->getEffectChain()->hasTailingVoiceEffects())
        return;

    resetVoice();
}

void ModulatorSynthVoice::deactivate()
{
    pitchDelta = 0.0;
    active = false;
}

void ModulatorSynthVoice::resetVoice()
{
    clearCurrentNote();

    for (auto* chain : { ownerSynth->getGainChain(), ownerSynth->getPitchChain() })
    {
        if (chain == nullptr || chain->isBypassed())
            continue;

        const ModulatorChain::ActiveListsReader activeMods (*chain);

        if (activeMods->hasActiveEnvelopes() || activeMods->hasActiveMonophonicEnvelopes())
            chain->reset (voiceIndex);
    }

    ownerSynth->getEffectChain()->reset (voiceIndex);

    pitchDelta = 0.0;
    voiceUptime = 0.0;
    startTime = std::numeric_limits<double>::max();
    tailing = false;
    active = false;
    killThisVoice = false;
    killFadeLevel = 1.0f;
    volumeFade.setImmediately (1.0f);
    pitchFade.setImmediately (1.0);

    ownerSynth->addToPendingRemoval (this);
    currentEvent = {};

    // Only a voice that took a slot gives it back, so resetting idle voices cannot free a slot
    // that another generator still plays on.
    if (std::exchange (holdsUniformSlot, false))
        if (auto* handler = ownerSynth->getUniformVoiceHandler())
            handler->releaseSlotUser (ownerSynth, voiceIndex);
}

} // namespace quor
