#include "ui/complex_data/ModPlotter.h"

namespace quor
{

ModPlotter::ModPlotterPropertyObject::ModPlotterPropertyObject (SimpleRingBuffer::WriterBase* w)
    : PropertyObject (w)
{
}

RingBufferComponentBase* ModPlotter::ModPlotterPropertyObject::createComponent()
{
    // The plotter component does not exist yet.
    return nullptr;
}

bool ModPlotter::ModPlotterPropertyObject::validateInt (const juce::Identifier& id, int& value) const
{
    if (id == juce::Identifier ("BufferLength"))
    {
        const auto wasPowerOfTwo = value >= 0 && juce::isPowerOfTwo (value);

        if (! wasPowerOfTwo && value > 0 && value <= SimpleRingBuffer::maxLength)
            value = juce::nextPowerOfTwo (value);

        if (juce::isPositiveAndNotGreaterThan (value - 4096, SimpleRingBuffer::maxLength - 4096))
            return wasPowerOfTwo;

        value = juce::jlimit (4096, SimpleRingBuffer::maxLength, value);
        return false;
    }

    if (id == juce::Identifier ("NumChannels"))
    {
        const auto wasOtherThanOne = value != 1;
        value = 1;
        return wasOtherThanOne;
    }

    return false;
}

void ModPlotter::ModPlotterPropertyObject::transformReadBuffer (juce::AudioSampleBuffer& b)
{
    if (transformFunction && b.getNumChannels() > 0)
        transformFunction (b.getWritePointer (0), b.getNumSamples());
}

} // namespace quor
