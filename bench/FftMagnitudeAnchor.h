#pragma once

#include "AllocationCounter.h"

#include <juce_dsp/juce_dsp.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace quor::bench
{

/** The anchor of the analysers' spectrum benchmarks: JUCE's magnitude spectrum of the first
    `length` samples (a power of two) of the input's first channel, unwindowed and unsmoothed, with the samples
    copied in afresh on every iteration as an analyser's read copy would be. Reports the
    allocations made while measuring.
*/
inline void runJuceMagnitudeSpectrum (benchmark::State& state, const juce::AudioSampleBuffer& input, int length)
{
    jassert (juce::isPowerOfTwo (length) && input.getNumSamples() >= length);

    juce::dsp::FFT fft (juce::findHighestSetBit (static_cast<juce::uint32> (length)));
    std::vector<float> data (2 * static_cast<size_t> (length));
    const auto* samples = input.getReadPointer (0);

    const AllocationCounter counter;

    for (auto _ : state)
    {
        std::copy (samples, samples + length, data.begin());
        fft.performFrequencyOnlyForwardTransform (data.data(), true);
        benchmark::DoNotOptimize (data.data());
    }

    state.counters["allocations"] = benchmark::Counter (static_cast<double> (counter.getNumAllocations()),
                                                        benchmark::Counter::kAvgIterations);
}

} // namespace quor::bench
