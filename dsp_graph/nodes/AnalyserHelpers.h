#pragma once

#include "dsp_graph/nodes/FFTHelpers.h"
#include "ui/complex_data/SimpleRingBuffer.h"

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <memory>
#include <vector>

namespace dravix
{
namespace analyse
{

/** The ring-buffer policies of the analysis displays: how long a buffer may be, how many
    channels it has and how its read copy becomes a path. Created by the ring buffer for its
    requested class index; used on the message thread only (read transform, path, properties).
*/
struct Helpers
{
    /** Stereo-field buffers: 512 to 32768 samples, always two channels. The goniometer view
        paints the samples itself, so the path is empty.
    */
    class GonioMeter : public quor::SimpleRingBuffer::PropertyObject
    {
    public:
        static constexpr int classIndex = 3003;

        explicit GonioMeter (quor::SimpleRingBuffer::WriterBase* w = nullptr) : PropertyObject (w) {}

        int getClassIndex() const override      { return classIndex; }
        bool validateInt (const juce::Identifier& id, int& value) const override;

        juce::Path createPath (juce::Range<int>, juce::Range<float>, juce::Rectangle<float>, double) const override   { return {}; }
    };

    /** Waveform buffers: 128 to 65536 samples, one or two channels; installed, it sizes the buffer
        from its stored "BufferLength" and "NumChannels" (8192 samples, one channel).
    */
    class Oscilloscope : public quor::SimpleRingBuffer::PropertyObject
    {
    public:
        static constexpr int classIndex = 3002;

        explicit Oscilloscope (quor::SimpleRingBuffer::WriterBase* w = nullptr);

        int getClassIndex() const override      { return classIndex; }
        bool validateInt (const juce::Identifier& id, int& value) const override;
        void initialiseRingBuffer (quor::SimpleRingBuffer* b) override;

        /** Two channels share the area as upper and lower half; an area narrower than a pixel
            gives no path.
        */
        juce::Path createPath (juce::Range<int> sampleRange, juce::Range<float> valueRange,
                               juce::Rectangle<float> area, double startValue) const override;
    };

    /** Spectrum buffers: one channel holding an analysis window ("BufferLength", 1024 to 32768)
        times (overlap + 1) samples. Each read turns the copy into a smoothed magnitude spectrum
        whose path runs on a logarithmic frequency axis.
    */
    class FFT : public quor::SimpleRingBuffer::PropertyObject
    {
    public:
        static constexpr int classIndex = 3001;
        static constexpr int minWindow = 1024;
        static constexpr int maxWindow = 32768;

        explicit FFT (quor::SimpleRingBuffer::WriterBase* w = nullptr);
        ~FFT() override;

        int getClassIndex() const override      { return classIndex; }
        bool validateInt (const juce::Identifier& id, int& value) const override;

        juce::var getProperty (const juce::Identifier& id) const override;

        /** Non-finite numbers are ignored; "Overlap" is kept in 0 ... 0.99 and resizes the buffer,
            "BufferLength" sets the window and resizes it too.
        */
        void setProperty (const juce::Identifier& id, const juce::var& newValue) override;

        void transformReadBuffer (juce::AudioSampleBuffer& b) override;

        juce::Path createPath (juce::Range<int> sampleRange, juce::Range<float> valueRange,
                               juce::Rectangle<float> area, double startValue) const override;

        /** The analysis window for a buffer of this many samples: a power of two, so that an
            FFT order exists.
        */
        int getWindowSize (int bufferLength) const noexcept;

        double getOverlap() const noexcept      { return overlap; }

    private:
        struct Point { float x, y; };

        void prepareAnalysis (int windowSize);
        float toDisplayValue (float magnitude) const noexcept;

        double overlap = 0.0;
        int windowType = quor::FFTHelpers::BlackmanHarris;
        juce::Range<double> decibelRange { -100.0, 0.0 };
        bool usePeakDecay = false, useDecibelScale = true, useLogarithmicAxis = true;
        double yGamma = 1.0, decay = 0.7;

        std::unique_ptr<juce::dsp::FFT> fft;
        int analysisSize = 0;
        int windowTableType = -1;
        std::vector<float> scratch, smoothed, windowTable;
        mutable std::vector<Point> points;
    };
};

} // namespace analyse
} // namespace dravix
