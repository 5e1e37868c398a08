#include "modules/effects/HardcodedSwappableEffect.h"

#include "core/module_model/RoutableProcessor.h"
#include "dsp_graph/core/FactoryBase.h"
#include "dsp_graph/core/OpaqueNode.h"

namespace quor
{

HardcodedSwappableEffect::HardcodedSwappableEffect (MainController*, bool isPolyphonic)
    : polyphonic (isPolyphonic)
{
}

HardcodedSwappableEffect::~HardcodedSwappableEffect()
{
    releaseNetwork();
}

void HardcodedSwappableEffect::releaseNetwork()
{
    if (network == nullptr)
        return;

    // Only the library knows what it put into the node; deleting it unreleased would leak that.
    if (networkFactory != nullptr)
        networkFactory->deinitOpaqueNode (network.get());

    network.reset();
}

void HardcodedSwappableEffect::setNetworkFactory (std::unique_ptr<dravix::dll::FactoryBase> newFactory)
{
    releaseNetwork();
    networkFactory = std::move (newFactory);
}

void HardcodedSwappableEffect::setNetwork (std::unique_ptr<dravix::OpaqueNode> newNetwork)
{
    releaseNetwork();
    network = std::move (newNetwork);
}

bool HardcodedSwappableEffect::refreshConnectedChannels()
{
    numConnectedChannels = 0;

    if (auto* routable = dynamic_cast<RoutableProcessor*> (this))
    {
        const auto& matrix = routable->getMatrix();
        const auto numSources = juce::jmin (maxChannels, matrix.getNumSourceChannels());
        const auto numDestinations = matrix.getNumDestinationChannels();

        for (int source = 0; source < numSources; ++source)
        {
            const auto destination = matrix.getConnectionForSourceChannel (source);

            if (destination != -1 && destination < numDestinations)
                connectedChannels[(size_t) numConnectedChannels++] = destination;
        }
    }

    return hasLoadedNetwork() && numConnectedChannels == numNetworkChannels;
}

juce::String HardcodedSwappableEffect::getStatusText() const
{
    return hasLoadedNetwork() ? juce::String() : juce::String ("No network");
}

} // namespace quor
