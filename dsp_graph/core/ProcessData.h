#pragma once

#include <juce_core/juce_core.h>

namespace quor
{
class QuorEvent;
}

namespace bral::Types
{

class PolyHandler;

/** What a node learns when it is prepared: the rate, the largest block and the channels it will
    be processed with, and the network's voice handler.

    Built by whoever prepares the node (a network, an effect module or the sampler) and handed to
    `prepare` by reference; a plain value that is read during the call and not kept.
*/
struct ProcessSpecs
{
    double sampleRate = 0.0;
    int blockSize = 0;
    int numChannels = 0;

    /** The network's voice handler, or null for a node that runs outside a polyphonic network. */
    PolyHandler* voiceIndex = nullptr;
};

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
