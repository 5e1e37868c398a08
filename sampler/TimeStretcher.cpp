#include "sampler/TimeStretcher.h"

#include "sampler/SignalSmithStretcher.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace quor
{

const juce::Identifier time_stretcher::defaultEngineId ("signalsmith");

namespace
{
    // The pre-roll's engine output is thrown away; every channel writes into the same scratch.
    constexpr int latencyScratchSize = 4096;

    // From this much pre-roll on, the engine's output is wanted again.
    constexpr int latencyFlagThreshold = 1536;
}

time_stretcher::time_stretcher (bool shouldBeEnabled)
{
    engineFactories.push_back ([] (const juce::Identifier& id) -> std::unique_ptr<timestretch_engine_base>
    {
        if (id == signal_smith_stretcher::engineId)
            return std::make_unique<signal_smith_stretcher>();

        return {};
    });

    setEnabled (shouldBeEnabled, {});
}

time_stretcher::~time_stretcher() = default;

std::unique_ptr<timestretch_engine_base> time_stretcher::createEngine (const juce::Identifier& id) const
{
    for (const auto& factory : engineFactories)
        if (auto e = factory (id))
            return e;

    return {};
}

void time_stretcher::setEnabled (bool shouldBeEnabled, const juce::Identifier& engineId)
{
    const auto id = engineId.isNull() ? defaultEngineId : engineId;

    if (shouldBeEnabled == isEnabled() && (engine == nullptr || engine->getEngineId() == id))
        return;

    std::unique_ptr<timestretch_engine_base> newEngine;

    if (shouldBeEnabled)
    {
        newEngine = createEngine (id);

        if (newEngine == nullptr && id != defaultEngineId)
            newEngine = createEngine (defaultEngineId);

        // Built before taking the lock, so that the audio thread skips as few blocks as possible.
        if (newEngine != nullptr)
        {
            if (numChannels > 0 && sampleRate > 0.0)
                newEngine->configure (numChannels, sampleRate);

            newEngine->reset();
        }
    }

    {
        const juce::ScopedLock sl (lock);
        std::swap (engine, newEngine);
    }

    // newEngine now holds the old engine, deleted here outside the lock.
}

void time_stretcher::prepareToPlay (int newNumChannels, double newSampleRate)
{
    jassert (newNumChannels <= maxNumChannels);
    newNumChannels = juce::jlimit (0, maxNumChannels, newNumChannels);

    if (newNumChannels == numChannels && newSampleRate == sampleRate)
        return;

    const juce::ScopedLock sl (lock);

    numChannels = newNumChannels;
    sampleRate = newSampleRate;

    if (engine != nullptr && numChannels > 0 && sampleRate > 0.0)
    {
        engine->configure (numChannels, sampleRate);
        engine->reset();
    }
}

void time_stretcher::reset()
{
    const juce::ScopedLock sl (lock);

    if (engine != nullptr)
        engine->reset();
}

void time_stretcher::setResampleRatio (double ratio, float* data, int size)
{
    const juce::ScopedLock sl (lock);

    resampleRatio = ratio;

    // The memory is taken again even when the ratio stays, because an owner that replaces its
    // buffer frees the one given before.
    if (ratio != 1.0 && data != nullptr && size >= 2)
    {
        float* channels[2] = { data, data + size / 2 };
        resampleBuffer.setDataToReferTo (channels, 2, size / 2);
    }
    else
    {
        resampleBuffer.setSize (0, 0);
    }
}

int time_stretcher::getNumResampledSamples (int numOutput, double ratio) noexcept
{
    if (ratio == 1.0 || ! (ratio > 0.0) || ! std::isfinite (ratio))
        return numOutput;

    return juce::roundToInt (numOutput / ratio);
}

void time_stretcher::clearOutput (float* const* outputs, int numSamples) const noexcept
{
    for (int c = 0; c < numChannels; ++c)
        juce::FloatVectorOperations::clear (outputs[c], numSamples);
}

void time_stretcher::process (const float* const* inputs, int numInput, float* const* outputs, int numOutput)
{
    const juce::ScopedTryLock sl (lock);

    if (! sl.isLocked())
        return;

    numOutput = std::max (0, numOutput);

    const auto ratio = resampleRatio.load();
    const auto numResampled = getNumResampledSamples (numOutput, ratio);

    if (engine == nullptr)
    {
        clearOutput (outputs, numResampled);
        return;
    }

    if (ratio == 1.0)
    {
        engine->process (inputs, numInput, outputs, numOutput);
        return;
    }

    // Without a ratio, or without room for the engine's output in the intermediate buffer,
    // there is nothing sound to write.
    if (! (ratio > 0.0) || ! std::isfinite (ratio)
        || numChannels > resampleBuffer.getNumChannels() || numOutput > resampleBuffer.getNumSamples())
    {
        clearOutput (outputs, numResampled);
        return;
    }

    auto* const* intermediate = resampleBuffer.getArrayOfWritePointers();
    engine->process (inputs, numInput, intermediate, numOutput);

    for (int c = 0; c < numChannels; ++c)
    {
        const auto* b = intermediate[c];
        auto* out = outputs[c];

        for (int j = 0; j < numResampled; ++j)
        {
            const auto position = j * ratio;
            const auto k = (int) position;
            const auto f = (float) (position - k);
            out[j] = (1.0f - f) * b[k] + f * b[std::min (k + 1, numOutput - 1)];
        }
    }
}

int time_stretcher::skipLatency (const float* const* inputs, double ratio)
{
    const juce::ScopedTryLock sl (lock);

    if (! sl.isLocked() || engine == nullptr || numChannels <= 0 || ! (ratio > 0.0) || ! std::isfinite (ratio))
        return 0;

    engine->reset();
    auto remaining = juce::roundToInt (engine->getLatency (ratio));
    engine->setEngineFlag (0);

    float scratch[latencyScratchSize];
    std::array<float*, maxNumChannels> scratchChannels;
    std::array<const float*, maxNumChannels> chunkInputs;
    scratchChannels.fill (scratch);

    int consumed = 0;

    while (remaining >= 1)
    {
        const auto chunk = std::min (remaining, maxLatencyChunk);
        const auto numOut = (int) std::min ((double) latencyScratchSize, chunk / ratio);

        for (int c = 0; c < numChannels; ++c)
            chunkInputs[(size_t) c] = inputs[c] + consumed;

        engine->process (chunkInputs.data(), chunk, scratchChannels.data(), numOut);
        consumed += chunk;

        if (consumed >= latencyFlagThreshold)
            engine->setEngineFlag (1);

        remaining -= chunk;
    }

    return consumed;
}

} // namespace quor
