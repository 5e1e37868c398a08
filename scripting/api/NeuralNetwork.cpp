#include "scripting/api/NeuralNetwork.h"

namespace quor
{

NeuralNetwork::NeuralNetwork (const juce::Identifier& networkId, Factory& factory)
    : id (networkId),
      model (factory.defaultCreator())
{
}

NeuralNetwork::Holder::Holder (std::unique_ptr<Factory> f)
    : factory (std::move (f))
{
}

juce::StringArray NeuralNetwork::Holder::getIdList() const
{
    juce::StringArray ids;

    for (auto* n : networks)
        ids.add (n->getId().toString());

    return ids;
}

NeuralNetwork::Ptr NeuralNetwork::Holder::getOrCreate (const juce::Identifier& id)
{
    for (auto* n : networks)
        if (n->getId() == id)
            return n;

    NeuralNetwork::Ptr n = new NeuralNetwork (id, *factory);
    networks.add (n);
    return n;
}

} // namespace quor
