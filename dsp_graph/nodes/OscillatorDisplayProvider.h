#pragma once

#include "ui/complex_data/SimpleRingBuffer.h"

namespace quor
{

/** The base of oscillator nodes that show their waveform, as far as the display needs it: the
    node writes into a ring buffer whose policy can point back at it.
*/
class OscillatorDisplayProvider : public SimpleRingBuffer::WriterBase
{
public:
    /** The oscillator display policy (class index 9000). Message thread. */
    class OscillatorDisplayObject : public SimpleRingBuffer::PropertyObject
    {
    public:
        static constexpr int classIndex = 9000;

        explicit OscillatorDisplayObject (SimpleRingBuffer::WriterBase* w)
            : SimpleRingBuffer::PropertyObject (w)
        {
            if (dynamic_cast<OscillatorDisplayProvider*> (w) != nullptr)
                provider = w;
        }

        int getClassIndex() const override      { return classIndex; }

        /** The oscillator that writes into the buffer, when the writer is one and still lives. */
        OscillatorDisplayProvider* getProvider() const  { return static_cast<OscillatorDisplayProvider*> (provider.get()); }

    private:
        juce::WeakReference<SimpleRingBuffer::WriterBase> provider;
    };
};

} // namespace quor
