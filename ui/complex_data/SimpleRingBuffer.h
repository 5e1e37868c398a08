#pragma once

#include "ui/complex_data/ComplexDataUIBase.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace quor
{

/** A ring buffer of recent signal values that displays such as plotters and analysers read.

    Its owner sizes it and chooses the kind of display (the property class) on the message or
    script thread; resizing happens under the data lock, so a reader on another thread that reads
    under it never sees a half-resized buffer.
*/
class SimpleRingBuffer : public ComplexDataUIBase
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<SimpleRingBuffer>;

    /** The property class of the FFT display. */
    static constexpr int fftPropertyClassIndex = 3001;

    SimpleRingBuffer() = default;

    /** Resizes the buffers to the channel count and length and clears them, under the write lock
        unless the caller already holds it, then announces the new content. A channel count or a
        length below 1 is refused and leaves the buffer as it was.
    */
    void setRingBufferSize (int numChannels, int numSamples, bool acquireLock = true);

    int getNumChannels() const noexcept                 { return buffer.getNumChannels(); }
    int getRingBufferSize() const noexcept              { return buffer.getNumSamples(); }

    /** The kind of display that this buffer feeds; -1 until the owner chooses one. */
    void setPropertyClassIndex (int newClassIndex) noexcept { propertyClassIndex = newClassIndex; }
    int getPropertyClassIndex() const noexcept          { return propertyClassIndex; }

private:
    juce::AudioSampleBuffer buffer;
    int propertyClassIndex = -1;

    JUCE_DECLARE_NON_COPYABLE (SimpleRingBuffer)
};

} // namespace quor
