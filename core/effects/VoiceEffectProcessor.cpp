#include "core/effects/VoiceEffectProcessor.h"

namespace quor
{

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
    for (auto& r : modChains)
    {
        r.calculateModulationValuesForVoice (voiceIndex, startSample, numSamples);
        r.collapseConstantRange (voiceIndex, startSample, numSamples);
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
