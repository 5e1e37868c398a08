#include "dsp_graph/core/Parameter.h"
#include "dsp_graph/core/RangeHelpers.h"
#include "dsp_graph/core/TreeIds.h"
#include "dsp_graph/core/WrapperNode.h"

#include "dsp_graph/core/NetworkTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace dravix;
using dravix::test::ScriptModule;
using dravix::test::callScriptMethod;

namespace
{

struct HostingNode : public WrapperNode
{
    using WrapperNode::WrapperNode;

    void process (bral::Types::ProcessBlock&) override      {}
    void processFrame (bral::Types::FrameData&) override    {}
    void reset() override                                   {}
};

/** The hosted object: one received value per parameter. */
struct HostedObject
{
    template <int Index>
    static void set (void* o, double v) { static_cast<HostedObject*> (o)->values[Index] = v; }

    double values[3] = { -1.0, -1.0, -1.0 };
};

struct ParameterTest : public ::testing::Test
{
    quor::test::TestController mc;
    ScriptModule module { &mc, false };
    juce::ValueTree networkTree { TreeIds::Network, { { TreeIds::ID, "net" } } };
    DspNetwork::Ptr network { new DspNetwork (&module, networkTree, false) };
    HostedObject object;

    juce::Array<parameter::data> descriptions()
    {
        parameter::data a ("A", { 0.0, 1.0 }), b ("B", { 20.0, 20000.0, 0.0, 0.2 }), c ("C", { 0.0, 10.0, 1.0 });
        a.setDefaultValue (0.5f);
        b.setDefaultValue (1000.0f);
        c.setDefaultValue (3.0f);
        a.setCallback (&object, HostedObject::set<0>);
        b.setCallback (&object, HostedObject::set<1>);
        c.setCallback (&object, HostedObject::set<2>);
        return { a, b, c };
    }

    juce::ReferenceCountedObjectPtr<HostingNode> makeNode (std::initializer_list<const char*> storedIds)
    {
        juce::ValueTree node (TreeIds::Node, { { TreeIds::ID, "osc" } });

        if (storedIds.size() > 0)
        {
            juce::ValueTree parameters (TreeIds::Parameters);

            for (auto id : storedIds)
                parameters.appendChild (juce::ValueTree (TreeIds::Parameter, { { TreeIds::ID, id }, { TreeIds::Value, 0.25 } }), nullptr);

            node.appendChild (parameters, nullptr);
        }

        networkTree.appendChild (node, nullptr);
        return new HostingNode (network.get(), node);
    }
};

} // namespace

TEST_F (ParameterTest, AFreshNodeGetsOneTreePerDescriptionAndSendsTheDefaults)
{
    auto node = makeNode ({});
    node->setupParameters (descriptions());

    const auto parameters = node->getValueTree().getChildWithName (TreeIds::Parameters);
    ASSERT_EQ (parameters.getNumChildren(), 3);
    ASSERT_EQ (node->getNumParameters(), 3);

    const char* ids[] = { "A", "B", "C" };

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (parameters.getChild (i)[TreeIds::ID].toString(), ids[i]);
        EXPECT_EQ (node->getParameterFromIndex (i)->getId(), ids[i]);
    }

    EXPECT_EQ (object.values[0], 0.5);
    EXPECT_EQ (object.values[1], 1000.0);
    EXPECT_EQ (object.values[2], 3.0);
    EXPECT_TRUE (network->getErrorHandler().isEmpty());
}

TEST_F (ParameterTest, AStoredListThatDiffersIsReportedWithBothLists)
{
    struct Case { std::initializer_list<const char*> stored; const char* text; int numTrees; };

    const Case cases[] = {
        { { "A", "C" }, "osc - Error when loading osc: Wrong parameter list in XML data:  \n> `A`, `C`,   \nExpected parameter list:  \n> `A`, `B`, `C`, ", 3 },
        { { "A", "X", "C" }, "osc - Error when loading osc: Wrong parameter list in XML data:  \n> `A`, `X`, `C`,   \nExpected parameter list:  \n> `A`, `B`, `C`, ", 4 },
        { { "A", "B", "C", "Extra" }, "", 4 },
    };

    for (const auto& c : cases)
    {
        auto node = makeNode (c.stored);
        node->setupParameters (descriptions());

        EXPECT_EQ (network->getErrorHandler().getErrorMessage (node.get()), juce::String (c.text));
        EXPECT_EQ (node->getValueTree().getChildWithName (TreeIds::Parameters).getNumChildren(), c.numTrees);
        EXPECT_EQ (node->getNumParameters(), 3);
        EXPECT_EQ (object.values[0], 0.25);   // stored values win over defaults

        network->getErrorHandler().removeError (nullptr);
    }
}

TEST_F (ParameterTest, SyncValuesAreUndoableAndAsyncValuesLeaveTheTreeAlone)
{
    network->setEnableUndoManager (true);
    auto node = makeNode ({});
    node->setupParameters (descriptions());
    auto* a = node->getParameterFromIndex (0);

    network->getUndoManager()->beginNewTransaction();
    callScriptMethod (*a, "setValueSync", 0.75);
    EXPECT_EQ (object.values[0], 0.75);

    network->getUndoManager()->beginNewTransaction();
    network->getUndoManager()->undo();
    EXPECT_EQ ((double) a->getTreeData()[TreeIds::Value], 0.5);
    EXPECT_EQ (object.values[0], 0.5);

    callScriptMethod (*a, "setValueAsync", 0.9);
    EXPECT_EQ (object.values[0], 0.9);
    EXPECT_EQ ((double) a->getTreeData()[TreeIds::Value], 0.5);
    EXPECT_EQ ((double) callScriptMethod (*a, "getValue"), 0.9);
}

TEST_F (ParameterTest, RangeEditsInTheTreeReachTheCallback)
{
    auto node = makeNode ({});
    node->setupParameters (descriptions());
    auto* b = node->getParameterFromIndex (1);
    auto tree = b->getTreeData();

    tree.setProperty (TreeIds::MinValue, 20000.0, nullptr);
    tree.setProperty (TreeIds::MaxValue, 20.0, nullptr);

    const auto r = b->getCallback()->getRange();
    EXPECT_TRUE (r.inverted);
    EXPECT_EQ (r.range.start, 20.0);
    EXPECT_EQ (r.range.end, 20000.0);

    callScriptMethod (*b, "setRangeProperty", "MidPoint", 0.3);
    callScriptMethod (*b, "setRangeProperty", "Inverted", false);
    EXPECT_FALSE (tree.hasProperty (TreeIds::MidPoint));
    EXPECT_FALSE (tree.hasProperty (TreeIds::Inverted));

    const auto rangeObject = callScriptMethod (*b, "getRangeObject");
    EXPECT_EQ ((double) rangeObject[TreeIds::MinValue], 20.0);
    EXPECT_TRUE ((bool) rangeObject[TreeIds::Inverted]);

    callScriptMethod (*b, "setRangeFromObject", rangeObject);
    EXPECT_EQ ((double) tree[TreeIds::MinValue], 20000.0);
    EXPECT_EQ ((double) tree[TreeIds::MaxValue], 20.0);
}

TEST_F (ParameterTest, PrepareResendsEveryValueThatNoConnectionDrives)
{
    auto node = makeNode ({});
    node->setupParameters (descriptions());
    node->getParameterFromIndex (1)->getTreeData().setProperty (TreeIds::Automated, true, nullptr);

    std::fill (std::begin (object.values), std::end (object.values), -1.0);
    node->prepare ({ 44100.0, 512, 2 });

    EXPECT_EQ (object.values[0], 0.5);
    EXPECT_EQ (object.values[1], -1.0);
    EXPECT_EQ (object.values[2], 3.0);
}

TEST_F (ParameterTest, SortedInsertionKeepsTheOrderOfTheTreesForAnyInsertionOrder)
{
    juce::ValueTree parameters (TreeIds::Parameters);
    auto node = makeNode ({});
    node->getValueTree().appendChild (parameters, nullptr);

    juce::Array<Parameter::Ptr> created;

    for (int i = 0; i < 9; ++i)
    {
        juce::ValueTree p (TreeIds::Parameter, { { TreeIds::ID, juce::String (i) } });
        parameters.appendChild (p, nullptr);
        created.add (new Parameter (node.get(), p));
    }

    juce::Random random (77);

    for (int round = 0; round < 20; ++round)
    {
        auto fresh = makeNode ({});
        auto order = created;

        for (int i = order.size(); --i > 0;)
            order.swap (i, random.nextInt (i + 1));

        for (auto& p : order)
            fresh->addParameterSorted (p.get());

        ASSERT_EQ (fresh->getNumParameters(), 9);

        for (int i = 0; i < 9; ++i)
            EXPECT_EQ (fresh->getParameterFromIndex (i), created[i].get()) << "round " << round;
    }
}
