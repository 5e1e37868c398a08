#include "core/effects/VoiceEffectProcessor.h"

namespace quor
{

namespace
{
    constexpr float constantTolerance = 0.001f;
}

VoiceEffectProcessor::VoiceEffectProcessor (MainController* mc, const juce::String& id, int numVoicesToUse)
    : EffectProcessor (mc, id, numVoicesToUse)
{
}

VoiceEffectProcessor::~VoiceEffectProcessor()
{
    masterReference.clear();
}

juce::Path VoiceEffectProcessor::getSymbol() const
{
    // Three stacked waveforms: one signal path per voice.
    juce::Path p;

    for (int i = 0; i < 3; ++i)
    {
        const auto y = 0.2f + 0.3f * (float) i;
        p.startNewSubPath (0.0f, y);
        p.quadraticTo (0.25f, y - 0.15f, 0.5f, y);
        p.quadraticTo (0.75f, y + 0.15f, 1.0f, y);
    }

    return p;
}

bool VoiceEffectProcessor::isCurrentlySuspended() const
{
    if (! isSuspendedOnSilence())
        return false;

    for (int i = 0; i < juce::jmin (getNumVoices(), maxVoices); ++i)
        if (voiceStates[(size_t) i].active && ! voiceStates[(size_t) i].suspended)
            return false;

    return true;
}

void VoiceEffectProcessor::preRenderCallback (int startSample, int numSamples)
{
    for (auto& r : modChains)
        r.calculateMonophonicModulationValues (startSample, numSamples);

    if (renderVoiceEffectsMonophonically)
        for (auto& r : modChains)
            r.calculateModulationValuesForVoice (0, startSample, numSamples);
}

void VoiceEffectProcessor::renderVoice (int voiceIndex, juce::AudioSampleBuffer& voiceBuffer, int startSample, int numSamples)
{
    const auto v = (size_t) juce::jlimit (0, maxVoices - 1, voiceIndex);

    for (auto& r : modChains)
    {
        r.calculateModulationValuesForVoice (voiceIndex, startSample, numSamples);

        if (! r.checkForConstantBlocks || r.output == nullptr)
            continue;

        r.constantCheckDone = true;

        const auto range = numSamples > 0 ? juce::FloatVectorOperations::findMinAndMax (r.output + startSample, numSamples)
                                          : juce::Range<float>();
        const auto last = r.lastVoiceValues[v];

        if (last >= range.getStart() && last <= range.getEnd() && range.getLength() < constantTolerance)
        {
            const auto value = numSamples > 0 ? r.output[startSample] : last;
            r.lastVoiceValues[v] = value;
            r.constantValue = value;
            r.output = nullptr;
        }
        else
        {
            r.constantValue = 1.0f;
        }
    }

    while (numSamples >= maxPieceSize)
    {
        applyEffect (voiceIndex, voiceBuffer, startSample, maxPieceSize);
        startSample += maxPieceSize;
        numSamples -= maxPieceSize;
    }

    if (numSamples != 0)
        applyEffect (voiceIndex, voiceBuffer, startSample, numSamples);
}

void VoiceEffectProcessor::startVoice (int voiceIndex, const QuorEvent&)
{
    startModChainVoice (voiceIndex);

    if (isSuspendedOnSilence() && juce::isPositiveAndBelow (voiceIndex, maxVoices))
        voiceStates[(size_t) voiceIndex] = { 0, false, true };
}

void VoiceEffectProcessor::stopVoice (int voiceIndex)
{
    stopModChainVoice (voiceIndex);
}

void VoiceEffectProcessor::reset (int voiceIndex)
{
    resetModChainVoice (voiceIndex);

    if (isSuspendedOnSilence() && juce::isPositiveAndBelow (voiceIndex, maxVoices))
        voiceStates[(size_t) voiceIndex].active = false;
}

} // namespace quor
