#include "dsp_graph/nodes/AnalyserHelpers.h"
#include "ui/complex_data/SimpleRingBuffer.h"
#include "AllocationCounter.h"
#include "FftMagnitudeAnchor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{

constexpr int spectrumLength = 8192;

juce::AudioSampleBuffer noise()
{
    juce::AudioSampleBuffer b (1, spectrumLength);
    juce::Random r (7);

    for (int i = 0; i < spectrumLength; ++i)
        b.setSample (0, i, r.nextFloat() * 2.0f - 1.0f);

    return b;
}

/** One interface tick of the analyser's spectrum: the read copy, its transform and the path at
    the tile's size. Allocations are counted per tick.
*/
void BM_AnalyserSpectrumTick (benchmark::State& state)
{
    quor::SimpleRingBuffer::Ptr ring (new quor::SimpleRingBuffer());
    quor::SimpleRingBuffer::Ptr display (ring);
    ring->setRingBufferSize (1, spectrumLength);
    ring->setRequestedClassIndex (dravix::analyse::Helpers::FFT::classIndex);
    ring->updatePropertyObjectForClassIndex();

    const auto input = noise();
    const auto policy = ring->getPropertyObject();
    const juce::Rectangle<float> area (0.0f, 0.0f, 690.0f, 270.0f);

    auto tick = [&]
    {
        ring->write (input, 0);
        ring->getUpdater().sendMessage (quor::ComplexDataUIUpdaterBase::EventType::DisplayIndex, 0.0, juce::sendNotificationSync);
        return policy->createPath ({}, {}, area, 0.0);
    };

    tick();
    const quor::bench::AllocationCounter counter;

    for (auto _ : state)
        benchmark::DoNotOptimize (tick());

    state.counters["allocations"] = benchmark::Counter ((double) counter.getNumAllocations(), benchmark::Counter::kAvgIterations);
}

/** The anchor: JUCE's magnitude spectrum of the same samples. */
void BM_AnalyserSpectrumTickAnchorJuceFFT (benchmark::State& state)
{
    quor::bench::runJuceMagnitudeSpectrum (state, noise(), spectrumLength);
}

} // namespace

BENCHMARK (BM_AnalyserSpectrumTick);
BENCHMARK (BM_AnalyserSpectrumTickAnchorJuceFFT);
