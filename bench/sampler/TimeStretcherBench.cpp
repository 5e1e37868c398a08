#include "sampler/TimeStretcher.h"
#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
using quor::time_stretcher;

constexpr int blockSize = 512;
constexpr int numChannels = 2;
constexpr double sampleRate = 44100.0;

/** A loop of a few seconds of two detuned sines, read around and around. */
struct LoopSource
{
    LoopSource()
    {
        for (auto& channel : channels)
            channel.resize ((size_t) length + 2 * blockSize);

        for (size_t i = 0; i < channels[0].size(); ++i)
        {
            const auto t = (double) (i % (size_t) length) / sampleRate;
            channels[0][i] = (float) (0.3 * std::sin (juce::MathConstants<double>::twoPi * 220.0 * t));
            channels[1][i] = (float) (0.3 * std::sin (juce::MathConstants<double>::twoPi * 221.0 * t));
        }
    }

    /** The next `numInput` samples of the loop. */
    void next (int numInput, const float* (&inputs)[numChannels])
    {
        if (position + numInput > length)
            position = 0;

        inputs[0] = channels[0].data() + position;
        inputs[1] = channels[1].data() + position;
        position += numInput;
    }

    static constexpr int length = 4 * 44100;
    std::vector<float> channels[numChannels];
    int position = 0;
};

/** Reports the time of one output sample (per channel pair), and the allocations made while
    measuring, which must be none.
*/
void finish (benchmark::State& state, const quor::bench::AllocationCounter& allocationCounter, const char* error)
{
    // Read before the counter map allocates its entry.
    const auto allocations = allocationCounter.getNumAllocations();

    state.counters["allocations"] = benchmark::Counter ((double) allocations);
    state.counters["ns_per_sample"] = benchmark::Counter (1.0e-9 * blockSize,
                                                          benchmark::Counter::kIsIterationInvariantRate
                                                              | benchmark::Counter::kInvert);
    state.SetItemsProcessed (state.iterations() * blockSize);

    if (allocations != 0)
        state.SkipWithError (error);
}

/** `time_stretcher::process` on a stereo block of 512 output samples at a tempo ratio of
    argument / 10, as a stretching voice calls it once per block.
*/
void BM_TimeStretcherProcess (benchmark::State& state)
{
    const auto ratio = (double) state.range (0) / 10.0;

    LoopSource source;
    time_stretcher stretcher (true);
    stretcher.prepareToPlay (numChannels, sampleRate);
    stretcher.setResampleRatio (1.0, nullptr, 0);

    std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
    float* outputs[] = { left.data(), right.data() };
    double inputPosition = 0.0;

    const quor::bench::AllocationCounter allocationCounter;

    for (auto _ : state)
    {
        const auto numInput = juce::roundToInt (inputPosition + blockSize * ratio) - juce::roundToInt (inputPosition);
        inputPosition += blockSize * ratio;

        const float* inputs[numChannels];
        source.next (numInput, inputs);
        stretcher.process (inputs, numInput, outputs, blockSize);

        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
        benchmark::ClobberMemory();
    }

    finish (state, allocationCounter, "time_stretcher::process allocated");
}

/** The floor: a plain linear-interpolation resampler that reads the same input at the same
    ratio (and so also changes the pitch), with nothing else to do.
*/
void BM_LinearResamplingFloor (benchmark::State& state)
{
    const auto ratio = (double) state.range (0) / 10.0;

    LoopSource source;
    std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
    float* outputs[] = { left.data(), right.data() };
    double inputPosition = 0.0;

    const quor::bench::AllocationCounter allocationCounter;

    for (auto _ : state)
    {
        const auto numInput = juce::roundToInt (inputPosition + blockSize * ratio) - juce::roundToInt (inputPosition);
        inputPosition += blockSize * ratio;

        const float* inputs[numChannels];
        source.next (numInput + 1, inputs);

        for (int c = 0; c < numChannels; ++c)
        {
            const auto* in = inputs[c];
            auto* out = outputs[c];

            for (int j = 0; j < blockSize; ++j)
            {
                const auto position = j * ratio;
                const auto k = (int) position;
                const auto f = (float) (position - k);
                out[j] = (1.0f - f) * in[k] + f * in[k + 1];
            }
        }

        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
        benchmark::ClobberMemory();
    }

    finish (state, allocationCounter, "linear resampling allocated");
}

} // namespace

BENCHMARK (BM_TimeStretcherProcess)->Arg (10)->Arg (15);
BENCHMARK (BM_LinearResamplingFloor)->Arg (10)->Arg (15);
