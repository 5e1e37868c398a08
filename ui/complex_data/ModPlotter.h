#pragma once

#include "ui/complex_data/SimpleRingBuffer.h"

#include <functional>

namespace quor
{

/** The plotter of modulation signals. So far it carries only the ring-buffer policy that its
    writers request (class index 1000); the display component itself comes with the plotter.
*/
class ModPlotter
{
public:
    /** The modulation plotter's policy: one channel, a power-of-two length of 4096 to 131072
        samples, and an optional mapping of the read copy (a pitch factor shown as 0 to 1, for
        example). Message thread.
    */
    class ModPlotterPropertyObject : public SimpleRingBuffer::PropertyObject
    {
    public:
        static constexpr int classIndex = 1000;

        using TransformFunction = std::function<void (float* data, int numSamples)>;

        explicit ModPlotterPropertyObject (SimpleRingBuffer::WriterBase* w = nullptr);

        int getClassIndex() const override      { return classIndex; }
        RingBufferComponentBase* createComponent() override;
        bool validateInt (const juce::Identifier& id, int& value) const override;
        void transformReadBuffer (juce::AudioSampleBuffer& b) override;

        TransformFunction transformFunction;
    };

    ModPlotter() = delete;
};

} // namespace quor
