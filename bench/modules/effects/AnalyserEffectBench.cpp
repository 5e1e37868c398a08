#include "BenchHelpers.h"
#include "FftMagnitudeAnchor.h"
#include "dsp_graph/nodes/AnalyserHelpers.h"
#include "modules/effects/UtilityEffects.h"
#include "ui/panels/AudioAnalyserComponent.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

namespace
{

constexpr int spectrumLength = 8192;

void reportAllocations (benchmark::State& state, const quor::bench::AllocationCounter& counter, bool mustBeZero)
{
    const auto allocations = counter.getNumAllocations();
    state.counters["allocations"] = benchmark::Counter (static_cast<double> (allocations));

    if (mustBeZero && allocations != 0)
        state.SkipWithError ("allocated on the audio path");
}

juce::AudioSampleBuffer sine (int numChannels, int numSamples)
{
    juce::AudioSampleBuffer b (numChannels, numSamples);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            b.setSample (c, i, 0.5f * (float) std::sin (0.031 * i));

    return b;
}

//==============================================================================
/** The analyser's audio-thread work: one stereo block into its (default, stereo) ring buffer. */
void BM_AnalyserApplyEffect (benchmark::State& state)
{
    const auto n = (int) state.range (0);
    quor::bench::BenchController mc;
    quor::AnalyserEffect analyser (&mc, "Analyser");
    analyser.prepareToPlay (44100.0, n);

    auto block = sine (2, n);
    const quor::bench::AllocationCounter counter;

    for (auto _ : state)
    {
        analyser.applyEffect (block, 0, n);
        benchmark::ClobberMemory();
    }

    reportAllocations (state, counter, true);
}

/** The floor: copying the same stereo block into a ring with memcpy. */
void BM_AnalyserApplyEffectAnchorMemcpy (benchmark::State& state)
{
    const auto n = (int) state.range (0);
    juce::AudioSampleBuffer ring (2, quor::AnalyserEffect::displaySamples);
    auto block = sine (2, n);
    int position = 0;

    const quor::bench::AllocationCounter counter;

    for (auto _ : state)
    {
        for (int c = 0; c < 2; ++c)
            std::memcpy (ring.getWritePointer (c, position), block.getReadPointer (c), sizeof (float) * (size_t) n);

        position = (position + n) % ring.getNumSamples();
        benchmark::ClobberMemory();
    }

    reportAllocations (state, counter, true);
}

//==============================================================================
/** The spectrum policy's read transform of 8192 samples with the default Blackman-Harris window. */
void BM_AnalyserSpectrumTransform (benchmark::State& state)
{
    quor::SimpleRingBuffer::Ptr ring (new quor::SimpleRingBuffer());
    ring->setRingBufferSize (1, spectrumLength);
    ring->setRequestedClassIndex (dravix::analyse::Helpers::FFT::classIndex);
    ring->updatePropertyObjectForClassIndex();

    auto policy = ring->getPropertyObject();
    const auto input = sine (1, spectrumLength);
    juce::AudioSampleBuffer copy (1, spectrumLength);
    policy->transformReadBuffer (copy);

    const quor::bench::AllocationCounter counter;

    for (auto _ : state)
    {
        copy.copyFrom (0, 0, input, 0, 0, spectrumLength);
        policy->transformReadBuffer (copy);
        benchmark::DoNotOptimize (copy.getReadPointer (0));
    }

    reportAllocations (state, counter, false);
}

/** The anchor: JUCE's magnitude spectrum of the same samples, unwindowed and unsmoothed. */
void BM_AnalyserSpectrumTransformAnchorJuceFFT (benchmark::State& state)
{
    quor::bench::runJuceMagnitudeSpectrum (state, sine (1, spectrumLength), spectrumLength);
}

//==============================================================================
/** One paint of each analyser view at the product tile's size; the argument is the view index
    (0 goniometer, 1 oscilloscope, 2 spectrum) over a spectrum buffer for index 1 and 2, as the
    product shows it, and a stereo goniometer buffer for index 0. Message thread.
*/
struct ViewFixture
{
    explicit ViewFixture (int index)
    {
        analyser.prepareToPlay (44100.0, 512);
        analyser.setInternalAttribute (0, index == 0 ? 2.0f : 4.0f);

        panel.setSize (690, 270);
        panel.setContent (&analyser, index);

        auto block = sine (2, spectrumLength);
        analyser.applyEffect (block, 0, spectrumLength);
        analyser.getRingBuffer()->getUpdater().sendMessage (quor::ComplexDataUIUpdaterBase::EventType::DisplayIndex,
                                                            0.0, juce::sendNotificationSync);
    }

    juce::ScopedJuceInitialiser_GUI gui;
    quor::bench::BenchController mc;
    quor::AnalyserEffect analyser { &mc, "Analyser" };
    quor::AudioAnalyserComponent::Panel panel { &mc };
    juce::Image image { juce::Image::ARGB, 690, 270, true, juce::SoftwareImageType() };
};

void BM_AnalyserViewPaint (benchmark::State& state)
{
    ViewFixture f ((int) state.range (0));
    auto* view = f.panel.getContentComponent();

    for (auto _ : state)
    {
        juce::Graphics g (f.image);
        view->paint (g);
    }
}

/** The anchor: stroking the view's signal path in a plain component. */
void BM_AnalyserViewPaintAnchorPlainPath (benchmark::State& state)
{
    const auto index = (int) state.range (0);
    ViewFixture f (index);
    const auto area = juce::Rectangle<float> (0.0f, 0.0f, 690.0f, 270.0f);
    const auto length = f.analyser.getRingBuffer()->getReadBuffer().getNumSamples();

    juce::Path path;

    if (index == 0)
        for (int i = 0; i < 128; ++i)
            path.addRectangle (300.0f + (float) (i % 16), 100.0f + (float) (i / 16), 2.0f, 2.0f);
    else
        path = f.analyser.getRingBuffer()->getPropertyObject()->createPath ({ 0, length }, { -1.0f, 1.0f }, area, 0.0);

    struct Plain : public juce::Component
    {
        void paint (juce::Graphics& g) override     { g.setColour (juce::Colours::white); g.strokePath (*p, juce::PathStrokeType (1.0f)); }
        const juce::Path* p = nullptr;
    } plain;

    plain.p = &path;
    plain.setSize (690, 270);

    for (auto _ : state)
    {
        juce::Graphics g (f.image);
        plain.paint (g);
    }
}

} // namespace

BENCHMARK (BM_AnalyserApplyEffect)->Arg (64)->Arg (512);
BENCHMARK (BM_AnalyserApplyEffectAnchorMemcpy)->Arg (64)->Arg (512);
BENCHMARK (BM_AnalyserSpectrumTransform);
BENCHMARK (BM_AnalyserSpectrumTransformAnchorJuceFFT);
BENCHMARK (BM_AnalyserViewPaint)->Arg (0)->Arg (1)->Arg (2);
BENCHMARK (BM_AnalyserViewPaintAnchorPlainPath)->Arg (0)->Arg (1)->Arg (2);
