#include "modules/sound_generators/SendContainer.h"

#include "core/controller/LockHelpers.h"
#include "core/modulation/ModulatorFactoryTypes.h"

namespace quor
{

SendContainer::SendContainer (MainController* mc, const juce::String& id)
    : ModulatorSynth (mc, id, 1)
{
    finaliseModChains();
    getMatrix().setAllowResize (true);

    // Without voices nothing here receives notes: the effects, and the modulators inside them,
    // may not be of the kinds that need them.
    getEffectChain()->getFactoryType()->setConstrainer (new NoMidiInputConstrainer(), true);
    getEffectChain()->setRenderVoiceEffectsMonophonically (true);
}

SendContainer::~SendContainer()
{
    masterReference.clear();
}

void SendContainer::prepareToPlay (double newSampleRate, int samplesPerBlock)
{
    if (samplesPerBlock <= 0)
        return;

    LockHelpers::SafeLock audioLock (getMainController(), LockHelpers::Type::AudioLock, isOnAir());

    ModulatorSynth::prepareToPlay (newSampleRate, samplesPerBlock);

    internalBuffer.setSize (getMatrix().getNumSourceChannels(), samplesPerBlock, false, true, true);
    internalBuffer.setNotClear();
    internalBuffer.clear();
    internalBufferIsClear = true;

    renderedSincePrepare.store (false);
}

void SendContainer::numSourceChannelsChanged()
{
    prepareToPlay (getSampleRate(), getBlockSize());
}

void SendContainer::renderNextBlock (juce::AudioSampleBuffer& outputBuffer, const EventBuffer& inputEvents)
{
    renderedSincePrepare.store (true);
    preprocessEventBuffer (inputEvents, outputBuffer.getNumSamples());

    const auto numSamples = juce::jmin (outputBuffer.getNumSamples(), internalBuffer.getNumSamples());
    auto* target = &internalBuffer;
    juce::AudioSampleBuffer view;

    if (numSamples < internalBuffer.getNumSamples())
    {
        // Up to 32 channel pointers live inside the view; the matrix allows 16.
        view.setDataToReferTo (internalBuffer.getArrayOfWritePointers(), internalBuffer.getNumChannels(), numSamples);
        target = &view;
        internalBufferIsClear = false;
    }

    auto& fx = *getEffectChain();
    fx.renderNextBlock (*target, 0, numSamples);
    fx.renderMasterEffects (*target);

    // An effect that writes into the buffer marks it (a reverb still sounding after the sends
    // stopped), so its output is mixed too.
    if (! internalBuffer.hasBeenCleared())
        internalBufferIsClear = false;

    const auto& matrix = getMatrix();
    const auto numChannels = juce::jmin (internalBuffer.getNumChannels(), matrix.getNumSourceChannels());

    if (numSamples > 0 && ! internalBufferIsClear)
    {
        for (int i = 0; i < numChannels; ++i)
        {
            const auto d = matrix.getConnectionForSourceChannel (i);

            if (d < 0 || d >= matrix.getNumDestinationChannels() || d >= outputBuffer.getNumChannels())
                continue;

            outputBuffer.addFrom (d, 0, internalBuffer.getReadPointer (i), numSamples);
        }
    }

    getMatrix().handleDisplayValues (*target, outputBuffer, true);
    updatePeakMeters (numSamples);

    if (! internalBufferIsClear)
    {
        internalBuffer.setNotClear();
        internalBuffer.clear();
        internalBufferIsClear = true;
    }
}

} // namespace quor
