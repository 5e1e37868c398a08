#include "dsp_graph/core/NodeProperty.h"

#include "dsp_graph/core/TreeIds.h"

namespace dravix
{

NodeProperty::NodeProperty (const juce::Identifier& id, const juce::var& initialDefault)
    : baseId (id),
      defaultValue (initialDefault)
{
}

NodeProperty::~NodeProperty() = default;

void NodeProperty::initialise (NodeBase* n)
{
    propertyId = baseId.toString();
    undoManager = n->getUndoManager();

    auto nodeTree = n->getValueTree();
    auto properties = nodeTree.getChildWithName (TreeIds::Properties);

    if (! properties.isValid())
    {
        properties = juce::ValueTree (TreeIds::Properties);
        nodeTree.appendChild (properties, undoManager);
    }

    tree = properties.getChildWithProperty (TreeIds::ID, propertyId);

    if (! tree.isValid())
    {
        tree = juce::ValueTree (TreeIds::Property);
        tree.setProperty (TreeIds::ID, propertyId, nullptr);
        tree.setProperty (TreeIds::Value, defaultValue, nullptr);
        properties.appendChild (tree, undoManager);
    }

    postInit (n);
}

template class NodePropertyT<int>;
template class NodePropertyT<bool>;
template class NodePropertyT<juce::String>;

} // namespace dravix
