#include "core/runtime/FloatSanitizers.h"
#include "ui/complex_data/SimpleRingBuffer.h"
#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>

namespace
{

constexpr int blockSize = 512;
constexpr int ringLength = 8192;

void reportAllocations (benchmark::State& state, const quor::bench::AllocationCounter& counter, bool mustBeZero)
{
    const auto allocations = counter.getNumAllocations();
    state.counters["allocations"] = benchmark::Counter (static_cast<double> (allocations));

    if (mustBeZero && allocations != 0)
        state.SkipWithError ("allocated on the audio path");
}

/** The audio thread's write of one stereo block into a stereo ring. */
void BM_RingBufferWrite (benchmark::State& state)
{
    quor::SimpleRingBuffer ring;
    ring.setRingBufferSize (2, ringLength);

    juce::AudioSampleBuffer block (2, blockSize);
    block.clear();
    const float* channels[] = { block.getReadPointer (0), block.getReadPointer (1) };

    const quor::bench::AllocationCounter counter;

    for (auto _ : state)
    {
        ring.write (channels, 2, blockSize);
        benchmark::ClobberMemory();
    }

    reportAllocations (state, counter, true);
}

/** The floor: copying the same samples with memcpy. */
void BM_RingBufferWriteAnchorMemcpy (benchmark::State& state)
{
    juce::AudioSampleBuffer ring (2, ringLength), block (2, blockSize);
    ring.clear();
    block.clear();
    int position = 0;

    const quor::bench::AllocationCounter counter;

    for (auto _ : state)
    {
        for (int c = 0; c < 2; ++c)
            std::memcpy (ring.getWritePointer (c, position), block.getReadPointer (c), sizeof (float) * blockSize);

        position = (position + blockSize) % ringLength;
        benchmark::ClobberMemory();
    }

    reportAllocations (state, counter, true);
}

/** One tick's copy of the whole stereo ring into the read buffer. */
void BM_RingBufferRead (benchmark::State& state)
{
    quor::SimpleRingBuffer ring;
    ring.setRingBufferSize (2, ringLength);

    juce::AudioSampleBuffer block (2, blockSize);
    block.clear();
    const float* channels[] = { block.getReadPointer (0), block.getReadPointer (1) };
    ring.write (channels, 2, blockSize);

    juce::AudioSampleBuffer target (2, ringLength);
    const quor::bench::AllocationCounter counter;

    for (auto _ : state)
    {
        benchmark::DoNotOptimize (ring.read (target));
        benchmark::ClobberMemory();
    }

    reportAllocations (state, counter, false);
}

/** The anchor: memcpy of the same samples and the sanitising pass the read does. */
void BM_RingBufferReadAnchorMemcpySanitize (benchmark::State& state)
{
    juce::AudioSampleBuffer ring (2, ringLength), target (2, ringLength);
    ring.clear();

    const quor::bench::AllocationCounter counter;

    for (auto _ : state)
    {
        for (int c = 0; c < 2; ++c)
        {
            std::memcpy (target.getWritePointer (c), ring.getReadPointer (c), sizeof (float) * ringLength);
            quor::FloatSanitizers::sanitizeBlock (target.getWritePointer (c), ringLength);
        }

        benchmark::ClobberMemory();
    }

    reportAllocations (state, counter, false);
}

/** The audio thread's post of a display position. */
void BM_SendDisplayIndexMessage (benchmark::State& state)
{
    quor::ComplexDataUIUpdaterBase updater;
    float position = 0.0f;

    const quor::bench::AllocationCounter counter;

    for (auto _ : state)
    {
        updater.sendDisplayIndexMessage (position);
        position += 1.0f;
        benchmark::ClobberMemory();
    }

    reportAllocations (state, counter, true);
}

/** The anchor: a relaxed atomic store of the position. */
void BM_SendDisplayIndexAnchorRelaxedStore (benchmark::State& state)
{
    std::atomic<float> lastPosition { 0.0f };
    float position = 0.0f;

    const quor::bench::AllocationCounter counter;

    for (auto _ : state)
    {
        lastPosition.store (position, std::memory_order_relaxed);
        position += 1.0f;
        benchmark::ClobberMemory();
    }

    reportAllocations (state, counter, true);
}

BENCHMARK (BM_RingBufferWrite);
BENCHMARK (BM_RingBufferWriteAnchorMemcpy);
BENCHMARK (BM_RingBufferRead);
BENCHMARK (BM_RingBufferReadAnchorMemcpySanitize);
BENCHMARK (BM_SendDisplayIndexMessage);
BENCHMARK (BM_SendDisplayIndexAnchorRelaxedStore);

} // namespace
