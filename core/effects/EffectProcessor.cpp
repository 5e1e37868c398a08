#include "core/effects/EffectProcessor.h"

#include "modules/sound_generators/ModulatorSynth.h"
#include "modules/sound_generators/SendContainer.h"

#include <cmath>
#include <cstdint>

namespace quor
{

namespace
{
    /** The number of positions before the first 16-byte-aligned sample, at most `numSamples`. */
    int getNumUnalignedPositions (const float* data, int numSamples) noexcept
    {
        const auto address = reinterpret_cast<std::uintptr_t> (data);

        if (address % sizeof (float) != 0)
            return numSamples;

        const auto bytesToAlignment = (16 - (int) (address % 16)) % 16;
        return juce::jmin (numSamples, bytesToAlignment / (int) sizeof (float));
    }

    /** The silence rule over one channel, or a pair whose positions count with the larger
        magnitude of their two samples (`right` null for a lone channel).
    */
    bool groupsExceed (const float* left, const float* right, int numSamples, float threshold) noexcept
    {
        auto magnitude = [left, right] (int i)
        {
            const auto l = std::abs (left[i]);
            return right != nullptr ? juce::jmax (l, std::abs (right[i])) : l;
        };

        const auto head = getNumUnalignedPositions (left, numSamples);
        const auto numRuns = (numSamples - head) / 4;
        const auto tailStart = head + numRuns * 4;

        for (int i = 0; i < head; ++i)
            if (magnitude (i) > threshold)
                return true;

        for (int i = head; i < tailStart; i += 4)
            if (magnitude (i) + magnitude (i + 1) + magnitude (i + 2) + magnitude (i + 3) > threshold)
                return true;

        for (int i = tailStart; i < numSamples; ++i)
            if (magnitude (i) > threshold)
                return true;

        return false;
    }
}

//==============================================================================
float EffectProcessor::getSilenceThreshold() noexcept
{
    static const float threshold = juce::Decibels::decibelsToGain (-90.0f);
    return threshold;
}

EffectProcessor::EffectProcessor (MainController* mc, const juce::String& id, int numVoicesToUse)
    : Processor (mc, id, numVoicesToUse)
{
}

EffectProcessor::~EffectProcessor()
{
    masterReference.clear();
}

juce::Colour EffectProcessor::getColour() const
{
    return juce::Colour (0xff3a6666);
}

void EffectProcessor::prepareToPlay (double newSampleRate, int newBlockSize)
{
    Processor::prepareToPlay (newSampleRate, newBlockSize);

    if (newSampleRate >= 0.0)
    {
        const auto blockLengthMs = (double) newBlockSize / newSampleRate * 1000.0;
        numSilentCallbacksToWait.store (juce::roundToInt (500.0 / juce::jmax (1.0, blockLengthMs)));
    }

    bool inSendContainer = false;

    for (auto* p = getParentProcessor(); p != nullptr; p = p->getParentProcessor())
    {
        if (dynamic_cast<ModulatorSynth*> (p) != nullptr)
        {
            inSendContainer = dynamic_cast<SendContainer*> (p) != nullptr;
            break;
        }
    }

    isInSendContainer.store (inSendContainer);
    modChains.prepareToPlay (newSampleRate, newBlockSize);
}

void EffectProcessor::handleQuorEvent (const QuorEvent& e)
{
    for (auto& r : modChains)
    {
        auto* chain = r.getChain();

        if (chain->isBypassed())
            continue;

        bool anyActive = false;

        {
            const ModulatorChain::ActiveListsReader active (*chain);
            anyActive = active->hasActiveMods();
        }

        if (anyActive)
            chain->handleQuorEvent (e);
    }
}

bool EffectProcessor::isSilent (const float* const* channels, int numChannels, int numSamples) noexcept
{
    if (numChannels <= 0 || numSamples <= 0)
        return true;

    const auto threshold = getSilenceThreshold();

    // Every channel counts: a lone last channel of an odd count is examined on its own.
    for (int c = 0; c < numChannels; c += 2)
    {
        const auto* right = c + 1 < numChannels ? channels[c + 1] : nullptr;

        if (groupsExceed (channels[c], right, numSamples, threshold))
            return false;
    }

    return true;
}

void EffectProcessor::startModChainVoice (int voiceIndex)
{
    for (auto& r : modChains)
        r.startVoice (voiceIndex);
}

void EffectProcessor::stopModChainVoice (int voiceIndex)
{
    for (auto& r : modChains)
    {
        auto* chain = r.getChain();

        if (chain->isBypassed())
            continue;

        bool stops = false;

        {
            const ModulatorChain::ActiveListsReader active (*chain);
            stops = active->hasActiveVoiceStartMods() || active->hasActiveEnvelopes()
                    || active->hasActiveMonophonicEnvelopes();
        }

        if (stops)
            chain->stopVoice (voiceIndex);
    }
}

void EffectProcessor::resetModChainVoice (int voiceIndex)
{
    for (auto& r : modChains)
    {
        auto* chain = r.getChain();

        if (chain->isBypassed())
            continue;

        bool resets = false;

        {
            const ModulatorChain::ActiveListsReader active (*chain);
            resets = active->hasActiveEnvelopes() || active->hasActiveMonophonicEnvelopes();
        }

        if (resets)
        {
            chain->reset (voiceIndex);
            r.lastVoiceValues[(size_t) juce::jlimit (0, 255, voiceIndex)] = 0.0f;
            r.monophonicConstantValue = r.getNeutralValue();
        }
    }
}

void EffectProcessor::finaliseModChains()
{
    getDispatcher().setNumAttributes ((uint16_t) getNumParameters());
    modChains.finalise();

    for (auto& r : modChains)
        r.getChain()->setParentProcessor (this);
}

} // namespace quor
