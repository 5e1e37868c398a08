#include "dsp_graph/core/DspNetwork.h"
#include "dsp_graph/core/Error.h"
#include "dsp_graph/core/TreeIds.h"

#include "dsp_graph/core/NetworkTestHelpers.h"
#include "ThreadTestHelpers.h"

#include <gtest/gtest.h>

#include <thread>

using namespace dravix;
using dravix::test::ScriptModule;
using dravix::test::TestNode;

namespace
{

struct NodeErrorTest : public ::testing::Test
{
    quor::test::TestController mc;
    ScriptModule module { &mc, false };
    juce::ValueTree networkTree { TreeIds::Network, { { TreeIds::ID, "net" } } };
    DspNetwork::Ptr network { new DspNetwork (&module, networkTree, false) };

    NodeBase::Ptr makeNode (const juce::String& id)
    {
        return new TestNode (network.get(), juce::ValueTree (TreeIds::Node, { { TreeIds::ID, id } }));
    }

    DspNetwork::ErrorHandler& errors() { return network->getErrorHandler(); }
};

struct ErrorListener
{
    juce::Array<int> delivered;
    JUCE_DECLARE_WEAK_REFERENCEABLE (ErrorListener)
};

} // namespace

TEST (NodeError, CodesBuildTheirTextsWithTheValuesWrittenIn)
{
    struct Case { int code, expected, actual; const char* text; };

    const Case cases[] = {
        { 2, 0, 0, "****:  \n`0` (expected: `0`)" },
        { 6, 0, 3, "**Illegal block size: 3" },
        { 7, 441, 480, "**Samplerate mismatch**:  \n`480` (expected: `441`)" },
        { 9, 2, 4, "**Number of child nodes (4) exceed channels (2)." },
        { 20, 2, 1002, "**Faust node channel mismatch. Expected channels: `2`  \nActual input channels: `1`  \nActual output channels: `2`" },
        { 99, 7, 8, "****:  \n`8` (expected: `7`)" },
        { 3, 2, -5, "**Channel amount mismatch**:  \n`-5` (expected: `2`)" },
        { -4, 0, 1, "****:  \n`1` (expected: `0`)" },
        { 14, 0, 1, "The OpType is not SetValue\n(use control.pma instead)" },
        { 14, 0, 2, "The Converter is not identity\n(use the control.xfader instead)" },
        { 14, 0, 3, "" },
        { 16, 0, 0, "Can't use this node in a monophonic network" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Error::getErrorMessage (Error (c.code, c.expected, c.actual)), juce::String (c.text)) << "code " << c.code;

    EXPECT_EQ (DspNetwork::ErrorHandler::allCodes, 26);
}

TEST (NodeError, ThrowErrorThrowsTheRecordByValue)
{
    try
    {
        Error::throwError (Error::SampleRateMismatch, 441, 480);
        FAIL();
    }
    catch (Error& e)
    {
        EXPECT_EQ (e.error, 7);
        EXPECT_EQ (e.expected, 441);
        EXPECT_EQ (e.actual, 480);
    }
}

TEST_F (NodeErrorTest, EntryTextsShowTheIdAndTheLastCustomMessage)
{
    auto lfo = makeNode ("lfo1");
    auto other = makeNode ("other");

    errors().addError (lfo.get(), Error (Error::MonophonicNetworkForbidden));
    EXPECT_EQ (errors().getErrorMessage (lfo.get()), "lfo1 - Can't use this node in a monophonic network");

    errors().addError (other.get(), Error (Error::GlobalModulatorMissing), "You need a global modulator container in your signal path");
    EXPECT_EQ (errors().getErrorMessage (lfo.get()), "lfo1 - You need a global modulator container in your signal path");

    auto entries = errors().getEntries();
    ASSERT_EQ (entries.size(), 2);

    DspNetwork::ErrorHandler::Entry zero { lfo.get(), Error(), true };
    EXPECT_EQ (DspNetwork::ErrorHandler::getErrorMessage (zero, "custom"), "");

    other = nullptr;
    EXPECT_EQ (DspNetwork::ErrorHandler::getErrorMessage (entries[1], "custom"), "");
}

TEST_F (NodeErrorTest, ASecondErrorOfANodeReplacesItsEntryWithoutANewDelivery)
{
    auto node = makeNode ("n");
    ErrorListener owner;
    auto& delivered = owner.delivered;
    errors().getBroadcaster().addListener (owner, [] (ErrorListener& l, NodeBase*, Error e) { l.delivered.add (e.error); }, false);

    errors().addError (node.get(), Error (Error::IllegalBlockSize, 0, 1));
    errors().addError (node.get(), Error (Error::SampleRateMismatch, 1, 2));

    EXPECT_EQ (errors().getNumEntries(), 1);
    EXPECT_EQ (errors().getErrorFor (node.get()).error, (int) Error::SampleRateMismatch);

    ASSERT_TRUE (quor::test::pumpMessagesUntil ([&] { return ! delivered.isEmpty(); }));
    quor::test::pumpMessagesFor (20);
    EXPECT_EQ (delivered, juce::Array<int> { (int) Error::IllegalBlockSize });

    errors().getBroadcaster().removeListener (owner);
}

TEST_F (NodeErrorTest, RemovingAllCodesKeepsHintsAndDropsEntriesOfGoneNodes)
{
    auto a = makeNode ("a"), b = makeNode ("b"), c = makeNode ("c"), gone = makeNode ("gone");

    errors().addError (a.get(), Error (Error::CableModeHint, 0, 1));
    errors().addError (b.get(), Error (Error::SoftBypassRequired), "Can't add a bypass here");
    errors().addError (c.get(), Error (Error::InitialisationError));
    errors().addError (gone.get(), Error (Error::CableModeHint, 0, 1));
    gone = nullptr;

    errors().removeError (nullptr, DspNetwork::ErrorHandler::allCodes);

    EXPECT_EQ (errors().getNumEntries(), 2);
    EXPECT_EQ (errors().getErrorFor (a.get()).error, (int) Error::CableModeHint);
    EXPECT_EQ (errors().getErrorFor (b.get()).error, (int) Error::SoftBypassRequired);
    EXPECT_EQ (errors().getCustomMessage(), "");
    EXPECT_EQ (errors().getCurrentError().first, b.get());

    errors().removeError (a.get(), Error::CableModeHint);
    errors().removeError (b.get(), Error::SoftBypassRequired);
    EXPECT_TRUE (errors().isEmpty());
    EXPECT_EQ (errors().getCurrentError().first, nullptr);
}

TEST_F (NodeErrorTest, TheCountReadsConsistentlyWhileAnotherThreadEdits)
{
    auto node = makeNode ("n");
    std::atomic<bool> done { false };

    std::thread reader ([&]
    {
        while (! done.load())
        {
            const auto count = errors().getNumEntries();
            EXPECT_TRUE (count == 0 || count == 1);
        }
    });

    for (int i = 0; i < 2000; ++i)
    {
        errors().addError (node.get(), Error (Error::InitialisationError));
        errors().removeError (node.get());
    }

    done = true;
    reader.join();
    EXPECT_TRUE (errors().isEmpty());
}
