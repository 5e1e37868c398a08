#pragma once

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

} // namespace bral::Types
