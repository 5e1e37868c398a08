#include "dsp_graph/core/NodeBase.h"
#include "dsp_graph/core/NodeComponent.h"
#include "dsp_graph/core/TreeIds.h"

#include "dsp_graph/core/NetworkTestHelpers.h"

#include <gtest/gtest.h>

#include <thread>

using namespace dravix;
using dravix::test::ScriptModule;
using dravix::test::TestNode;
using dravix::test::callScriptMethod;

namespace
{

struct NodeBaseTest : public ::testing::Test
{
    quor::test::TestController mc;
    ScriptModule module { &mc, false };
    juce::ValueTree networkTree { TreeIds::Network, { { TreeIds::ID, "net" } } };
    DspNetwork::Ptr network { new DspNetwork (&module, networkTree, false) };

    juce::ReferenceCountedObjectPtr<TestNode> makeNode (juce::ValueTree t)
    {
        return new TestNode (network.get(), t);
    }
};

juce::ValueTree withProperties (juce::ValueTree node, std::initializer_list<const char*> ids)
{
    juce::ValueTree properties (TreeIds::Properties);

    for (auto id : ids)
        properties.appendChild (juce::ValueTree (TreeIds::Property, { { TreeIds::ID, id }, { TreeIds::Value, 0 } }), nullptr);

    node.appendChild (properties, nullptr);
    return node;
}

} // namespace

TEST_F (NodeBaseTest, ConstructionWritesMissingFlagsAndPublishesEightPropertyConstants)
{
    network->setEnableUndoManager (true);

    juce::ValueTree t (TreeIds::Node, { { TreeIds::ID, "gain" } });
    withProperties (t, { "P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8", "P9" });
    auto node = makeNode (t);

    EXPECT_EQ (node->getId(), "gain");
    EXPECT_EQ (node->getObjectName().toString(), "Node");
    EXPECT_EQ (t[TreeIds::Bypassed], juce::var (false));
    EXPECT_EQ (t[TreeIds::NodeColour], juce::var (0));
    EXPECT_EQ (t[TreeIds::Comment], juce::var (juce::String()));

    EXPECT_EQ (node->getConstantName (7).toString(), "P8");
    EXPECT_EQ (node->getConstantValue (0), juce::var ("P1"));
    EXPECT_EQ (node->getConstantIndex ("P9"), -1);

    // Only the bypass default is an edit; colour and comment are written outside the history.
    network->getUndoManager()->undo();
    EXPECT_FALSE (t.hasProperty (TreeIds::Bypassed));
    EXPECT_TRUE (t.hasProperty (TreeIds::NodeColour));
    EXPECT_TRUE (t.hasProperty (TreeIds::Comment));

    EXPECT_EQ (node->getPositionInCanvas ({ 0, 0 }), juce::Rectangle<int> (10, 10, 108, 28));
    std::unique_ptr<NodeComponent> editor (node->createComponent());
    EXPECT_EQ (editor->getNode(), node.get());
}

TEST_F (NodeBaseTest, StoredBypassHoldsBeforePrepareAndIsReplayedOnTheFirstPrepareOnly)
{
    for (const bool stored : { true, false })
    {
        SCOPED_TRACE (stored);

        auto node = makeNode (juce::ValueTree (TreeIds::Node, { { TreeIds::ID, "n" }, { TreeIds::Bypassed, stored } }));
        EXPECT_EQ (node->isBypassed(), stored);
        EXPECT_TRUE (node->bypassCalls.isEmpty());

        node->prepare ({ 44100.0, 512, 2, nullptr });
        EXPECT_EQ (node->bypassCalls, juce::Array<bool> ({ stored }));
        EXPECT_EQ (node->getNumChannelsToProcess(), 2);

        node->prepare ({ 48000.0, 256, 2, nullptr });
        EXPECT_EQ (node->bypassCalls.size(), 1);
        EXPECT_EQ (node->getLastSpecs().sampleRate, 48000.0);

        // A change of the stored flag reaches the most derived override.
        node->getValueTree().setProperty (TreeIds::Bypassed, ! stored, nullptr);
        EXPECT_EQ (node->bypassCalls.getLast(), ! stored);

        // The script method leaves the tree alone.
        callScriptMethod (*node, "setBypassed", stored);
        EXPECT_EQ ((bool) callScriptMethod (*node, "isBypassed"), stored);
        EXPECT_EQ ((bool) node->getValueTree()[TreeIds::Bypassed], ! stored);
    }
}

TEST_F (NodeBaseTest, ScriptSetGetAndComplexDataIndexWriteOnlyWhatExists)
{
    struct Case
    {
        const char* name;
        std::function<juce::var (TestNode&)> call;
        juce::var expectedResult;
        const char* expectedTree;   // the node's tree afterwards, as XML without the header
    };

    // A node with the property "Mode", a tree property "Mode" too, and one table slot.
    const auto makeTree = []
    {
        auto t = withProperties (juce::ValueTree (TreeIds::Node, { { TreeIds::ID, "n" }, { "Mode", 0 } }), { "Mode" });
        juce::ValueTree tables ("Tables");
        tables.appendChild (juce::ValueTree ("Table", { { TreeIds::Index, -1 } }), nullptr);
        juce::ValueTree complex (TreeIds::ComplexData);
        complex.appendChild (tables, nullptr);
        t.appendChild (complex, nullptr);
        return t;
    };

    const Case cases[] = {
        { "set writes the node property and the tree property",
          [] (TestNode& n) { return callScriptMethod (n, "set", "Mode", 3); }, {},
          "Mode=3 Property(Mode)=3 Index=-1" },
        { "set leaves out a tree property the node lacks",
          [] (TestNode& n) { return callScriptMethod (n, "set", "Folded", true); }, {},
          "Mode=0 Property(Mode)=0 Index=-1" },
        { "set of an unknown id changes nothing",
          [] (TestNode& n) { return callScriptMethod (n, "set", "Gain", 1); }, {},
          "Mode=0 Property(Mode)=0 Index=-1" },
        { "get reads the node property",
          [] (TestNode& n) { n.getValueTree().getChildWithName (TreeIds::Properties).getChild (0).setProperty (TreeIds::Value, 2, nullptr);
                             return callScriptMethod (n, "get", "Mode"); }, 2,
          "Mode=0 Property(Mode)=2 Index=-1" },
        { "get ignores tree properties",
          [] (TestNode& n) { return callScriptMethod (n, "get", "ID"); }, {},
          "Mode=0 Property(Mode)=0 Index=-1" },
        { "setComplexDataIndex sets an existing slot",
          [] (TestNode& n) { return callScriptMethod (n, "setComplexDataIndex", "Table", 0, 2); }, true,
          "Mode=0 Property(Mode)=0 Index=2" },
        { "setComplexDataIndex refuses a missing slot",
          [] (TestNode& n) { return callScriptMethod (n, "setComplexDataIndex", "Table", 1, 2); }, false,
          "Mode=0 Property(Mode)=0 Index=-1" },
        { "setComplexDataIndex refuses a missing type",
          [] (TestNode& n) { return callScriptMethod (n, "setComplexDataIndex", "AudioFile", 0, 2); }, false,
          "Mode=0 Property(Mode)=0 Index=-1" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        auto node = makeNode (makeTree());
        EXPECT_EQ (c.call (*node), c.expectedResult);

        const auto t = node->getValueTree();
        const auto summary = "Mode=" + t["Mode"].toString()
                           + " Property(Mode)=" + t.getChildWithName (TreeIds::Properties).getChild (0)[TreeIds::Value].toString()
                           + " Index=" + t.getChildWithName (TreeIds::ComplexData).getChild (0).getChild (0)[TreeIds::Index].toString();
        EXPECT_EQ (summary, juce::String (c.expectedTree));
    }

    // "set" writes any property the tree has, "Folded" included once it exists.
    auto node = makeNode (makeTree());
    node->getValueTree().setProperty (TreeIds::Folded, false, nullptr);
    callScriptMethod (*node, "set", "Folded", true);
    EXPECT_TRUE ((bool) node->getValueTree()[TreeIds::Folded]);
}

TEST_F (NodeBaseTest, GetOnANodeWithoutPropertiesCreatesThemUndoably)
{
    network->setEnableUndoManager (true);
    auto node = makeNode (juce::ValueTree (TreeIds::Node, { { TreeIds::ID, "n" }, { TreeIds::Bypassed, false } }));
    node->getValueTree().removeChild (node->getValueTree().getChildWithName (TreeIds::Properties), nullptr);
    network->getUndoManager()->clearUndoHistory();

    EXPECT_TRUE (callScriptMethod (*node, "get", "Mode").isVoid());
    EXPECT_TRUE (node->getValueTree().getChildWithName (TreeIds::Properties).isValid());

    network->getUndoManager()->undo();
    EXPECT_FALSE (node->getValueTree().getChildWithName (TreeIds::Properties).isValid());

    EXPECT_EQ (callScriptMethod (*node, "getChildNodes", true).size(), 0);
}

TEST_F (NodeBaseTest, DisplayFieldsAreWrittenOnOneThreadAndReadOnAnother)
{
    auto node = makeNode (juce::ValueTree (TreeIds::Node, { { TreeIds::ID, "n" } }));
    constexpr int numRounds = 2000;

    // The audio side: a bypass callback, the CPU figure, the block size and the peaks.
    std::thread audio ([&]
    {
        for (int i = 0; i < numRounds; ++i)
        {
            node->NodeBase::setBypassed ((i & 1) != 0);
            node->setCpuUsage (i * 0.5);
            node->setLastBlockSize (i);
            node->setPeak (true, i % NodeBase::maxPeakChannels, 0.5f);
        }
    });

    for (int i = 0; i < numRounds; ++i)
    {
        juce::ignoreUnused (node->isBypassed(), node->getCpuUsage(), node->getLastBlockSize(),
                            node->getPeak (true, i % NodeBase::maxPeakChannels));
    }

    audio.join();

    EXPECT_EQ (node->getLastBlockSize(), numRounds - 1);
    EXPECT_EQ (node->getPeak (true, 3), 0.5f);

    // Channels past the kept range are neither stored nor read.
    node->setPeak (false, NodeBase::maxPeakChannels, 1.0f);
    EXPECT_EQ (node->getPeak (false, NodeBase::maxPeakChannels), 0.0f);
    EXPECT_EQ (node->getPeak (false, -1), 0.0f);
}
