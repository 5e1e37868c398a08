#pragma once

namespace quor
{

/** A module that behaves differently while the host renders offline (faster than real time),
    for example by loading everything at once instead of streaming.

    Implemented by module classes beside `Processor`. The block processing calls
    `setNonRealtimeMode` on the audio thread (or the offline render thread), holding the audio
    lock, whenever the host switches between real-time and offline rendering.
*/
class NonRealtimeProcessor
{
public:
    virtual ~NonRealtimeProcessor() = default;

    virtual void setNonRealtimeMode (bool isNonRealtime) = 0;
};

} // namespace quor
