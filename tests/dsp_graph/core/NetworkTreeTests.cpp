#include "dsp_graph/core/DspNetwork.h"
#include "dsp_graph/core/TreeIds.h"

#include "dsp_graph/core/ProductNetworkFixture.h"

#include <gtest/gtest.h>

using namespace dravix;

namespace
{

juce::ValueTree loadProductNetwork()
{
    return juce::ValueTree::fromXml (productNetworkXml);
}

/** Every (element type, owner id, property, value) that names a node, in tree order. */
juce::StringArray collectReferences (const juce::ValueTree& tree)
{
    juce::StringArray refs;

    quor::valuetree::Helpers::forEach (tree, [&] (juce::ValueTree& v)
    {
        if (v.hasProperty (TreeIds::NodeId))
            refs.add (v.getType().toString() + ":" + v[TreeIds::NodeId].toString() + "." + v[TreeIds::ParameterId].toString());

        if (v.hasType (TreeIds::Property))
            refs.add ("Property " + v[TreeIds::ID].toString() + "=" + v[TreeIds::Value].toString());

        return false;
    });

    return refs;
}

} // namespace

TEST (NetworkTree, ChangeNodeIdRewritesEveryConnectionThatNamesTheNode)
{
    struct Case { const char* oldId; int expectedRewrites; };

    const Case cases[] = {
        { "jcompressor", 4 },   // one under each of freq_split4's Threshold, Ratio, Attack and Release
        { "svf_eq3", 3 },       // twice from the root's Smoothing, once as jcompressor2's modulation target
        { "lr1_1", 1 },         // from freq_split4's "Band 1"
        { "multi", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.oldId);

        auto tree = loadProductNetwork();
        ASSERT_TRUE (tree.isValid());

        const auto before = collectReferences (tree);
        ASSERT_EQ (before.size(), 26);

        juce::UndoManager um;
        DspNetwork::changeNodeId (tree, c.oldId, "renamed", &um);
        const auto after = collectReferences (tree);

        int rewrites = 0;

        for (int i = 0; i < before.size(); ++i)
        {
            if (before[i] == after[i])
                continue;

            ++rewrites;
            EXPECT_EQ (after[i], before[i].replace (":" + juce::String (c.oldId) + ".", ":renamed."));
        }

        EXPECT_EQ (rewrites, c.expectedRewrites);

        // The rewrites went through the undo manager.
        um.undo();
        EXPECT_EQ (collectReferences (tree), before);
    }
}

TEST (NetworkTree, ChangeNodeIdFollowsOnlyTheConnectionNodeProperty)
{
    auto tree = loadProductNetwork();
    auto receiver = tree.getChild (0).getChildWithName (TreeIds::Nodes).getChild (0);

    juce::ValueTree properties (TreeIds::Properties);
    properties.appendChild (juce::ValueTree (TreeIds::Property, { { TreeIds::ID, "Connection" }, { TreeIds::Value, "lr1_1" } }), nullptr);
    properties.appendChild (juce::ValueTree (TreeIds::Property, { { TreeIds::ID, "Mode" }, { TreeIds::Value, "lr1_1" } }), nullptr);
    receiver.appendChild (properties, nullptr);
    receiver.setProperty (TreeIds::Comment, "lr1_1", nullptr);

    DspNetwork::changeNodeId (tree, "lr1_1", "lowBand", nullptr);

    EXPECT_EQ (properties.getChild (0)[TreeIds::Value].toString(), "lowBand");
    EXPECT_EQ (properties.getChild (1)[TreeIds::Value].toString(), "lr1_1");
    EXPECT_EQ (receiver[TreeIds::Comment].toString(), "lr1_1");
    EXPECT_TRUE (collectReferences (tree).contains ("Connection:lowBand.Frequency"));
}

TEST (NetworkTree, DefaultsCoverTheSharedTableAndNothingElse)
{
    struct Case { juce::Identifier id; juce::var expected; };

    const Case cases[] = {
        { TreeIds::Comment, juce::String() },   { TreeIds::NodeColour, 0 },          { TreeIds::Folded, false },
        { TreeIds::Expression, juce::String() },{ TreeIds::SkewFactor, 1.0 },        { TreeIds::StepSize, 0.0 },
        { TreeIds::Inverted, false },           { TreeIds::EmbeddedData, -1 },       { TreeIds::Automated, false },
        { TreeIds::HasTail, true },             { TreeIds::SuspendOnSilence, false },{ TreeIds::AllowCompilation, false },
        { TreeIds::AllowPolyphonic, false },    { TreeIds::CompileChannelAmount, 2 },
    };

    for (const auto& c : cases)
    {
        const auto v = TreeIds::getDefaultValue (c.id);
        EXPECT_EQ (v, c.expected) << c.id.toString();
        EXPECT_EQ (v.isInt(), c.expected.isInt()) << c.id.toString();
    }

    for (const auto& id : { TreeIds::ID, TreeIds::Value, TreeIds::MinValue, TreeIds::Bypassed })
        EXPECT_TRUE (TreeIds::getDefaultValue (id).isVoid()) << id.toString();

    EXPECT_EQ (TreeIds::undefined.toString(), "undefined");
}
