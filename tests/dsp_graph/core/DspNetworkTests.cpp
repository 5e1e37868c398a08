#include "dsp_graph/core/DspNetwork.h"
#include "dsp_graph/core/TreeIds.h"
#include "dsp_graph/routing/GlobalRoutingManager.h"

#include "dsp_graph/core/NetworkTestHelpers.h"

#include <gtest/gtest.h>

using namespace dravix;
using dravix::test::ScriptModule;
using dravix::test::TestNode;

namespace
{

juce::ValueTree makeNetworkTree (const juce::NamedValueSet& properties = {})
{
    juce::ValueTree t (TreeIds::Network);
    t.setProperty (TreeIds::ID, "VidedozUZ", nullptr);

    for (const auto& p : properties)
        t.setProperty (p.name, p.value, nullptr);

    return t;
}

} // namespace

TEST (DspNetwork, WritesOnlyMissingDefaultsAndKeepsThemOutOfTheUndoHistory)
{
    struct Case
    {
        const char* name;
        juce::NamedValueSet stored;
        bool polyphonic;
        juce::NamedValueSet expected;
    };

    const juce::NamedValueSet allDefaultsPoly { { "Version", "0.0.0" }, { "AllowCompilation", false }, { "AllowPolyphonic", true },
                                                { "CompileChannelAmount", 2 }, { "HasTail", true }, { "SuspendOnSilence", false } };

    const Case cases[] = {
        { "only ID, polyphonic", {}, true, allDefaultsPoly },
        { "only ID, monophonic", {}, false, { { "AllowPolyphonic", false } } },
        { "stored HasTail false", { { "HasTail", false } }, true, { { "HasTail", false } } },
        { "stored AllowPolyphonic in a monophonic network", { { "AllowPolyphonic", true } }, false, { { "AllowPolyphonic", true } } },
        { "stored Version", { { "Version", "1.2.0" } }, true, { { "Version", "1.2.0" } } },
    };

    quor::test::TestController mc;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        ScriptModule module (&mc, c.polyphonic);
        auto tree = makeNetworkTree (c.stored);
        DspNetwork::Ptr network (new DspNetwork (&module, tree, c.polyphonic));

        EXPECT_EQ (network->getValueTree(), tree);     // shared, not copied
        EXPECT_EQ (network->isPolyphonic(), c.polyphonic);
        EXPECT_EQ (tree.getNumProperties(), 7);

        for (const auto& e : c.expected)
            EXPECT_EQ (tree[e.name], e.value) << e.name.toString();

        EXPECT_EQ (network->hasTailEnabled(), (bool) tree[TreeIds::HasTail]);

        network->setEnableUndoManager (true);
        EXPECT_FALSE (network->getUndoManager()->canUndo());
    }
}

TEST (DspNetwork, RecordsUndoOnlyWhenEnabledAndGroupsEditsBetweenTimerFirings)
{
    quor::test::TestController mc;
    ScriptModule module (&mc, false);
    auto tree = makeNetworkTree();
    DspNetwork::Ptr network (new DspNetwork (&module, tree, false));

    EXPECT_EQ (network->getUndoManager(), nullptr);
    EXPECT_FALSE (network->isTimerRunning());

    network->setEnableUndoManager (true);
    ASSERT_NE (network->getUndoManager(), nullptr);
    EXPECT_TRUE (network->isTimerRunning());
    EXPECT_EQ (network->getTimerInterval(), DspNetwork::undoTimerIntervalMs);

    const juce::Identifier comment ("Comment");
    tree.setProperty (comment, "a", network->getUndoManager());
    tree.setProperty (comment, "b", network->getUndoManager());
    network->timerCallback();
    tree.setProperty (comment, "c", network->getUndoManager());

    auto& um = *network->getUndoManager();
    um.undo();
    EXPECT_EQ (tree[comment].toString(), "b");

    // While an undo runs, edits made by listeners must not be recorded into it.
    bool sawUndoManagerDuringUndo = true;

    struct Probe : juce::ValueTree::Listener
    {
        DspNetwork& n; bool& seen;
        Probe (DspNetwork& net, bool& s) : n (net), seen (s) {}
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { seen = n.getUndoManager() != nullptr; }
    } p (*network, sawUndoManagerDuringUndo);

    tree.addListener (&p);
    um.undo();
    tree.removeListener (&p);

    EXPECT_FALSE (tree.hasProperty (comment));     // "a" and "b" were one step
    EXPECT_FALSE (sawUndoManagerDuringUndo);

    network->setEnableUndoManager (false);
    EXPECT_EQ (network->getUndoManager(), nullptr);
    EXPECT_FALSE (network->isTimerRunning());
}

TEST (DspNetwork, RegistersItsTempoSyncerWithTheControllerForItsLifetime)
{
    quor::test::TestController mc;
    ScriptModule module (&mc, true);
    DspNetwork::Ptr network (new DspNetwork (&module, makeNetworkTree(), true));

    auto* syncer = &network->getTempoSyncer();
    EXPECT_TRUE (mc.isTempoListenerRegistered (syncer));
    EXPECT_EQ (syncer->getTempo(), 120.0);
    EXPECT_EQ (syncer->getModValue(), &network->getNetworkModValue());
    EXPECT_EQ (network->getPolyHandler().getTempoSyncer(), syncer);
    EXPECT_TRUE (network->getPolyHandler().isEnabled());
    EXPECT_EQ (network->getParentHolder(), static_cast<DspNetwork::Holder*> (&module));

    // A second network of the same module has a syncer of its own; dropping the first leaves
    // the second registered.
    DspNetwork::Ptr second (new DspNetwork (&module, makeNetworkTree(), true));
    network = nullptr;
    EXPECT_TRUE (mc.isTempoListenerRegistered (&second->getTempoSyncer()));
}

TEST (DspNetwork, NeedsNoHolderModuleOrController)
{
    quor::test::TestController mc;

    /** A script module that owns no networks. */
    struct PlainModule : public quor::JavascriptMidiProcessor,
                         public quor::ProcessorWithScriptingContent
    {
        using JavascriptMidiProcessor::JavascriptMidiProcessor;
        quor::Processor* getAsProcessor() override      { return this; }
    } module (&mc, "plain");

    DspNetwork::Ptr inModule (new DspNetwork (&module, makeNetworkTree(), false));
    EXPECT_EQ (inModule->getParentHolder(), nullptr);
    EXPECT_EQ (inModule->getDataHolder(), nullptr);
    EXPECT_TRUE (mc.isTempoListenerRegistered (&inModule->getTempoSyncer()));

    DspNetwork::Ptr alone (new DspNetwork (nullptr, makeNetworkTree(), true));
    EXPECT_EQ (alone->getMainController(), nullptr);
    EXPECT_EQ (alone->getNumPostInitFunctions(), 1);
    EXPECT_EQ (alone->getId(), "VidedozUZ");
}

TEST (DspNetwork, PostInitFunctionWaitsForTheGlobalRoutingManager)
{
    quor::test::TestController mc;
    ScriptModule module (&mc, false);
    DspNetwork::Ptr network (new DspNetwork (&module, makeNetworkTree(), false));

    EXPECT_EQ (network->getNumPostInitFunctions(), 1);
    EXPECT_EQ (network->getTempoSyncer().getGlobalRoutingManager(), nullptr);

    network->runPostInitFunctions();
    EXPECT_EQ (network->getNumPostInitFunctions(), 1);

    auto manager = routing::GlobalRoutingManager::getOrCreate (&mc);
    network->runPostInitFunctions();

    EXPECT_EQ (network->getNumPostInitFunctions(), 0);
    EXPECT_EQ (network->getTempoSyncer().getGlobalRoutingManager(), manager.get());
}

TEST (DspNetwork, AnswersScriptIndexAccessByPositionOrNodeId)
{
    quor::test::TestController mc;
    ScriptModule module (&mc, false);
    auto tree = makeNetworkTree();
    DspNetwork::Ptr network (new DspNetwork (&module, tree, false));

    for (auto id : { "chain", "osc1", "gain" })
        network->nodes.add (new TestNode (network.get(), juce::ValueTree (TreeIds::Node, { { TreeIds::ID, id } })));

    struct Case { juce::var expression; int expected; };

    const Case cases[] = {
        { "osc1", 1 },
        { "gain", 2 },
        { "nothing", 0 },
        { "Osc1", 0 },      // ids compare case-sensitively
        { 3, 3 },
        { 1.7, 1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (network->getCachedIndex (c.expression), c.expected) << c.expression.toString();

    EXPECT_EQ (network->getAssignedValue (1).getObject(), network->nodes[1].get());

    for (auto outside : { -1, 3 })
    {
        const auto v = network->getAssignedValue (outside);
        EXPECT_TRUE (v.isObject() || v.isVoid());
        EXPECT_EQ (v.getObject(), nullptr);
    }

    network->assign (0, juce::var (7));
    EXPECT_EQ (network->nodes.size(), 3);
    EXPECT_EQ (network->getAssignedValue (0).getObject(), network->nodes[0].get());
}

TEST (DspNetwork, FindsTheRootNodeAfterBookmarksAndStoresOneBookmarkPerName)
{
    auto tree = makeNetworkTree();
    tree.appendChild (juce::ValueTree (TreeIds::Bookmarks), nullptr);
    tree.appendChild (juce::ValueTree (TreeIds::Node, { { TreeIds::ID, "VidedozUZ" } }), nullptr);

    EXPECT_EQ (DspNetwork::findRootTree (tree)[TreeIds::ID].toString(), "VidedozUZ");
    EXPECT_FALSE (DspNetwork::findRootTree (makeNetworkTree()).isValid());

    quor::test::TestController mc;
    ScriptModule module (&mc, false);
    DspNetwork::Ptr network (new DspNetwork (&module, tree, false));
    network->setEnableUndoManager (true);

    network->storeBookmark ("mix", { "osc1", "gain" });
    network->storeBookmark ("mix", { "filter" });
    network->storeBookmark ("eq", { "svf_eq1" });

    const auto bookmarks = tree.getChildWithName (TreeIds::Bookmarks);
    ASSERT_EQ (bookmarks.getNumChildren(), 2);
    EXPECT_EQ (bookmarks.getChild (0)[TreeIds::ID].toString(), "mix");
    EXPECT_EQ (bookmarks.getChild (0)[TreeIds::Value].toString(), "filter");
    EXPECT_EQ (bookmarks.getChild (1)[TreeIds::Value].toString(), "svf_eq1");

    network->getUndoManager()->undo();
    EXPECT_EQ (tree.getChildWithName (TreeIds::Bookmarks).getNumChildren(), 0);
}
