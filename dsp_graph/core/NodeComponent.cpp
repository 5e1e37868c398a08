#include "dsp_graph/core/NodeComponent.h"

#include "dsp_graph/core/NodeBase.h"

namespace dravix
{

NodeComponent::NodeComponent (NodeBase* n) : node (n)
{
}

NodeComponent::~NodeComponent() = default;

NodeBase* NodeComponent::getNode() const
{
    return node.get();
}

} // namespace dravix
