#include "modules/effects/UtilityEffects.h"

#include "core/controller/MainController.h"

#include <cmath>

namespace quor
{

EmptyFX::EmptyFX (MainController* mc, const juce::String& id)
    : PartialMasterEffect (mc, id)
{
    finaliseModChains();
}

//==============================================================================
AnalyserEffect::AnalyserEffect (MainController* mc, const juce::String& id)
    : MasterEffectProcessor (mc, id),
      ProcessorWithStaticExternalData (mc, 0, 0),
      ringBuffer (getDisplayBuffer (0))
{
    if (ringBuffer->getGlobalUIUpdater() == nullptr)
        ringBuffer->setGlobalUIUpdater (mc->getGlobalUIUpdater());

    parameterNames.add ("PreviewType");
    attributeDescriptions.add ("The index of the visualisation type.");
    parameterNames.add ("BufferSize");
    attributeDescriptions.add ("The buffer size of the internal ring buffer.");

    finaliseModChains();

    ringBuffer->setRingBufferSize (displayChannels, displaySamples);
}

AnalyserEffect::~AnalyserEffect() = default;

float AnalyserEffect::getAttribute (int index) const
{
    switch (index)
    {
        case PreviewType:   return (float) previewType.load();
        case BufferSize:    return (float) ringBuffer->getRingBufferSize();
        default:            return -1.0f;
    }
}

void AnalyserEffect::setInternalAttribute (int index, float newValue)
{
    // Truncating a non-finite value to int is undefined; such a value means nothing here.
    if (! std::isfinite (newValue))
        return;

    const auto value = static_cast<int> (juce::jlimit (-1.0e9f, 1.0e9f, newValue));

    if (index == BufferSize)
    {
        ringBuffer->setRingBufferSize (displayChannels, value);
    }
    else if (index == PreviewType)
    {
        if (value == previewType.load())
            return;

        previewType = value;

        if (value >= 2 && value <= 4)
            ringBuffer->setRequestedClassIndex (3005 - value);

        ringBuffer->updatePropertyObjectForClassIndex();
    }
}

juce::String AnalyserEffect::getAttributeDescription (int index) const
{
    return attributeDescriptions[index];
}

juce::ValueTree AnalyserEffect::exportAsValueTree() const
{
    auto v = MasterEffectProcessor::exportAsValueTree();
    v.setProperty ("BufferSize", getAttribute (BufferSize), nullptr);
    v.setProperty ("PreviewType", getAttribute (PreviewType), nullptr);
    return v;
}

void AnalyserEffect::restoreFromValueTree (const juce::ValueTree& v)
{
    MasterEffectProcessor::restoreFromValueTree (v);

    setInternalAttribute (BufferSize, (float) v.getProperty ("BufferSize", 0.0));
    setInternalAttribute (PreviewType, (float) v.getProperty ("PreviewType", 0.0));
}

void AnalyserEffect::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    MasterEffectProcessor::prepareToPlay (sampleRate, samplesPerBlock);
    ringBuffer->setSampleRate (sampleRate);
}

void AnalyserEffect::applyEffect (juce::AudioSampleBuffer& buffer, int, int)
{
    if (ringBuffer != nullptr && ringBuffer->isActive())
        ringBuffer->write (buffer, 0);
}

//==============================================================================
MidiMetronome::MidiMetronome (MainController* mc, const juce::String& id)
    : PartialMasterEffect (mc, id)
{
    finaliseModChains();
}

} // namespace quor
