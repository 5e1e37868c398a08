#include "ui/complex_data/SimpleRingBuffer.h"

namespace quor
{

void SimpleRingBuffer::setRingBufferSize (int numChannels, int numSamples, bool acquireLock)
{
    if (numChannels < 1 || numSamples < 1)
        return;

    {
        auto resize = [&]
        {
            buffer.setSize (numChannels, numSamples);
            buffer.clear();
        };

        if (acquireLock)
        {
            SimpleReadWriteLock::ScopedWriteLock sl (getDataLock());
            resize();
        }
        else
        {
            resize();
        }
    }

    sendContentChangeMessage();
}

} // namespace quor
