#pragma once

#include <juce_core/juce_core.h>

namespace quor
{

/** An audio buffer with several channels that modules, DSP nodes and scripts share. */
class MultiChannelAudioBuffer
{
public:
    /** The shared pool of the sample sources that multi-channel buffers load from. One per main
        controller, reference-counted so that the buffers using it can outlive a reload.
    */
    class XYZPool : public juce::ReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<XYZPool>;
    };
};

} // namespace quor
