#include "core/controller/CodeHandler.h"
#include "core/module_model/ProcessorHelpers.h"
#include "core/module_model/RestorableObject.h"
#include "core/module_model/TestModules.h"
#include "scripting/api/ApiHelpers.h"
#include "ThreadTestHelpers.h"

#include <gtest/gtest.h>

#include <vector>

using namespace quor;
using quor::test::ModuleTestController;
using quor::test::TestChain;
using quor::test::TestModule;
using quor::test::TestRootChain;
using DispatchType = dispatch::DispatchType;

namespace
{
    /** Notes whether its module was deleted on the message thread, outside any restore. */
    struct DeletionWatcher : public Processor::DeleteListener
    {
        explicit DeletionWatcher (const bool& restoring) : restoreRunning (restoring) {}

        void processorDeleted (Processor*) override
        {
            ++numDeleted;
            onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
            duringRestore = duringRestore || restoreRunning;
        }

        void rebuildRequested (bool) override {}

        const bool& restoreRunning;
        int numDeleted = 0;
        bool onMessageThread = false, duringRestore = false;
    };

    juce::ValueTree child (const char* type, const char* id)
    {
        juce::ValueTree v ("Processor");
        v.setProperty ("Type", type, nullptr);
        v.setProperty ("ID", id, nullptr);
        return v;
    }

    juce::ValueTree chainTree (std::initializer_list<juce::ValueTree> children)
    {
        auto v = child ("TestChain", "Chain");
        juce::ValueTree list ("ChildProcessors");

        for (const auto& c : children)
            list.appendChild (c, nullptr);

        v.appendChild (list, nullptr);
        return v;
    }

    juce::StringArray childIds (Processor& p)
    {
        juce::StringArray ids;

        for (int i = 0; i < p.getNumChildProcessors(); ++i)
            ids.add (p.getChildProcessor (i)->getId());

        return ids;
    }
}

struct ProcessorStateTest : public ::testing::Test
{
    ~ProcessorStateTest() override
    {
        EXPECT_TRUE (quor::test::waitForQueuedDeletions());
    }

    /** A chain with two modules and a nested chain with one module, all with non-default state. */
    std::unique_ptr<TestChain> makeTree()
    {
        auto tree = std::make_unique<TestChain> (&mc, "Chain", 1);
        auto* a = new TestModule (&mc, "A", 2);
        auto* nested = new TestChain (&mc, "Nested");
        auto* b = new TestModule (&mc, "B", 2);

        tree->getHandler()->add (a, nullptr);
        tree->getHandler()->add (nested, nullptr);
        nested->getHandler()->add (b, nullptr);

        a->setAttribute (1, 0.75f, DispatchType::asynchronous);
        b->setAttribute (0, 0.5f, DispatchType::asynchronous);
        b->setBypassed (true, DispatchType::notSpecified);
        nested->setBypassed (true, DispatchType::notSpecified);
        tree->getChildProcessor (0)->setBypassed (true, DispatchType::notSpecified);
        return tree;
    }

    /** Pumps until the modules queued for deletion are gone. */
    static bool allDeleted (const std::vector<juce::WeakReference<Processor>>& refs)
    {
        return quor::test::pumpMessagesUntil ([&]
        {
            for (auto& r : refs)
                if (r.get() != nullptr)
                    return false;

            return true;
        });
    }

    ModuleTestController mc;
};

//==============================================================================
TEST_F (ProcessorStateTest, AFreshModuleExportsTheBaseLayout)
{
    TestModule m (&mc, "Gain Stage");
    const auto v = m.exportAsValueTree();

    EXPECT_TRUE (v.hasType ("Processor"));
    ASSERT_EQ (v.getNumProperties(), 3);
    EXPECT_EQ (v.getPropertyName (0), juce::Identifier ("Type"));
    EXPECT_EQ (v.getPropertyName (1), juce::Identifier ("ID"));
    EXPECT_EQ (v.getPropertyName (2), juce::Identifier ("Bypassed"));
    EXPECT_EQ (v["Type"].toString(), "TestModule");
    EXPECT_EQ (v["ID"].toString(), "Gain Stage");
    EXPECT_TRUE (v["Bypassed"].isBool());
    EXPECT_FALSE ((bool) v["Bypassed"]);

    ASSERT_EQ (v.getNumChildren(), 2);
    const auto states = v.getChild (0);
    EXPECT_TRUE (states.hasType ("EditorStates"));
    EXPECT_EQ (states.getNumChildren(), 0);
    ASSERT_EQ (states.getNumProperties(), 3);

    const char* names[] = { "BodyShown", "Visible", "Solo" };
    const char* values[] = { "1", "1", "0" };

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (states.getPropertyName (i), juce::Identifier (names[i]));
        EXPECT_TRUE (states[names[i]].isString());
        EXPECT_EQ (states[names[i]].toString(), values[i]);
    }

    EXPECT_TRUE (v.getChild (1).hasType ("ChildProcessors"));
    EXPECT_EQ (v.getChild (1).getNumChildren(), 0);
}

TEST_F (ProcessorStateTest, RoundTripRebuildsEqualContentWithNewModulesAndDeletesTheOldOnesLater)
{
    auto original = makeTree();
    const auto exported = original->exportAsValueTree();

    auto target = std::make_unique<TestChain> (&mc, "Chain", 1);
    target->setIsOnAir (true);

    for (auto* id : { "Old1", "Old2" })
        target->getHandler()->add (new TestModule (&mc, id), nullptr);

    bool restoring = false;
    std::vector<std::unique_ptr<DeletionWatcher>> watchers;
    std::vector<juce::WeakReference<Processor>> oldModules;

    for (int i = 0; i < target->getHandler()->getNumProcessors(); ++i)
    {
        auto* old = target->getHandler()->getProcessor (i);
        watchers.push_back (std::make_unique<DeletionWatcher> (restoring));
        old->addDeleteListener (watchers.back().get());
        oldModules.push_back (old);
    }

    restoring = true;
    target->restoreFromValueTree (exported);
    restoring = false;

    EXPECT_TRUE (target->isOnAir());
    EXPECT_TRUE (target->exportAsValueTree().isEquivalentTo (exported));
    EXPECT_EQ (childIds (*target), juce::StringArray ("Internal0", "A", "Nested"));

    for (int i = 0; i < target->getNumChildProcessors(); ++i)
    {
        EXPECT_TRUE (target->getChildProcessor (i)->isOnAir());
        EXPECT_NE (target->getChildProcessor (i), original->getChildProcessor (i));
    }

    for (auto& old : oldModules)
        EXPECT_NE (old.get(), nullptr);

    ASSERT_TRUE (allDeleted (oldModules));

    for (auto& w : watchers)
    {
        EXPECT_EQ (w->numDeleted, 1);
        EXPECT_TRUE (w->onMessageThread);
        EXPECT_FALSE (w->duringRestore);
    }
}

TEST_F (ProcessorStateTest, AChildOfAnUnknownTypeIsSkippedReportedAndItsSiblingsAreRestored)
{
    auto first = child ("TestModule", "First");
    first.setProperty ("Attribute0", 0.25, nullptr);
    auto last = child ("TestModule", "Last");
    last.setProperty ("Attribute1", 0.5, nullptr);

    auto v = chainTree ({ first, child ("Unknown", "Odd"), child ("", "Empty"), last });
    v.setProperty ("Bypassed", true, nullptr);

    TestChain chain (&mc, "Chain");
    chain.restoreFromValueTree (v);

    EXPECT_TRUE (chain.isBypassed());
    ASSERT_EQ (childIds (chain), juce::StringArray ("First", "Last"));
    EXPECT_EQ (chain.getChildProcessor (0)->getAttribute (0), 0.25f);
    EXPECT_EQ (chain.getChildProcessor (1)->getAttribute (1), 0.5f);

    auto& console = mc.getConsoleHandler();
    ASSERT_TRUE (quor::test::pumpMessagesUntil ([&] { return console.getNumPendingMessages() == 0; }));

    const auto text = console.getConsoleData().getAllContent();
    EXPECT_TRUE (text.contains ("The Processor (Unknown) Oddcould not be generated. Skipping!"));
    EXPECT_TRUE (text.contains ("The Processor () Emptycould not be generated. Skipping!"));
}

TEST_F (ProcessorStateTest, TwoChildrenWithOneIdBothRestoreFromTheFirstTree)
{
    auto first = child ("TestModule", "Twin");
    first.setProperty ("Attribute0", 0.25, nullptr);
    auto second = child ("TestModule", "Twin");
    second.setProperty ("Attribute0", 0.75, nullptr);

    TestChain chain (&mc, "Chain");
    chain.restoreFromValueTree (chainTree ({ first, second }));

    ASSERT_EQ (chain.getNumChildProcessors(), 2);
    EXPECT_EQ (chain.getChildProcessor (0)->getAttribute (0), 0.25f);
    EXPECT_EQ (chain.getChildProcessor (1)->getAttribute (0), 0.25f);
}

TEST_F (ProcessorStateTest, StoredInternalChainsAreRestoredByIdButNeverRecreated)
{
    auto internal = child ("TestChain", "Internal1");
    internal.setProperty ("Bypassed", true, nullptr);

    auto v = chainTree ({ child ("TestChain", "Internal0"), internal, child ("TestModule", "Gen1"), child ("TestChain", "Gen2") });

    TestRootChain root (&mc, "Root", 2);
    root.restoreFromValueTree (v);

    EXPECT_EQ (childIds (root), juce::StringArray ("Internal0", "Internal1", "Gen1", "Gen2"));
    EXPECT_EQ (root.getHandler()->getNumProcessors(), 2);
    EXPECT_TRUE (root.getChildProcessor (1)->isBypassed());
}

TEST_F (ProcessorStateTest, ChildTreesOfAnotherTypeLeaveEveryChildWithItsDefaultState)
{
    auto module = child ("TestModule", "M");
    module.setProperty ("Bypassed", true, nullptr);

    TestChain chain (&mc, "Chain");
    chain.restoreFromValueTree (chainTree ({ module, juce::ValueTree ("Note") }));

    ASSERT_EQ (chain.getNumChildProcessors(), 1);
    EXPECT_FALSE (chain.getChildProcessor (0)->isBypassed());
}

TEST_F (ProcessorStateTest, AMissingChildListEmptiesAChain)
{
    auto tree = makeTree();
    auto v = child ("TestChain", "Chain");
    v.setProperty ("Bypassed", true, nullptr);

    tree->restoreFromValueTree (v);

    EXPECT_TRUE (tree->isBypassed());
    EXPECT_EQ (childIds (*tree), juce::StringArray ("Internal0"));
}

//==============================================================================
TEST_F (ProcessorStateTest, TheTextFormRoundTripsAndIsZlibLevelNineInJuceBase64)
{
    auto tree = makeTree();
    const auto text = ProcessorHelpers::getBase64String (tree.get(), false);

    juce::MemoryOutputStream raw;
    tree->exportAsValueTree().writeToStream (raw);
    juce::MemoryOutputStream zipped;

    {
        juce::GZIPCompressorOutputStream z (zipped, 9);
        z.write (raw.getData(), raw.getDataSize());
    }

    EXPECT_EQ (text, zipped.getMemoryBlock().toBase64Encoding());
    EXPECT_TRUE (text.startsWith (juce::String ((int) zipped.getDataSize()) + "."));

    TestChain copy (&mc, "Copy", 1);
    EXPECT_TRUE (ProcessorHelpers::restoreFromBase64String (&copy, text, false).wasOk());

    auto expected = tree->exportAsValueTree();
    expected.setProperty ("ID", "Copy", nullptr);
    EXPECT_TRUE (copy.exportAsValueTree().isEquivalentTo (expected));
    EXPECT_EQ (ProcessorHelpers::getBase64String (tree.get(), true), juce::String());
}

TEST_F (ProcessorStateTest, RestoringATextFormRunsUnderTheStoredIdAndGivesTheOwnIdBack)
{
    struct IdWatcher : public TestChain
    {
        using TestChain::TestChain;

        void restoreFromValueTree (const juce::ValueTree& v) override
        {
            idDuringRestore = getId();
            TestChain::restoreFromValueTree (v);
        }

        juce::String idDuringRestore;
    };

    TestModule stored (&mc, "Stored");
    IdWatcher target (&mc, "Mine");

    ASSERT_TRUE (ProcessorHelpers::restoreFromBase64String (&target, ProcessorHelpers::getBase64String (&stored, false), false).wasOk());
    EXPECT_EQ (target.idDuringRestore, "Stored");
    EXPECT_EQ (target.getId(), "Mine");
}

TEST_F (ProcessorStateTest, AnUndecodableTextLeavesTheModuleUntouchedAndFails)
{
    auto tree = makeTree();
    const auto before = tree->exportAsValueTree();

    for (auto* text : { "", "not base64 at all", "12.ABCDEF", "5.AAAAAA" })
    {
        const auto r = ProcessorHelpers::restoreFromBase64String (tree.get(), text, false);
        EXPECT_TRUE (r.failed()) << text;
        EXPECT_TRUE (tree->exportAsValueTree().isEquivalentTo (before)) << text;
    }

    EXPECT_TRUE (ProcessorHelpers::restoreFromBase64String (nullptr, "", false).failed());
}

TEST (ApiHelpers, ScriptObjectOfARestorableHoldsItsTopLevelPropertiesOnly)
{
    struct Restorable : public quor::RestorableObject
    {
        juce::ValueTree exportAsValueTree() const override
        {
            juce::ValueTree v ("Processor");
            v.setProperty ("ID", "Gain", nullptr);
            v.setProperty ("Bypassed", false, nullptr);
            v.appendChild (juce::ValueTree ("ChildProcessors"), nullptr);
            return v;
        }

        void restoreFromValueTree (const juce::ValueTree&) override {}
    };

    const auto json = quor::ApiHelpers::getJSONFromRestorableObject (Restorable());
    auto* object = json.getDynamicObject();

    ASSERT_NE (object, nullptr);
    EXPECT_EQ (object->getProperties().size(), 2);
    EXPECT_EQ (json["ID"].toString(), "Gain");
    EXPECT_FALSE ((bool) json["Bypassed"]);
}
