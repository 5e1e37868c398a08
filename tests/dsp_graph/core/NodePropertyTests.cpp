#include "dsp_graph/core/ComboBoxWithModeProperty.h"
#include "dsp_graph/core/NodeProperty.h"
#include "dsp_graph/core/TreeIds.h"

#include "dsp_graph/core/NetworkTestHelpers.h"
#include "ThreadTestHelpers.h"

#include <gtest/gtest.h>

using namespace dravix;
using dravix::test::ScriptModule;
using dravix::test::TestNode;

namespace
{

struct NodePropertyTest : public ::testing::Test
{
    quor::test::TestController mc;
    ScriptModule module { &mc, false };
    juce::ValueTree networkTree { TreeIds::Network, { { TreeIds::ID, "net" } } };
    DspNetwork::Ptr network { new DspNetwork (&module, networkTree, false) };

    NodeBase::Ptr makeNode (juce::ValueTree properties = {})
    {
        juce::ValueTree node (TreeIds::Node, { { TreeIds::ID, "n" } });

        if (properties.isValid())
            node.appendChild (properties, nullptr);

        networkTree.appendChild (node, nullptr);
        return new TestNode (network.get(), node);
    }

    static juce::ValueTree storedProperty (const char* id, const juce::var& value)
    {
        juce::ValueTree properties (TreeIds::Properties);
        properties.appendChild (juce::ValueTree (TreeIds::Property, { { TreeIds::ID, id }, { TreeIds::Value, value } }), nullptr);
        return properties;
    }
};

} // namespace

TEST_F (NodePropertyTest, BindingCreatesTheChildOrKeepsTheStoredValue)
{
    auto fresh = makeNode();
    NodePropertyT<int> blockSize ("BlockSize", 64);
    NodePropertyT<bool> flag ("Flag", true);
    blockSize.initialise (fresh.get());
    flag.initialise (fresh.get());

    const auto properties = fresh->getValueTree().getChildWithName (TreeIds::Properties);
    ASSERT_EQ (properties.getNumChildren(), 2);
    EXPECT_EQ (properties.getChild (1)[TreeIds::ID].toString(), "Flag");
    EXPECT_EQ ((int) properties.getChild (0)[TreeIds::Value], 64);
    EXPECT_EQ (blockSize.getValue(), 64);
    EXPECT_TRUE (flag.getValue());

    auto stored = makeNode (storedProperty ("BlockSize", 256));
    NodePropertyT<int> kept ("BlockSize", 64);
    EXPECT_EQ (kept.getValue(), 64);
    kept.initialise (stored.get());

    EXPECT_EQ (kept.getValue(), 256);
    EXPECT_EQ (stored->getValueTree().getChildWithName (TreeIds::Properties).getNumChildren(), 1);
}

TEST_F (NodePropertyTest, ChangesFromAnySourceReachTheCacheAndTheCallback)
{
    auto node = makeNode();
    NodePropertyT<juce::String> mode ("Mode", "Linear");
    mode.initialise (node.get());

    juce::StringArray seen;
    mode.setAdditionalCallback ([&] (const juce::Identifier&, const juce::var& v) { seen.add (v.toString()); });
    mode.getPropertyTree().setProperty (TreeIds::Value, "Exp", nullptr);

    EXPECT_EQ (mode.getValue(), "Exp");
    EXPECT_EQ (seen, juce::StringArray ({ "Linear", "Exp" }));

    mode.storeValue ("Log", nullptr);
    EXPECT_EQ (mode.getValue(), "Log");
    EXPECT_EQ (mode.getPropertyTree()[TreeIds::Value].toString(), "Log");
    EXPECT_EQ (seen.size(), 2);   // its own store is not reported back

    mode.setAdditionalCallback ({});
    mode.getPropertyTree().setProperty (TreeIds::Value, "Exp", nullptr);
    EXPECT_EQ (seen.size(), 2);
}

TEST_F (NodePropertyTest, TheModeBoxListsItsFirstModesAndWritesOnlyOnceInitialised)
{
    auto node = makeNode();
    ComboBoxWithModeProperty box ("Linear", "Mode");

    box.addItem ("Exp", 1);
    box.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_FALSE (node->getValueTree().getChildWithName (TreeIds::Properties).getChildWithProperty (TreeIds::ID, "Mode").isValid());

    box.initModes ({ "Linear", "Exp" }, node.get());
    box.initModes ({ "A", "B", "C" }, node.get());
    ASSERT_EQ (box.getNumItems(), 2);
    EXPECT_EQ (box.getItemText (1), "Exp");

    box.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (box.property.getPropertyTree()[TreeIds::Value].toString(), "Exp");

    box.property.getPropertyTree().setProperty (TreeIds::Value, "Linear", nullptr);
    EXPECT_TRUE (quor::test::pumpMessagesUntil ([&] { return box.getText() == "Linear"; }));
}
