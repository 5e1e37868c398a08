#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace dravix
{

class NodeBase;

/** The editor of one node in the graph canvas: the base that node editors derive from and the
    editor a node without its own gets.

    Created by `NodeBase::createComponent` and owned by the caller (the graph canvas or a
    container editor). Message thread only; keeps its node weakly, since the node may be deleted
    while the editor is still shown.
*/
class NodeComponent : public juce::Component
{
public:
    explicit NodeComponent (NodeBase* n);
    ~NodeComponent() override;

    /** The node, or null once it is gone. */
    NodeBase* getNode() const;

private:
    juce::WeakReference<NodeBase> node;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NodeComponent)
};

} // namespace dravix
