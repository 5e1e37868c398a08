#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace quor
{

class MainController;

/** The part of a module that wraps a compiled DSP network chosen by name, as a master or a
    polyphonic effect. A wrapper starts without a network, which is its normal state, and knows
    which destination channels of its module's routing matrix the network would process.

    Mixed into the compiled-network effects, which also are `RoutableProcessor`s. Built and
    refreshed on the message thread; callers that refresh a module on air hold the audio lock, and
    the audio thread reads the connected channels under it.
*/
class HardcodedSwappableEffect
{
public:
    static constexpr int maxChannels = 16;

    HardcodedSwappableEffect (MainController* mc, bool isPolyphonic);
    virtual ~HardcodedSwappableEffect();

    /** Collects, for each source channel of the module's matrix in order, its destination when
        connected and within the destination count; true when that many channels are what the
        loaded network processes, false while no network is loaded.
    */
    bool refreshConnectedChannels();

    int getNumConnectedChannels() const noexcept            { return numConnectedChannels; }
    int getConnectedChannel (int index) const noexcept      { return connectedChannels[(size_t) juce::jlimit (0, maxChannels - 1, index)]; }

    /** Whether the connected channels matched the network at the last refresh. */
    bool channelCountMatches() const noexcept               { return channelCountMatch; }

    bool isPolyphonicWrapper() const noexcept               { return polyphonic; }
    bool hasLoadedNetwork() const noexcept                  { return numNetworkChannels > 0; }

    /** "No network" while none is loaded. */
    juce::String getStatusText() const;

protected:
    /** Set by the owning module after its construction and on every later refresh. */
    bool channelCountMatch = false;

private:
    const bool polyphonic;
    int numNetworkChannels = 0;
    std::array<int, maxChannels> connectedChannels {};
    int numConnectedChannels = 0;

    JUCE_DECLARE_NON_COPYABLE (HardcodedSwappableEffect)
};

} // namespace quor
