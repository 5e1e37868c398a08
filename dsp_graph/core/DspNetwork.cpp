#include "dsp_graph/core/DspNetwork.h"

#include "core/controller/MainController.h"
#include "core/module_model/ExternalDataHolder.h"
#include "core/module_model/Processor.h"
#include "dsp_graph/core/TreeIds.h"
#include "dsp_graph/routing/GlobalRoutingManager.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

namespace dravix
{

namespace
{
// The format version is written with the other defaults but belongs to no node family.
const juce::Identifier versionId ("Version");

quor::MainController* getControllerOf (quor::ProcessorWithScriptingContent* module)
{
    if (module == nullptr)
        return nullptr;

    if (auto* p = module->getAsProcessor())
        return p->getMainController();

    return nullptr;
}
} // namespace

//==============================================================================
DspNetwork::DspNetwork (quor::ProcessorWithScriptingContent* module, juce::ValueTree networkTree, bool isPoly,
                        bral::ExternalDataHolder* holderOfData)
    : ConstScriptingObject (module, 0),
      ControlledObject (getControllerOf (module)),
      polyphonic (isPoly),
      polyHandler (isPoly)
{
    parentHolder = dynamic_cast<Holder*> (module);
    data = networkTree;

    // The routing manager is created on demand, possibly after this network.
    postInitFunctions.push_back ([this]
    {
        if (auto* mc = getMainController())
        {
            if (auto* manager = dynamic_cast<routing::GlobalRoutingManager*> (mc->getGlobalRoutingManager()))
            {
                tempoSyncer.setGlobalRoutingManager (manager);
                return true;
            }
        }

        return false;
    });

    tempoSyncer.setModValue (&networkModValue);
    polyHandler.setTempoSyncer (&tempoSyncer);

    if (auto* mc = getMainController())
        mc->addTempoListener (&tempoSyncer);

    // Written without undo: the defaults are part of loading the tree, not an edit of it.
    const auto setDefault = [this] (const juce::Identifier& id, const juce::var& value)
    {
        if (! data.hasProperty (id))
            data.setProperty (id, value, nullptr);
    };

    setDefault (TreeIds::AllowCompilation, false);
    setDefault (TreeIds::AllowPolyphonic, polyphonic);
    setDefault (TreeIds::CompileChannelAmount, 2);
    setDefault (TreeIds::HasTail, true);
    setDefault (TreeIds::SuspendOnSilence, false);

    hasTail.referTo (data, TreeIds::HasTail, &undoManager, true);
    suspendOnSilence.referTo (data, TreeIds::SuspendOnSilence, &undoManager, false);

    setDefault (versionId, "0.0.0");

    if (holderOfData != nullptr)
        dataHolder = holderOfData;
    else
        dataHolder = dynamic_cast<bral::ExternalDataHolder*> (module);

    networkId = data[TreeIds::ID].toString();

    setEnableUndoManager (enableUndo);
    runPostInitFunctions();
}

DspNetwork::~DspNetwork()
{
    stopTimer();
    root = nullptr;
    nodes.clear();

    if (auto* mc = getMainController())
        mc->removeTempoListener (&tempoSyncer);

    masterReference.clear();
    nodeCollector = nullptr;
    parentHolder = nullptr;
}

//==============================================================================
juce::String DspNetwork::getDebugValue() const
{
    return data[TreeIds::ID].toString();
}

void DspNetwork::assign (int, juce::var)
{
    // The script's error report discards its message here: scripts of the graph see no failures.
}

juce::var DspNetwork::getAssignedValue (int index) const
{
    if (auto* n = nodes[index].get())
        return juce::var (n);

    return juce::var (static_cast<juce::ReferenceCountedObject*> (nullptr));
}

int DspNetwork::getCachedIndex (const juce::var& indexExpression) const
{
    if (indexExpression.isString())
    {
        const auto id = indexExpression.toString();

        for (int i = 0; i < nodes.size(); ++i)
        {
            if (nodes.getUnchecked (i)->getValueTree()[TreeIds::ID].toString() == id)
                return i;
        }
    }

    return (int) indexExpression;
}

void DspNetwork::timerCallback()
{
    undoManager.beginNewTransaction();
}

//==============================================================================
juce::UndoManager* DspNetwork::getUndoManager()
{
    if (enableUndo && ! undoManager.isPerformingUndoRedo())
        return &undoManager;

    return nullptr;
}

void DspNetwork::setEnableUndoManager (bool shouldBeEnabled)
{
    enableUndo = shouldBeEnabled;

    if (enableUndo)
        startTimer (undoTimerIntervalMs);
    else
        stopTimer();
}

DspNetwork::Holder* DspNetwork::getParentHolder() const
{
    return parentHolder.get();
}

bral::ExternalDataHolder* DspNetwork::getDataHolder() const
{
    return dataHolder.get();
}

void DspNetwork::runPostInitFunctions()
{
    postInitFunctions.erase (std::remove_if (postInitFunctions.begin(), postInitFunctions.end(),
                                             [] (const auto& f) { return f(); }),
                             postInitFunctions.end());
}

//==============================================================================
juce::ValueTree DspNetwork::findRootTree (const juce::ValueTree& networkTree)
{
    return networkTree.getChildWithName (TreeIds::Node);
}

void DspNetwork::changeNodeId (juce::ValueTree& tree, const juce::String& oldId, const juce::String& newId,
                               juce::UndoManager* um)
{
    quor::valuetree::Helpers::forEach (tree, [&] (juce::ValueTree& v)
    {
        const auto refersToNode = v.hasType (TreeIds::Connection)
                               || v.hasType (TreeIds::ModulationTarget)
                               || v.hasType (TreeIds::SwitchTarget);

        if (refersToNode && v[TreeIds::NodeId].toString() == oldId)
            v.setProperty (TreeIds::NodeId, newId, um);

        return false;
    });

    quor::valuetree::Helpers::forEach (tree, [&] (juce::ValueTree& v)
    {
        if (v.hasType (TreeIds::Property)
            && v[TreeIds::ID].toString() == TreeIds::Connection.toString()
            && v[TreeIds::Value].toString() == oldId)
        {
            v.setProperty (TreeIds::Value, newId, um);
        }

        return false;
    });
}

void DspNetwork::storeBookmark (const juce::String& name, const juce::StringArray& nodeIds)
{
    auto* um = getUndoManager();
    auto bookmarks = data.getOrCreateChildWithName (TreeIds::Bookmarks, um);
    auto bookmark = bookmarks.getChildWithProperty (TreeIds::ID, name);

    if (! bookmark.isValid())
    {
        bookmark = juce::ValueTree (TreeIds::Bookmark);
        bookmark.setProperty (TreeIds::ID, name, nullptr);
        bookmarks.appendChild (bookmark, um);
    }

    bookmark.setProperty (TreeIds::Value, nodeIds.joinIntoString (";"), um);
}

//==============================================================================
DspNetwork::Holder::Holder() = default;

DspNetwork::Holder::~Holder()
{
    embeddedNetworks.clear();
    masterReference.clear();
}

} // namespace dravix
