#include "modules/sound_generators/SendEffect.h"

#include "core/controller/MainController.h"
#include "core/module_model/ProcessorIterator.h"
#include "modules/sound_generators/ModulatorSynthChain.h"
#include "modules/sound_generators/SendContainer.h"

#include <cmath>

namespace quor
{

namespace
{
    const juce::Identifier gainId ("Gain");
    const juce::Identifier channelOffsetId ("ChannelOffset");
    const juce::Identifier sendIndexId ("SendIndex");
    const juce::Identifier smoothingId ("Smoothing");

    constexpr float silentDecibels = -100.0f;
}

SendEffect::SendEffect (MainController* mc, const juce::String& id)
    : MasterEffectProcessor (mc, id)
{
    for (const auto& name : { gainId, channelOffsetId, sendIndexId, smoothingId })
        parameterNames.add (name);

    modChains.addChain (this, "Send Modulation", ModulatorChain::BufferedChain::Normal, Modulation::GainMode);
    finaliseModChains();

    sendChain = modChains[0].getChain();
    getMatrix().setConnectionLimit (-1);
}

//==============================================================================
float SendEffect::getAttribute (int index) const
{
    switch (index)
    {
        case Gain:          return juce::Decibels::gainToDecibels (targetGain.load(), silentDecibels);
        case ChannelOffset: return (float) channelOffset.load();
        case SendIndex:     return (float) sendIndex.load();
        case Smoothing:     return smoothing.load() ? 1.0f : 0.0f;
        default:            return 0.0f;
    }
}

void SendEffect::setInternalAttribute (int index, float newValue)
{
    switch (index)
    {
        case Gain:
            targetGain.store (newValue > silentDecibels ? std::pow (10.0f, newValue / 20.0f) : 0.0f);
            break;

        case ChannelOffset:
            channelOffset.store ((int) newValue);
            break;

        case SendIndex:
            setSendIndex ((int) newValue);
            break;

        case Smoothing:
            smoothing.store (newValue > 0.5f);
            break;

        default:
            break;
    }
}

float SendEffect::getDefaultValue (int index) const
{
    switch (index)
    {
        case Gain:      return silentDecibels;
        case Smoothing: return 1.0f;
        default:        return 0.0f;
    }
}

juce::ValueTree SendEffect::exportAsValueTree() const
{
    auto v = MasterEffectProcessor::exportAsValueTree();

    v.setProperty (gainId, getAttribute (Gain), nullptr);
    v.setProperty (channelOffsetId, getAttribute (ChannelOffset), nullptr);
    v.setProperty (sendIndexId, getAttribute (SendIndex), nullptr);
    v.setProperty (smoothingId, getAttribute (Smoothing), nullptr);
    return v;
}

void SendEffect::restoreFromValueTree (const juce::ValueTree& v)
{
    MasterEffectProcessor::restoreFromValueTree (v);

    // A stored effect without a gain restores it as 0 dB, as presets expect.
    setInternalAttribute (Gain, (float) v.getProperty (gainId, 0.0f));
    setInternalAttribute (ChannelOffset, (float) v.getProperty (channelOffsetId, 0.0f));
    setInternalAttribute (SendIndex, (float) v.getProperty (sendIndexId, 0.0f));
    setInternalAttribute (Smoothing, (float) v.getProperty (smoothingId, 1.0f));
}

//==============================================================================
void SendEffect::prepareToPlay (double newSampleRate, int newBlockSize)
{
    MasterEffectProcessor::prepareToPlay (newSampleRate, newBlockSize);

    const auto numSteps = (int) std::floor (newSampleRate / (double) juce::jmax (1, newBlockSize) * 0.08);
    smoothingSteps.store (juce::jmax (0, numSteps));

    sendGain.reset (smoothingSteps.load());
    sendGain.setCurrentAndTargetValue (targetGain.load());

    if (sendIndex.load() != 0 && getSendContainer() == nullptr)
        setSendIndex (sendIndex.load());
}

void SendEffect::setSoftBypass (bool shouldBeSoftBypassed, bool useRamp)
{
    softBypassRequested.store (shouldBeSoftBypassed);
    MasterEffectProcessor::setSoftBypass (shouldBeSoftBypassed, useRamp);
}

//==============================================================================
void SendEffect::setSendIndex (int newSendIndex)
{
    sendIndex.store (newSendIndex);

    SendContainer* found = nullptr;

    if (newSendIndex >= 1)
    {
        Processor::Iterator<SendContainer> iter (getMainController()->getMainSynthChain());

        for (int i = 0; i < newSendIndex; ++i)
            if ((found = iter.getNextProcessor()) == nullptr)
                break;
    }

    const SimpleReadWriteLock::ScopedWriteLock sl (containerLock);
    container = found;
}

SendContainer* SendEffect::getSendContainer() const
{
    const SimpleReadWriteLock::ScopedReadLock sl (containerLock);
    return container.get();
}

void SendEffect::updateGainTarget() noexcept
{
    const auto target = targetGain.load();

    if (target == sendGain.getTargetValue())
        return;

    if (smoothingSteps.load() < 1)
        sendGain.setCurrentAndTargetValue (target);
    else
        sendGain.setTargetValue (target);
}

void SendEffect::applyEffect (juce::AudioSampleBuffer& buffer, int startSample, int numSamples)
{
    const SimpleReadWriteLock::ScopedTryReadLock sl (containerLock);

    if (! sl)
        return;

    auto* c = container.get();

    if (c == nullptr)
        return;

    updateGainTarget();

    auto g0 = sendGain.getCurrentValue();
    auto g1 = sendGain.getNextValue();

    if (! smoothing.load())
        g0 = g1 = sendGain.getTargetValue();

    const auto& modulation = modChains[0];
    auto m0 = modulation.constantValue;
    auto m1 = m0;

    if (modulation.output != nullptr && numSamples > 0)
    {
        m0 = modulation.output[startSample];
        m1 = modulation.output[startSample + numSamples - 1];
    }

    const auto bypassRequested = softBypassRequested.load();
    const auto a = wasSoftBypassed ? 0.0f : g0 * m0;
    const auto b = bypassRequested ? 0.0f : g1 * m1;
    wasSoftBypassed = bypassRequested;

    if (! c->isRendering())
        return;

    auto& destination = c->internalBuffer;
    const auto numDestinationChannels = destination.getNumChannels();
    const auto numToAdd = juce::jmin (numSamples, destination.getNumSamples() - startSample);

    if (numDestinationChannels == 0 || numToAdd < 1)
        return;

    const auto d = juce::jlimit (0, juce::jmax (0, numDestinationChannels - 2), channelOffset.load());
    const auto numChannels = juce::jmin (buffer.getNumChannels(), 2, numDestinationChannels - d);

    if (a != b)
    {
        for (int ch = 0; ch < numChannels; ++ch)
            destination.addFromWithRamp (d + ch, startSample, buffer.getReadPointer (ch, startSample), numToAdd, a, b);

        c->internalBufferIsClear = false;
        return;
    }

    if (a == 0.0f || buffer.hasBeenCleared())
        return;

    const auto destinationIsClear = c->internalBufferIsClear;

    for (int ch = 0; ch < numChannels; ++ch)
    {
        if (destinationIsClear)
            destination.copyFrom (d + ch, startSample, buffer.getReadPointer (ch, startSample), numToAdd, a);
        else
            destination.addFrom (d + ch, startSample, buffer.getReadPointer (ch, startSample), numToAdd, a);
    }

    c->internalBufferIsClear = false;
}

} // namespace quor
