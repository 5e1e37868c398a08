#pragma once

#include <juce_core/juce_core.h>

namespace quor
{
class QuorEvent;
}

namespace bral::Types
{

/** One block handed to a node's `process`: the channels, the events of the block and its size.

    Built on the stack by whoever processes the node (the network, a container, a hosting module)
    over buffers it owns, and valid only during the call. Audio thread; nothing here allocates.
*/
struct ProcessBlock
{
    float** channels = nullptr;
    quor::QuorEvent* events = nullptr;
    int numEvents = 0;
    int numSamples = 0;
    int numChannels = 0;
};

/** One frame handed to a node's `processFrame`: one value per channel, read and written in
    place. Built on the stack by the frame helpers; audio thread.
*/
struct FrameData
{
    /** The tag every frame built by the graph carries; nodes dispatch on `numValues` alone. */
    static constexpr int frameTag = 128;

    int type = frameTag;
    int numValues = 0;          // 1 or 2
    float* values = nullptr;
};

} // namespace bral::Types
