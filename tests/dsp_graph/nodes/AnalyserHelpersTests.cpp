#include "dsp_graph/nodes/AnalyserHelpers.h"
#include "dsp_graph/nodes/FFTHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numeric>
#include <vector>

using dravix::analyse::Helpers;
using quor::SimpleRingBuffer;

namespace
{
    /** A ring buffer under the policy of a class index, held twice so that reads transform. */
    struct PolicyRing
    {
        explicit PolicyRing (int classIndex, int numChannels = 2, int numSamples = 8192)
        {
            ring->setRingBufferSize (numChannels, numSamples);
            ring->setRequestedClassIndex (classIndex);
            ring->updatePropertyObjectForClassIndex();
        }

        void fill (const std::function<float (int)>& f)
        {
            juce::AudioSampleBuffer b (ring->getNumChannels(), ring->getRingBufferSize());

            for (int c = 0; c < b.getNumChannels(); ++c)
                for (int i = 0; i < b.getNumSamples(); ++i)
                    b.setSample (c, i, f (i));

            ring->write (b, 0);
        }

        void read()
        {
            ring->getUpdater().sendMessage (quor::ComplexDataUIUpdaterBase::EventType::DisplayIndex, 0.0, juce::sendNotificationSync);
        }

        SimpleRingBuffer::PropertyObject& policy()      { return *ring->getPropertyObject(); }
        Helpers::FFT& fft()                             { return dynamic_cast<Helpers::FFT&> (policy()); }

        SimpleRingBuffer::Ptr ring { new SimpleRingBuffer() };
        SimpleRingBuffer::Ptr display { ring };
    };

    bool isInside (const juce::Rectangle<float>& outer, const juce::Rectangle<float>& inner)
    {
        return outer.expanded (0.01f).contains (inner);
    }
}

TEST (AnalyserPolicies, CorrectSizesToTheirLimits)
{
    struct Case { int classIndex; int channels, samples; int expectedChannels, expectedSamples; };

    const Case cases[] = {
        { Helpers::GonioMeter::classIndex, 1, 100, 2, 512 },
        { Helpers::GonioMeter::classIndex, 2, 100000, 2, 32768 },
        { Helpers::GonioMeter::classIndex, 2, 1000, 2, 1000 },
        { Helpers::Oscilloscope::classIndex, 2, 100, 2, 128 },
        { Helpers::Oscilloscope::classIndex, 3, 70000, 2, 65536 },
        { Helpers::FFT::classIndex, 2, 100000, 1, 32768 },
        { Helpers::FFT::classIndex, 2, 500, 1, 1024 },
        { Helpers::FFT::classIndex, 1, 5000, 1, 5000 },
    };

    for (const auto& c : cases)
    {
        PolicyRing r (c.classIndex);
        ASSERT_EQ (r.policy().getClassIndex(), c.classIndex);

        r.ring->setRingBufferSize (c.channels, c.samples);
        EXPECT_EQ (r.ring->getNumChannels(), c.expectedChannels) << c.classIndex << " " << c.samples;
        EXPECT_EQ (r.ring->getRingBufferSize(), c.expectedSamples) << c.classIndex << " " << c.samples;
    }
}

TEST (AnalyserPolicies, InstallingSizesTheBufferAsEachPolicySays)
{
    // The goniometer keeps the size, the oscilloscope takes its stored one, the spectrum goes mono.
    PolicyRing gonio (Helpers::GonioMeter::classIndex, 1, 1000);
    EXPECT_EQ (gonio.ring->getNumChannels(), 2);
    EXPECT_EQ (gonio.ring->getRingBufferSize(), 1000);

    PolicyRing scope (Helpers::Oscilloscope::classIndex, 2, 1000);
    EXPECT_EQ (scope.ring->getNumChannels(), 1);
    EXPECT_EQ (scope.ring->getRingBufferSize(), 8192);

    PolicyRing spectrum (Helpers::FFT::classIndex, 2, 8192);
    EXPECT_EQ (spectrum.ring->getNumChannels(), 1);
    EXPECT_EQ (spectrum.ring->getRingBufferSize(), 8192);
}

TEST (AnalyserPolicies, SpectrumDefaultsAndWindowNames)
{
    PolicyRing r (Helpers::FFT::classIndex);
    auto& p = r.policy();

    EXPECT_EQ ((int) p.getProperty ("BufferLength"), 8192);
    EXPECT_EQ (p.getProperty ("WindowType").toString(), "Blackman Harris");
    EXPECT_EQ ((double) p.getProperty ("Overlap"), 0.0);
    EXPECT_EQ ((double) p.getProperty ("DecibelRange")[0], -100.0);
    EXPECT_EQ ((double) p.getProperty ("DecibelRange")[1], 0.0);
    EXPECT_FALSE ((bool) p.getProperty ("UsePeakDecay"));
    EXPECT_TRUE ((bool) p.getProperty ("UseDecibelScale"));
    EXPECT_EQ ((double) p.getProperty ("YGamma"), 1.0);
    EXPECT_EQ ((double) p.getProperty ("Decay"), 0.7);
    EXPECT_TRUE ((bool) p.getProperty ("UseLogarithmicFreqAxis"));

    const char* names[] = { "Rectangle", "Triangle", "Hamming", "Hann", "Blackman Harris", "Kaiser", "FlatTop" };

    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ (quor::FFTHelpers::getWindowName (i), names[i]);
        EXPECT_EQ (quor::FFTHelpers::getWindowIndex (names[i]), i);
    }

    EXPECT_EQ (quor::FFTHelpers::getWindowName (7), "");

    p.setProperty ("WindowType", 3);
    EXPECT_EQ (p.getProperty ("WindowType").toString(), "Hann");
    p.setProperty ("WindowType", "NoSuchWindow");
    EXPECT_EQ (p.getProperty ("WindowType").toString(), "Hann");
    p.setProperty ("Decay", std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ ((double) p.getProperty ("Decay"), 0.7);
}

TEST (AnalyserPolicies, NormalisedWindowsKeepTheMeanGain)
{
    for (int type = 0; type < quor::FFTHelpers::numWindowTypes; ++type)
    {
        std::vector<float> data (1024, 1.0f);
        quor::FFTHelpers::applyWindow ((quor::FFTHelpers::WindowType) type, data.data(), (int) data.size());

        const auto mean = std::accumulate (data.begin(), data.end(), 0.0) / (double) data.size();
        EXPECT_NEAR (mean, 1.0, 1.0e-4) << type;
    }
}

TEST (AnalyserPolicies, SpectrumOfAUnitSineSettlesAtHalfItsAmplitude)
{
    PolicyRing r (Helpers::FFT::classIndex);
    r.policy().setProperty ("WindowType", "Rectangle");

    constexpr int n = 8192, k = 64;
    r.fill ([] (int i) { return (float) std::sin (juce::MathConstants<double>::twoPi * k * i / n); });

    r.read();
    EXPECT_NEAR (r.ring->getReadBuffer().getSample (0, k), 0.15f, 1.0e-3f);

    for (int i = 0; i < 60; ++i)
    {
        r.fill ([] (int s) { return (float) std::sin (juce::MathConstants<double>::twoPi * k * s / n); });
        r.read();
    }

    const auto m = r.ring->getReadBuffer().getSample (0, k);
    EXPECT_NEAR (m, 0.5f, 1.0e-3f);
    EXPECT_NEAR (20.0 * std::log10 (m), -6.02, 0.01);
    EXPECT_LT (r.ring->getReadBuffer().getSample (0, k + 3), 1.0e-3f);
}

TEST (AnalyserPolicies, AnyOverlapFinishesAndStaysInTheBuffer)
{
    for (double overlap : { 5.0, 1.0, -0.5, 1.0e-9, 0.5 })
    {
        PolicyRing r (Helpers::FFT::classIndex);
        r.policy().setProperty ("Overlap", overlap);

        const auto o = r.fft().getOverlap();
        EXPECT_GE (o, 0.0) << overlap;
        EXPECT_LT (o, 1.0) << overlap;
        EXPECT_EQ (r.ring->getRingBufferSize(), juce::roundToInt (8192 * (o + 1.0))) << overlap;

        r.fill ([] (int i) { return (float) std::sin (0.1 * i); });
        r.read();

        for (int i = 0; i < r.ring->getReadBuffer().getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (r.ring->getReadBuffer().getSample (0, i))) << overlap;
    }
}

TEST (AnalyserPolicies, SpectrumPathStaysFiniteInsideItsArea)
{
    // 5000 is no power of two: the analysis takes the 4096 below it.
    for (int length : { 8192, 5000 })
    {
        PolicyRing r (Helpers::FFT::classIndex, 1, length);
        EXPECT_EQ (r.fft().getWindowSize (length), length == 8192 ? 8192 : 4096);

        juce::Random random (1);
        r.fill ([&] (int) { return random.nextFloat() * 2.0f - 1.0f; });

        for (int i = 0; i < 5; ++i)
            r.read();

        const juce::Rectangle<float> area (10.0f, 20.0f, 690.0f, 270.0f);
        const auto path = r.policy().createPath ({}, {}, area, 0.0);
        const auto bounds = path.getBounds();

        ASSERT_FALSE (path.isEmpty()) << length;
        EXPECT_TRUE (std::isfinite (bounds.getX()) && std::isfinite (bounds.getWidth())) << length;
        EXPECT_TRUE (isInside (area, bounds)) << length << " " << bounds.toString();
        EXPECT_EQ (bounds.getBottom(), area.getBottom()) << length;

        EXPECT_TRUE (r.policy().createPath ({}, {}, area.withWidth (0.5f), 0.0).isEmpty());
    }
}

TEST (AnalyserPolicies, OscilloscopePutsStereoChannelsInTwoHalves)
{
    PolicyRing r (Helpers::Oscilloscope::classIndex);
    r.ring->setRingBufferSize (2, 1000);

    juce::AudioSampleBuffer b (2, 1000);
    juce::FloatVectorOperations::fill (b.getWritePointer (0), 1.0f, 1000);
    juce::FloatVectorOperations::fill (b.getWritePointer (1), -1.0f, 1000);
    r.ring->write (b, 0);
    r.read();

    const juce::Rectangle<float> area (0.0f, 0.0f, 100.0f, 100.0f);
    const auto path = r.policy().createPath ({ 0, 1000 }, { -1.0f, 1.0f }, area, 0.0);

    // Full scale reaches the top of the upper half and the bottom of the lower one, 2 pixels in.
    EXPECT_NEAR (path.getBounds().getY(), 2.0f, 0.01f);
    EXPECT_NEAR (path.getBounds().getBottom(), 98.0f, 0.01f);
    EXPECT_TRUE (isInside (area, path.getBounds()));

    EXPECT_TRUE (r.policy().createPath ({ 0, 1000 }, { -1.0f, 1.0f }, area.withWidth (0.0f), 0.0).isEmpty());
}
