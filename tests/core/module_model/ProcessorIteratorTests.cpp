#include "core/module_model/ProcessorHelpers.h"
#include "core/module_model/ProcessorIterator.h"
#include "core/module_model/TestModules.h"
#include "ThreadTestHelpers.h"

#include <gtest/gtest.h>

using namespace quor;
using quor::test::ModuleTestController;
using quor::test::TestChain;
using quor::test::TestModule;
using quor::test::TestRootChain;
using quor::test::TestSynth;

namespace
{
    template <class T>
    juce::StringArray walk (Processor* root)
    {
        juce::StringArray ids;
        Processor::Iterator<T> iter (root);

        while (auto* p = iter.getNextProcessor())
            ids.add (dynamic_cast<Processor*> (p)->getId());

        return ids;
    }
}

/** Root (internal chains Internal0 with Script, Internal1), then Synth (internal chains
    SynthChain0 and SynthChain1, which holds Effect with Mod).
*/
struct ProcessorIteratorTest : public ::testing::Test
{
    ProcessorIteratorTest()
    {
        mc.root = root.get();

        script = new TestModule (&mc, "Script");
        internalChain (0)->getHandler()->add (script, nullptr);

        synth = new TestSynth (&mc, "Synth", 2);
        root->getHandler()->add (synth, nullptr);

        effect = new TestChain (&mc, "Effect");
        synth->getInternalChain (1)->getHandler()->add (effect, nullptr);

        mod = new TestModule (&mc, "Mod");
        effect->getHandler()->add (mod, nullptr);
    }

    ~ProcessorIteratorTest() override
    {
        mc.root = nullptr;
        root.reset();
        EXPECT_TRUE (quor::test::waitForQueuedDeletions());
    }

    TestChain* internalChain (int i)    { return static_cast<TestChain*> (root->getChildProcessor (i)); }

    ModuleTestController mc;
    std::unique_ptr<TestRootChain> root = std::make_unique<TestRootChain> (&mc, "Root", 2);
    TestModule* script = nullptr;
    TestSynth* synth = nullptr;
    TestChain* effect = nullptr;
    TestModule* mod = nullptr;
};

//==============================================================================
TEST_F (ProcessorIteratorTest, WalksDepthFirstWithInternalChainsFirstAndFiltersByClass)
{
    EXPECT_EQ (walk<Processor> (root.get()),
               juce::StringArray ({ "Root", "Internal0", "Script", "Internal1", "Synth", "SynthChain0", "SynthChain1", "Effect", "Mod" }));
    EXPECT_EQ (walk<ModulatorSynth> (root.get()), juce::StringArray ({ "Root", "Synth" }));
    EXPECT_EQ (walk<Chain> (root.get()),
               juce::StringArray ({ "Root", "Internal0", "Internal1", "SynthChain0", "SynthChain1", "Effect" }));
    EXPECT_EQ (walk<TestModule> (synth), juce::StringArray ({ "Mod" }));
    EXPECT_TRUE (walk<Processor> (nullptr).isEmpty());
}

TEST_F (ProcessorIteratorTest, SkipsModulesDeletedAfterTheSnapshotAndStaysAtTheEnd)
{
    Processor::Iterator<TestModule> iter (root.get());

    effect->getHandler()->add (new TestModule (&mc, "Late"), nullptr);
    internalChain (0)->getHandler()->remove (script, true);

    EXPECT_EQ (iter.getNextProcessor(), mod);
    EXPECT_EQ (iter.getNextProcessor(), nullptr);
    EXPECT_EQ (iter.getNextProcessor(), nullptr);
}

TEST_F (ProcessorIteratorTest, DeletingModulesWhileIteratingIsSafe)
{
    Processor::Iterator<Processor> iter (root.get());
    juce::StringArray seen;

    while (auto* p = iter.getNextProcessor())
    {
        seen.add (p->getId());
        EXPECT_EQ (p->isPendingDeletion(), p->getId() == "Mod");

        if (p == synth)
            synth->getInternalChain (1)->getHandler()->remove (effect, true);
    }

    // Effect is gone; its module waits in the asynchronous module handler, so it is still handed
    // out, marked pending deletion.
    EXPECT_EQ (seen, juce::StringArray ({ "Root", "Internal0", "Script", "Internal1", "Synth", "SynthChain0", "SynthChain1", "Mod" }));
}

TEST_F (ProcessorIteratorTest, TheRootsOwnIdIsFoundWithoutTheIteratorLock)
{
    quor::test::Gate locked, release, found;

    std::thread holder ([&]
    {
        const juce::ScopedLock sl (mc.getIteratorLock());
        locked.open();
        release.wait();
    });

    ASSERT_TRUE (locked.wait());

    std::thread finder ([&]
    {
        if (ProcessorHelpers::getFirstProcessorWithName (root.get(), "Root") == root.get())
            found.open();
    });

    EXPECT_TRUE (found.wait());
    release.open();
    finder.join();
    holder.join();

    EXPECT_EQ (ProcessorHelpers::getFirstProcessorWithName (root.get(), "Mod"), mod);
    EXPECT_EQ (ProcessorHelpers::getFirstProcessorWithName (root.get(), "mod"), nullptr);
    EXPECT_EQ (ProcessorHelpers::getFirstProcessorWithName (nullptr, "Mod"), nullptr);
}

TEST_F (ProcessorIteratorTest, FindsTheParentAndTheNearestSoundGenerator)
{
    EXPECT_EQ (ProcessorHelpers::findParentProcessor (mod, false), effect);
    EXPECT_EQ (ProcessorHelpers::findParentProcessor (mod, true), synth);
    EXPECT_EQ (ProcessorHelpers::findParentProcessor (synth, true), root.get());
    EXPECT_EQ (ProcessorHelpers::findParentProcessor (root.get(), false), nullptr);

    TestModule outside (&mc, "Outside");
    EXPECT_EQ (ProcessorHelpers::findParentProcessor (&outside, false), nullptr);
    EXPECT_EQ (ProcessorHelpers::findParentProcessor (&outside, true), nullptr);

    // Without parent references the tree is searched.
    synth->setParentProcessor (nullptr);
    mod->setParentProcessor (nullptr);

    EXPECT_EQ (ProcessorHelpers::findParentProcessor (mod, false), effect);
    EXPECT_EQ (ProcessorHelpers::findParentProcessor (mod, true), synth);
    EXPECT_EQ (ProcessorHelpers::findParentProcessor (synth, false), root.get());
    EXPECT_EQ (ProcessorHelpers::findParentProcessor (synth, true), root.get());
}

//==============================================================================
TEST (ProcessorHelpers, UniqueModuleIdsCountTheStrippedNameAndStepOverTakenIds)
{
    struct Case
    {
        std::vector<const char*> ids;
        int target;
        const char* name;
        const char* expected;
    };

    const Case cases[] = {
        { { "Filter", "Filter1", "Filter5" }, 2, "",     "Filter3" },
        { { "Filter", "Filter1", "Filter5" }, 0, "",     "Filter2" },     // the count gives the taken Filter1
        { { "Filter" },                       0, "",     "Filter1" },
        { { "Gain1", "Gain10Stage10" },       1, "",     "Gain2" },
        { { "Osc0Mix", "Osc" },               1, "",     "Osc2" },
        { { "Filter05" },                     0, "",     "Filter01" },
        { { "Env2", "Env" },                  1, "Env7", "Env3" },        // Env2 is taken
        { { "Lfo", "Lfo-3" },                 1, "",     "Lfo2" },
        { { "Late", "Other" },                0, "",     "Late1" },       // modules after the target do not count
    };

    for (const auto& c : cases)
    {
        ModuleTestController mc;
        TestRootChain root (&mc, "Root");
        mc.root = &root;

        for (auto* id : c.ids)
            root.getHandler()->add (new TestModule (&mc, id), nullptr);

        juce::String name (c.name);
        EXPECT_EQ (ProcessorHelpers::getUniqueModuleId (root.getChildProcessor (c.target), name), c.expected) << c.ids[(size_t) c.target];
        EXPECT_EQ (name, juce::String (c.name));

        juce::String empty;
        EXPECT_EQ (ProcessorHelpers::getUniqueModuleId (&root, empty), "Root");

        mc.root = nullptr;
        mc.setIsBeingDeleted();
    }
}

TEST (ProcessorHelpers, CountingStopsAtTheStopModule)
{
    ModuleTestController mc;
    TestRootChain root (&mc, "Gain");
    mc.root = &root;

    for (auto* id : { "Gain1", "Gain2", "Gain3" })
        root.getHandler()->add (new TestModule (&mc, id), nullptr);

    int count = 0;
    EXPECT_FALSE (ProcessorHelpers::countModulesWithBaseId (count, &root, root.getChildProcessor (1), "Gain"));
    EXPECT_EQ (count, 3);

    count = 0;
    EXPECT_TRUE (ProcessorHelpers::countModulesWithBaseId (count, &root, nullptr, "Gain"));
    EXPECT_EQ (count, 4);

    mc.root = nullptr;
    mc.setIsBeingDeleted();
}

TEST (ProcessorHelpers, ParameterIdsMapToAttributeIndexesAndReservedIds)
{
    struct Named : public TestModule
    {
        Named (MainController* mc) : TestModule (mc, "Named")
        {
            parameterNames.add ("Gain");
            parameterNames.add ("Bypass");
        }
    };

    ModuleTestController mc;
    Named named (&mc);
    TestModule empty (&mc, "Empty");

    struct Case { const Processor* module; const char* id; int expected; };

    const Case cases[] = {
        { &named,  "Gain",      0 },
        { &named,  "Bypass",    -3 },
        { &named,  "Intensity", -2 },
        { &named,  "Enabled",   -4 },
        { &named,  "Missing",   -1 },
        { &empty,  "Gain",      -1 },
        { nullptr, "Gain",      -1 },
        { nullptr, "Enabled",   -4 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ProcessorHelpers::getAttributeIndexForParameterId (c.module, c.id), c.expected) << c.id;
}
