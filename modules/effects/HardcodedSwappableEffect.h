#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <memory>

namespace dravix
{
    class OpaqueNode;
    namespace dll { class FactoryBase; }
}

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

    /** The compiled node, or null while the module holds none. */
    dravix::OpaqueNode* getNetwork() const noexcept         { return network.get(); }

    /** Hands the compiled node back to the factory that filled it, deletes it and leaves the
        module without one; the network's name stays. Only while the audio thread cannot render
        the node: with the voices killed, or during the controller's teardown.
    */
    void releaseNetwork();

protected:
    /** Installs the node library this module creates its nodes with; any node it holds is
        released through the previous factory first.
    */
    void setNetworkFactory (std::unique_ptr<dravix::dll::FactoryBase> newFactory);

    /** Makes a node that the current factory has filled the module's node, releasing the one
        it held before. Same thread rule as `releaseNetwork`.
    */
    void setNetwork (std::unique_ptr<dravix::OpaqueNode> newNetwork);

    /** Set by the owning module after its construction and on every later refresh. */
    bool channelCountMatch = false;

private:
    const bool polyphonic;
    int numNetworkChannels = 0;
    std::array<int, maxChannels> connectedChannels {};
    int numConnectedChannels = 0;

    // The factory outlives the node it filled: the node is declared after it, so it goes first.
    std::unique_ptr<dravix::dll::FactoryBase> networkFactory;
    std::unique_ptr<dravix::OpaqueNode> network;

    JUCE_DECLARE_NON_COPYABLE (HardcodedSwappableEffect)
};

} // namespace quor
