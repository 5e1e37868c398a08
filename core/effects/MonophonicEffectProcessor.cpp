#include "core/effects/MonophonicEffectProcessor.h"

namespace quor
{

MonophonicEffectProcessor::MonophonicEffectProcessor (MainController* mc, const juce::String& id)
    : EffectProcessor (mc, id, 1)
{
}

MonophonicEffectProcessor::~MonophonicEffectProcessor()
{
    masterReference.clear();
}

juce::Path MonophonicEffectProcessor::getSymbol() const
{
    // One waveform through a box: a single signal path.
    juce::Path p;
    p.addRectangle (0.0f, 0.2f, 1.0f, 0.6f);
    p.startNewSubPath (0.1f, 0.5f);
    p.cubicTo (0.3f, 0.25f, 0.4f, 0.25f, 0.5f, 0.5f);
    p.cubicTo (0.6f, 0.75f, 0.7f, 0.75f, 0.9f, 0.5f);
    return p;
}

void MonophonicEffectProcessor::renderNextBlock (juce::AudioSampleBuffer& buffer, int startSample, int numSamples)
{
    ModulatorChain::BufferedChain::calculateMonophonicBlock (modChains.begin(), modChains.end(), startSample, numSamples);

    while (numSamples >= maxPieceSize)
    {
        applyEffect (buffer, startSample, maxPieceSize);
        startSample += maxPieceSize;
        numSamples -= maxPieceSize;
    }

    if (numSamples != 0)
        applyEffect (buffer, startSample, numSamples);
}

void MonophonicEffectProcessor::startMonophonicVoice (const QuorEvent&)    { startModChainVoice (0); }
void MonophonicEffectProcessor::stopMonophonicVoice()                      { stopModChainVoice (0); }
void MonophonicEffectProcessor::resetMonophonicVoice()                     { resetModChainVoice (0); }

} // namespace quor
