#include "modules/effects/HardcodedSwappableEffect.h"

#include "core/module_model/RoutableProcessor.h"

namespace quor
{

HardcodedSwappableEffect::HardcodedSwappableEffect (MainController*, bool isPolyphonic)
    : polyphonic (isPolyphonic)
{
}

HardcodedSwappableEffect::~HardcodedSwappableEffect() = default;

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
