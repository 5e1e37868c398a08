#include "dsp_graph/nodes/MultiChannelFilter.h"
#include "AllocationCounter.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int numChannels = 2;

/** Runs `body` on a stereo block refilled from the same low sine before every call (so that no
    filter decays into denormals), with the block size from the first argument and a parameter
    change per block when the second is 1. Reports the time per sample and channel, and the
    allocations of the measured loop, which must be none.
*/
template <class Body>
void runBlocks (benchmark::State& state, Body&& body)
{
    const auto blockSize = (int) state.range (0);
    const auto changePerBlock = state.range (1) != 0;

    juce::AudioBuffer<float> source (numChannels, blockSize), buffer (numChannels, blockSize);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < blockSize; ++i)
            source.setSample (c, i, 0.25f * std::sin (0.05f * (float) i) + 0.1f * std::sin (0.7f * (float) i));

    int block = 0;
    const quor::bench::AllocationCounter allocationCounter;

    for (auto _ : state)
    {
        for (int c = 0; c < numChannels; ++c)
            juce::FloatVectorOperations::copy (buffer.getWritePointer (c), source.getReadPointer (c), blockSize);

        // two frequencies a little apart, so that every block asks for new coefficients; 0 when
        // the settings stay
        const auto frequency = changePerBlock ? ((block++ & 1) != 0 ? 1100.0f : 1000.0f) : 0.0f;
        body (buffer, frequency);

        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    const auto allocations = allocationCounter.getNumAllocations();

    state.counters["allocations"] = benchmark::Counter ((double) allocations);
    state.counters["per_sample_and_channel"] = benchmark::Counter (blockSize * numChannels,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);

    if (allocations != 0)
        state.SkipWithError ("processing allocated");
}

template <class SubType>
void runMultiChannelFilter (benchmark::State& state, int type)
{
    quor::MultiChannelFilter<SubType> filter;
    filter.prepare ({ sampleRate, (int) state.range (0), numChannels, nullptr });
    filter.setType (type);
    filter.setFrequency (1000.0);
    filter.setQ (0.7);
    filter.setGain (-6.0);

    runBlocks (state, [&] (juce::AudioBuffer<float>& buffer, float frequency)
    {
        if (frequency > 0.0f)
            filter.setFrequency (frequency);

        quor::FilterRenderData r (buffer);
        filter.process (r);
    });
}

void BM_JuceStateVariableTPTFilter (benchmark::State& state)
{
    juce::dsp::StateVariableTPTFilter<float> filter;
    filter.prepare ({ sampleRate, (juce::uint32) state.range (0), (juce::uint32) numChannels });
    filter.setCutoffFrequency (1000.0f);
    filter.setResonance (0.7f);

    runBlocks (state, [&] (juce::AudioBuffer<float>& buffer, float frequency)
    {
        if (frequency > 0.0f)
            filter.setCutoffFrequency (frequency);

        juce::dsp::AudioBlock<float> block (buffer);
        filter.process (juce::dsp::ProcessContextReplacing<float> (block));
    });
}

void BM_JuceIIRFilter (benchmark::State& state)
{
    auto coefficients = juce::dsp::IIR::Coefficients<float>::makeLowPass (sampleRate, 1000.0f);
    juce::dsp::IIR::Filter<float> left (coefficients), right (coefficients);

    runBlocks (state, [&] (juce::AudioBuffer<float>& buffer, float frequency)
    {
        if (frequency > 0.0f)
            *coefficients = juce::dsp::IIR::ArrayCoefficients<float>::makeLowPass (sampleRate, frequency);

        juce::dsp::AudioBlock<float> block (buffer);
        auto l = block.getSingleChannelBlock (0);
        auto r = block.getSingleChannelBlock (1);
        left.process (juce::dsp::ProcessContextReplacing<float> (l));
        right.process (juce::dsp::ProcessContextReplacing<float> (r));
    });
}

void BM_JuceLinkwitzRileyFilter (benchmark::State& state)
{
    juce::dsp::LinkwitzRileyFilter<float> filter;
    filter.prepare ({ sampleRate, (juce::uint32) state.range (0), (juce::uint32) numChannels });
    filter.setType (juce::dsp::LinkwitzRileyFilterType::lowpass);
    filter.setCutoffFrequency (1000.0f);

    runBlocks (state, [&] (juce::AudioBuffer<float>& buffer, float frequency)
    {
        if (frequency > 0.0f)
            filter.setCutoffFrequency (frequency);

        juce::dsp::AudioBlock<float> block (buffer);
        filter.process (juce::dsp::ProcessContextReplacing<float> (block));
    });
}

void BM_SvfEqPeak (benchmark::State& state)            { runMultiChannelFilter<quor::StateVariableEqSubType> (state, 4); }
void BM_SvfLowPass (benchmark::State& state)           { runMultiChannelFilter<quor::StateVariableFilterSubType> (state, 0); }
void BM_BiquadLowPass (benchmark::State& state)        { runMultiChannelFilter<quor::StaticBiquadSubType> (state, 0); }
void BM_LinkwitzRileyLowPass (benchmark::State& state) { runMultiChannelFilter<quor::LinkwitzRiley> (state, 0); }

void blockSizesAndChanges (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "block", "change" })->ArgsProduct ({ { 64, 512 }, { 0, 1 } });
}

} // namespace

BENCHMARK (BM_SvfEqPeak)->Apply (blockSizesAndChanges);
BENCHMARK (BM_SvfLowPass)->Apply (blockSizesAndChanges);
BENCHMARK (BM_JuceStateVariableTPTFilter)->Apply (blockSizesAndChanges);
BENCHMARK (BM_BiquadLowPass)->Apply (blockSizesAndChanges);
BENCHMARK (BM_JuceIIRFilter)->Apply (blockSizesAndChanges);
BENCHMARK (BM_LinkwitzRileyLowPass)->Apply (blockSizesAndChanges);
BENCHMARK (BM_JuceLinkwitzRileyFilter)->Apply (blockSizesAndChanges);
