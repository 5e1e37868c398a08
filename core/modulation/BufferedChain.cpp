#include "core/modulation/BufferedChain.h"

#include <cmath>

namespace quor
{

namespace
{
    constexpr float rampThreshold = 0.01f;
    constexpr float constantTolerance = 0.001f;
    constexpr int alignment = 16;

    float* alignUp (float* p) noexcept
    {
        const auto address = reinterpret_cast<std::uintptr_t> (p);
        return reinterpret_cast<float*> ((address + (alignment - 1)) & ~(std::uintptr_t) (alignment - 1));
    }
}

//==============================================================================
float ModulatorChain::BufferedChain::getNeutralValue() const noexcept
{
    return Modulation::getNeutralValue (chain->getMode());
}

void ModulatorChain::BufferedChain::prepareToPlay (double newSampleRate, int blockSize)
{
    chain->prepareToPlay (newSampleRate, blockSize);

    if (option != Normal)
        return;

    const auto needed = 3 * blockSize + 48;

    if (capacity < needed)
    {
        memory.calloc ((size_t) needed);
        capacity = needed;
        allocatedBlockSize = blockSize;
    }

    voiceValues = alignUp (memory.get());
    monoValues = alignUp (voiceValues + allocatedBlockSize);
    scratchValues = alignUp (monoValues + allocatedBlockSize);
}

void ModulatorChain::BufferedChain::evaluate (TimeModulation& m, float* dest, int startSample, int numSamples) noexcept
{
    m.setScratchBuffer (scratchValues, startSample + numSamples);
    m.calculateBlock (startSample, numSamples);
    m.applyTimeModulation (dest, startSample, numSamples);
}

void ModulatorChain::BufferedChain::combineMonophonicValues (int startSample, int numSamples) noexcept
{
    if (chain->getMode() == PanMode)
        juce::FloatVectorOperations::add (voiceValues + startSample, monoValues + startSample, numSamples);
    else
        juce::FloatVectorOperations::multiply (voiceValues + startSample, monoValues + startSample, numSamples);
}

void ModulatorChain::BufferedChain::calculateMonophonicModulationValues (int startSample, int numSamples)
{
    const ActiveListsReader active (*chain);

    if (option == VoiceStartOnly || chain->isBypassed()
        || ! (active->hasActiveTimeVariantMods() || active->hasActiveMonophonicEnvelopes()))
        return;

    juce::FloatVectorOperations::fill (monoValues + startSample, getNeutralValue(), numSamples);

    for (auto* tv : active->timeVariant)
    {
        evaluate (*tv, monoValues, startSample, numSamples);
        tv->setDisplayValueOfModulation (monoValues[startSample]);
    }

    for (auto* env : active->monophonicEnvelopes)
    {
        env->setCurrentVoice (0);
        evaluate (*env, monoValues, startSample, numSamples);
        env->setCurrentVoice (-1);
    }
}

void ModulatorChain::BufferedChain::calculateModulationValuesForVoice (int voiceIndex, int startSample, int numSamples)
{
    if (option == VoiceStartOnly)
        return;

    const ActiveListsReader active (*chain);
    const auto neutral = getNeutralValue();
    const auto v = (size_t) juce::jlimit (0, 255, voiceIndex);
    const auto bypassed = chain->isBypassed();

    chain->setCurrentVoice (voiceIndex);

    const auto useMonophonic = includeMonophonicValues
                               && (active->hasActiveTimeVariantMods() || active->hasActiveMonophonicEnvelopes());
    const auto hasVoiceMods = active->hasActiveVoiceStartMods() || active->hasActiveEnvelopes();

    if (bypassed || (! hasVoiceMods && ! useMonophonic))
    {
        output = nullptr;
        constantValue = voiceConstants[v] = neutral;
    }
    else if (! hasVoiceMods)
    {
        constantValue = voiceConstants[v] = neutral;

        if (useMonophonicBufferDirectly)
        {
            output = monoValues;
        }
        else
        {
            juce::FloatVectorOperations::copy (voiceValues + startSample, monoValues + startSample, numSamples);
            output = voiceValues;
        }
    }
    else
    {
        const auto c = chain->getConstantVoiceValue (voiceIndex);
        const auto p = voiceConstants[v];
        const auto ramps = std::abs (p - c) > rampThreshold && numSamples > 0;

        if (ramps)
        {
            const auto delta = (c - p) / (float) numSamples;

            for (int k = 0; k < numSamples; ++k)
                voiceValues[startSample + k] = p + (float) k * delta;
        }
        else
        {
            juce::FloatVectorOperations::fill (voiceValues + startSample, c, numSamples);
        }

        constantValue = voiceConstants[v] = c;

        if (active->hasActiveEnvelopes())
        {
            for (auto* env : active->envelopes)
            {
                env->setCurrentVoice (voiceIndex);
                evaluate (*env, voiceValues, startSample, numSamples);
                env->setCurrentVoice (-1);

                if (envelopeCallback)
                    envelopeCallback (voiceIndex, env, scratchValues, startSample, numSamples);
            }

            if (useMonophonic)
                combineMonophonicValues (startSample, numSamples);

            output = voiceValues;
        }
        else if (useMonophonic)
        {
            combineMonophonicValues (startSample, numSamples);
            output = voiceValues;
        }
        else
        {
            // A moving voice-start value needs its ramp; a settled one is the constant alone.
            output = ramps ? voiceValues : nullptr;
        }
    }

    if (voiceIndex == chain->getLastStartedVoice())
    {
        const auto shown = output != nullptr ? output[startSample] : constantValue;
        chain->setDisplayValue (1, chain->getMode() == PanMode ? 0.5f * shown + 0.5f : shown);
    }

    chain->setCurrentVoice (-1);
}

float ModulatorChain::BufferedChain::startVoice (int voiceIndex)
{
    const auto pan = chain->getMode() == PanMode;
    auto b = 1.0f;

    if (! chain->isBypassed())
    {
        bool useMonophonic = false, hasVoiceMods = false;

        {
            const ActiveListsReader active (*chain);
            useMonophonic = includeMonophonicValues
                            && (active->hasActiveTimeVariantMods() || active->hasActiveMonophonicEnvelopes());
            hasVoiceMods = active->hasActiveVoiceStartMods() || active->hasActiveEnvelopes()
                           || active->hasActiveMonophonicEnvelopes();
        }

        if (useMonophonic)
            b = monophonicConstantValue + (pan ? 1.0f : 0.0f);

        if (hasVoiceMods)
        {
            const auto s = chain->startVoice (voiceIndex);
            b = pan ? b + s : b * s;
        }
    }

    const auto m = chain->getMonophonicEnvelopeStartValue();
    b = pan ? b + m : b * m;

    const auto c = chain->getConstantVoiceValue (voiceIndex);
    const auto v = (size_t) juce::jlimit (0, 255, voiceIndex);
    constantValue = voiceConstants[v] = c;
    lastVoiceValues[v] = b;
    return b;
}

void ModulatorChain::BufferedChain::calculateMonophonicBlock (BufferedChain* first, BufferedChain* last,
                                                              int startSample, int numSamples)
{
    for (auto* r = first; r != last; ++r)
    {
        bool anyActive = false;

        {
            const ActiveListsReader active (*r->chain);
            anyActive = active->hasActiveMods();
        }

        if (r->chain->isBypassed() || ! anyActive)
        {
            r->output = nullptr;
            r->constantValue = r->getNeutralValue();
            continue;
        }

        r->calculateMonophonicModulationValues (startSample, numSamples);
        r->calculateModulationValuesForVoice (0, startSample, numSamples);

        r->collapseConstantRange (0, startSample, numSamples);
    }
}

void ModulatorChain::BufferedChain::collapseConstantRange (int voiceIndex, int startSample, int numSamples) noexcept
{
    if (! checkForConstantBlocks || output == nullptr)
        return;

    constantCheckDone = true;

    const auto v = (size_t) juce::jlimit (0, 255, voiceIndex);
    const auto range = numSamples > 0 ? juce::FloatVectorOperations::findMinAndMax (output + startSample, numSamples)
                                      : juce::Range<float>();
    const auto last = lastVoiceValues[v];

    if (last >= range.getStart() && last <= range.getEnd() && range.getLength() < constantTolerance)
    {
        const auto value = numSamples > 0 ? output[startSample] : last;
        lastVoiceValues[v] = value;
        constantValue = value;
        output = nullptr;
    }
    else
    {
        constantValue = 1.0f;
    }
}

//==============================================================================
void ModulatorChain::BufferedChainArray::addChain (Processor* owner, const juce::String& id, int option, Modulation::Mode mode)
{
    jassert (! finalised);
    descriptions.push_back ({ owner, id, option, mode });
}

void ModulatorChain::BufferedChainArray::finalise()
{
    records.clear();
    records.resize (descriptions.size());

    for (size_t i = 0; i < descriptions.size(); ++i)
    {
        const auto& d = descriptions[i];
        auto& r = records[i];

        r.chain = std::make_unique<ModulatorChain> (d.owner->getMainController(), d.id, d.owner->getNumVoices(), d.mode, d.owner);
        r.option = d.option;
        r.includeMonophonicValues = true;
        r.useMonophonicBufferDirectly = true;
        r.constantValue = 1.0f;

        const auto neutral = Modulation::getNeutralValue (d.mode);
        r.monophonicConstantValue = neutral;
        r.voiceConstants.fill (neutral);
        r.lastVoiceValues.fill (neutral);
        r.output = nullptr;

        if (d.option == BufferedChain::VoiceStartOnly)
        {
            r.chain->setIsVoiceStartChain (true);
            r.chain->setDisplayValue (1, 1.0f);
        }
    }

    descriptions.clear();
    finalised = true;
}

void ModulatorChain::BufferedChainArray::prepareToPlay (double newSampleRate, int blockSize)
{
    for (auto& r : records)
        r.prepareToPlay (newSampleRate, blockSize);
}

} // namespace quor
