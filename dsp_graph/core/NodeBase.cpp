#include "dsp_graph/core/NodeBase.h"

#include "dsp_graph/core/DspNetwork.h"
#include "dsp_graph/core/NodeComponent.h"
#include "dsp_graph/core/Parameter.h"
#include "dsp_graph/core/TreeIds.h"

namespace dravix
{

NodeBase::Holder::~Holder()
{
    root = nullptr;
    nodes.clear();
    masterReference.clear();
}

//==============================================================================
struct NodeBase::Wrapper
{
    static NodeBase& self (quor::ApiClass* o)   { return *static_cast<NodeBase*> (o); }

    static juce::var reset (quor::ApiClass* o)                                              { self (o).reset(); return {}; }
    static juce::var set (quor::ApiClass* o, const juce::var& id, const juce::var& v)      { self (o).set (id, v); return {}; }
    static juce::var get (quor::ApiClass* o, const juce::var& id)                          { return self (o).get (id); }
    static juce::var setBypassed (quor::ApiClass* o, const juce::var& b)                   { self (o).setBypassed ((bool) b); return {}; }
    static juce::var isBypassed (quor::ApiClass* o)                                         { return self (o).isBypassed(); }
    static juce::var setParent (quor::ApiClass* o, const juce::var& p, const juce::var& i) { self (o).setParent (p, (int) i); return {}; }
    static juce::var getParameter (quor::ApiClass*, const juce::var&)                       { return {}; }
    static juce::var connectTo (quor::ApiClass*, const juce::var&, const juce::var&)        { return {}; }
    static juce::var connectToBypass (quor::ApiClass* o, const juce::var& s)               { self (o).connectToBypass (s); return {}; }

    static juce::var setComplexDataIndex (quor::ApiClass* o, const juce::var& type, const juce::var& slot, const juce::var& index)
    {
        return self (o).setComplexDataIndex (type.toString(), (int) slot, (int) index);
    }

    static juce::var getNumParameters (quor::ApiClass* o)                                   { return self (o).getNumParameters(); }
    static juce::var getChildNodes (quor::ApiClass* o, const juce::var& recursive)         { return self (o).getChildNodes ((bool) recursive); }
};

//==============================================================================
NodeBase::NodeBase (DspNetwork* rootNetwork, juce::ValueTree nodeTree)
    : ConstScriptingObject (rootNetwork != nullptr ? rootNetwork->getScriptProcessor() : nullptr, numPropertyConstants),
      data (nodeTree),
      network (rootNetwork)
{
    currentId = data[TreeIds::ID].toString();

    if (! data.hasProperty (TreeIds::Bypassed))
        data.setProperty (TreeIds::Bypassed, false, getUndoManager());

    // The synchronous binding delivers the stored state at once, so the flag holds it from here on.
    bypassListener.setCallback (data, { TreeIds::Bypassed }, quor::valuetree::Synchronously,
                                [this] (const juce::Identifier&, const juce::var& v) { setBypassed ((bool) v); });

    if (! data.hasProperty (TreeIds::NodeColour))
        data.setProperty (TreeIds::NodeColour, 0, nullptr);

    if (! data.hasProperty (TreeIds::Comment))
        data.setProperty (TreeIds::Comment, juce::String(), nullptr);

    addFunction0 ("reset", Wrapper::reset);
    addFunction2 ("set", Wrapper::set);
    addFunction1 ("get", Wrapper::get);
    addFunction1 ("setBypassed", Wrapper::setBypassed);
    addFunction0 ("isBypassed", Wrapper::isBypassed);
    addFunction2 ("setParent", Wrapper::setParent);
    addFunction1 ("getParameter", Wrapper::getParameter);
    addFunction2 ("connectTo", Wrapper::connectTo);
    addFunction1 ("connectToBypass", Wrapper::connectToBypass);
    addFunction3 ("setComplexDataIndex", Wrapper::setComplexDataIndex);
    addFunction0 ("getNumParameters", Wrapper::getNumParameters);
    addFunction1 ("getChildNodes", Wrapper::getChildNodes);

    // Constants beyond the reserved entries are dropped by the base.
    for (auto property : getOrCreatePropertyTree())
        addConstant (property[TreeIds::ID].toString(), property[TreeIds::ID]);
}

NodeBase::~NodeBase()
{
    masterReference.clear();
    parentNode = nullptr;
    network = nullptr;
    embeddedNetwork = nullptr;
}

//==============================================================================
void NodeBase::prepare (bral::Types::ProcessSpecs specs)
{
    if (lastSpecs.numChannels == 0)
        setBypassed (bypassed.load());

    lastSpecs = specs;
    cpuUsage.store (0.0);

    for (auto* p : parameters)
        if (! (bool) p->getTreeData()[TreeIds::Automated])
            p->sendStoredValue();
}

//==============================================================================
void NodeBase::addParameterSorted (Parameter* p)
{
    const auto keyOf = [] (const Parameter* param)
    {
        const auto tree = param->getTreeData();
        return tree.getParent().indexOf (tree);
    };

    const auto key = keyOf (p);
    int lower = 0, upper = parameters.size();

    while (lower < upper)
    {
        const auto lowerKey = keyOf (parameters.getObjectPointerUnchecked (lower));

        if (lowerKey == key)
        {
            parameters.insert (lower + 1, p);
            return;
        }

        if (upper - lower == 1)
        {
            parameters.insert (key >= lowerKey ? lower + 1 : lower, p);
            return;
        }

        const auto middle = (lower + upper) / 2;

        if (keyOf (parameters.getObjectPointerUnchecked (middle)) <= key)
            lower = middle;
        else
            upper = middle;
    }

    parameters.insert (lower, p);
}

int NodeBase::getNumParameters() const
{
    return parameters.size();
}

Parameter* NodeBase::getParameterFromIndex (int index) const
{
    return parameters[index].get();
}

Parameter* NodeBase::getParameterFromName (const juce::String& id) const
{
    for (auto* p : parameters)
        if (p->getId() == id)
            return p;

    return nullptr;
}

bool NodeBase::isInNetworkTree() const
{
    return data.getRoot() != data && data.getRoot().hasType (TreeIds::Network);
}

bool NodeBase::isBeingMovedWithParents() const
{
    for (auto* n = this; n != nullptr; n = n->getParentNode())
        if (n->beingMoved)
            return true;

    return false;
}

bool NodeBase::forEachNode (const std::function<bool (juce::WeakReference<NodeBase>)>& f)
{
    return f (this);
}

void NodeBase::processMonoFrame (float* value)
{
    bral::Types::FrameData frame { bral::Types::FrameData::frameTag, 1, value };
    processFrame (frame);
}

void NodeBase::processStereoFrame (float* values)
{
    bral::Types::FrameData frame { bral::Types::FrameData::frameTag, 2, values };
    processFrame (frame);
}

NodeComponent* NodeBase::createComponent()
{
    return new NodeComponent (this);
}

juce::Rectangle<int> NodeBase::getPositionInCanvas (juce::Point<int> topLeft) const
{
    return { topLeft.x + 10, topLeft.y + 10, 108, 28 };
}

juce::var NodeBase::connectToParameter (juce::var, Parameter*)
{
    return {};
}

void NodeBase::setLastBlockSize (int numSamples)
{
    lastBlockSize.store (numSamples);
}

void NodeBase::setBypassed (bool shouldBeBypassed)
{
    bypassed.store (shouldBeBypassed);
}

//==============================================================================
NodeBase* NodeBase::getParentNode() const
{
    if (auto* p = parentNode.get())
        return p;

    const auto grandParent = data.getParent().getParent();

    if (auto* n = network.get(); n != nullptr && grandParent.hasType (TreeIds::Node))
    {
        for (auto* candidate : n->nodes)
        {
            if (candidate->data == grandParent)
                return candidate;
        }
    }

    return nullptr;
}

void NodeBase::setParentNode (juce::WeakReference<NodeBase> newParent)
{
    parentNode = newParent;
}

juce::UndoManager* NodeBase::getUndoManager() const
{
    if (auto* n = network.get())
        return n->getUndoManager();

    return nullptr;
}

void NodeBase::setEmbeddedNetwork (Holder* h)
{
    embeddedNetwork = h;
}

float NodeBase::getPeak (bool output, int channel) const noexcept
{
    if (! juce::isPositiveAndBelow (channel, maxPeakChannels))
        return 0.0f;

    return peaks[output ? 1 : 0][channel].load (std::memory_order_relaxed);
}

void NodeBase::setPeak (bool output, int channel, float value) noexcept
{
    if (juce::isPositiveAndBelow (channel, maxPeakChannels))
        peaks[output ? 1 : 0][channel].store (value, std::memory_order_relaxed);
}

//==============================================================================
juce::ValueTree NodeBase::getOrCreatePropertyTree()
{
    return data.getOrCreateChildWithName (TreeIds::Properties, getUndoManager());
}

void NodeBase::setNodeProperty (const juce::Identifier& id, const juce::var& value)
{
    auto property = getOrCreatePropertyTree().getChildWithProperty (TreeIds::ID, id.toString());

    if (property.isValid())
        property.setProperty (TreeIds::Value, value, getUndoManager());
}

void NodeBase::set (const juce::var& idValue, const juce::var& value)
{
    const juce::Identifier id (idValue.toString());

    if (data.getChildWithName (TreeIds::Properties).getChildWithProperty (TreeIds::ID, id.toString()).isValid())
        setNodeProperty (id, value);

    if (data.hasProperty (id))
        data.setProperty (id, value, getUndoManager());
}

juce::var NodeBase::get (const juce::var& idValue)
{
    const auto property = getOrCreatePropertyTree().getChildWithProperty (TreeIds::ID, idValue.toString());

    if (property.isValid())
        return property[TreeIds::Value];

    return {};
}

bool NodeBase::setComplexDataIndex (const juce::String& dataType, int slot, int index)
{
    auto slotTree = data.getChildWithName (TreeIds::ComplexData)
                        .getChildWithName (juce::Identifier (dataType + "s"))
                        .getChild (slot);

    if (! slotTree.isValid())
        return false;

    slotTree.setProperty (TreeIds::Index, index, getUndoManager());
    return true;
}

juce::var NodeBase::getChildNodes (bool recursive)
{
    juce::ignoreUnused (recursive);

    // Only containers have child nodes; they answer with their own walk.
    return juce::Array<juce::var>();
}

void NodeBase::setParent (const juce::var& parent, int index)
{
    // Moving a node needs a container to receive it; a node outside any container stays put.
    const juce::ScopedValueSetter<bool> moving (beingMoved, true);
    const juce::ScopedValueSetter<bool> movingConnections (connectionsBeingMoved, true);
    juce::ignoreUnused (parent, index);
}

void NodeBase::connectToBypass (const juce::var& source)
{
    // Bypass connections are built by the connection machinery from the tree; without a
    // source that can be found nothing changes.
    juce::ignoreUnused (source);
}

} // namespace dravix
