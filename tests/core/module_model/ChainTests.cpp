#include "core/controller/KillStateHandler.h"
#include "core/module_model/TestModules.h"
#include "ThreadTestHelpers.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace quor;
using quor::test::ModuleTestController;
using quor::test::TestChain;
using quor::test::TestModule;
using EventType = Chain::Handler::Listener::EventType;

namespace
{
    /** Records each event with the module and the chain's module count at that moment. */
    struct EventRecorder : public Chain::Handler::Listener
    {
        explicit EventRecorder (Chain::Handler& h) : handler (h) {}

        void processorChanged (EventType t, Processor* p) override
        {
            events.push_back ({ t, p, handler.getNumProcessors() });
        }

        struct Event
        {
            EventType type;
            Processor* module;
            int numInChain;

            bool operator== (const Event& o) const { return type == o.type && module == o.module && numInChain == o.numInChain; }
        };

        Chain::Handler& handler;
        std::vector<Event> events;
    };

    /** Notes the thread on which its module was deleted. */
    struct DeletionWatcher : public Processor::DeleteListener
    {
        void processorDeleted (Processor*) override
        {
            deletedOnMessageThread = juce::MessageManager::existsAndIsCurrentThread();
            ++numDeleted;
        }

        void rebuildRequested (bool) override {}

        int numDeleted = 0;
        bool deletedOnMessageThread = false;
    };

    std::vector<juce::String> idsOf (const Chain::Handler& h)
    {
        std::vector<juce::String> ids;

        for (int i = 0; i < h.getNumProcessors(); ++i)
            ids.push_back (h.getProcessor (i)->getId());

        return ids;
    }
}

struct ChainTest : public ::testing::Test
{
    ~ChainTest() override
    {
        chain.reset();
        EXPECT_TRUE (quor::test::waitForQueuedDeletions());
    }

    Chain::Handler& handler()   { return *chain->getHandler(); }

    ModuleTestController mc;
    std::unique_ptr<TestChain> chain = std::make_unique<TestChain> (&mc, "Chain");
};

//==============================================================================
TEST_F (ChainTest, AddsBeforeTheSiblingOrAppends)
{
    TestModule foreign (&mc, "Foreign");
    auto* a = new TestModule (&mc, "A");

    handler().add (a, nullptr);
    handler().add (new TestModule (&mc, "B"), &foreign);
    handler().add (new TestModule (&mc, "C"), a);
    handler().add (new TestModule (&mc, "D"), handler().getProcessor (2));

    EXPECT_EQ (idsOf (handler()), (std::vector<juce::String> { "C", "A", "D", "B" }));
    EXPECT_EQ (handler().getProcessor (-1), nullptr);
    EXPECT_EQ (handler().getProcessor (4), nullptr);
}

TEST_F (ChainTest, AddPreparesParentsAndPutsTheModuleOnAirWithTheChain)
{
    chain->prepareToPlay (44100.0, 128);
    chain->setIsOnAir (true);

    auto* module = new TestModule (&mc, "Module");
    EventRecorder recorder (handler());
    handler().addListener (&recorder);

    handler().add (module, nullptr);

    EXPECT_EQ (module->getSampleRate(), 44100.0);
    EXPECT_EQ (module->getBlockSize(), 128);
    EXPECT_EQ (module->getParentProcessor(), chain.get());
    EXPECT_TRUE (module->isOnAir());
    EXPECT_EQ (recorder.events, (std::vector<EventRecorder::Event> { { EventType::Added, module, 1 } }));
}

TEST_F (ChainTest, RemoveWithoutDeletionHandsTheModuleBackOffAir)
{
    chain->setIsOnAir (true);
    auto* module = new TestModule (&mc, "Module");
    handler().add (module, nullptr);

    EventRecorder recorder (handler());
    handler().addListener (&recorder);

    handler().remove (module, false);
    std::unique_ptr<TestModule> owned (module);

    EXPECT_EQ (handler().getNumProcessors(), 0);
    EXPECT_FALSE (module->isOnAir());
    EXPECT_EQ (module->getParentProcessor(), chain.get());
    EXPECT_EQ (recorder.events, (std::vector<EventRecorder::Event> { { EventType::Removed, module, 1 } }));
}

TEST_F (ChainTest, ListenersAreHeldOnceAndNullPrunesOnlyDeadOnes)
{
    EventRecorder kept (handler());
    auto dead = std::make_unique<EventRecorder> (handler());

    handler().addListener (&kept);
    handler().addListener (&kept);
    handler().addListener (dead.get());
    handler().addAfterChangeListener (&kept);
    dead.reset();

    handler().removeListener (nullptr);
    handler().notifyListeners (EventType::BypassChanged, nullptr);
    handler().notifyAfterChangeListeners (EventType::Cleared, nullptr);
    EXPECT_EQ (kept.events.size(), 2u);

    handler().removeListener (&kept);
    handler().notifyListeners (EventType::BypassChanged, nullptr);
    EXPECT_EQ (kept.events.size(), 2u);
}

TEST_F (ChainTest, ClearAsyncEmptiesTheChainAndDeletesLaterOnTheMessageThread)
{
    chain->setIsOnAir (true);

    std::vector<juce::WeakReference<Processor>> modules;
    DeletionWatcher watchers[3];

    for (int i = 0; i < 3; ++i)
    {
        auto* m = new TestModule (&mc, "M" + juce::String (i));
        m->addDeleteListener (&watchers[i]);
        handler().add (m, nullptr);
        modules.push_back (m);
    }

    handler().clearAsync (nullptr);

    EXPECT_EQ (handler().getNumProcessors(), 0);
    EXPECT_TRUE (chain->isOnAir());

    for (auto& m : modules)
    {
        ASSERT_NE (m.get(), nullptr);
        EXPECT_FALSE (m->isOnAir());
        EXPECT_TRUE (m->isPendingDeletion());
    }

    ASSERT_TRUE (quor::test::pumpMessagesUntil ([&]
    {
        for (auto& m : modules)
            if (m.get() != nullptr)
                return false;

        return true;
    }));

    for (auto& w : watchers)
    {
        EXPECT_EQ (w.numDeleted, 1);
        EXPECT_TRUE (w.deletedOnMessageThread);
    }
}

TEST_F (ChainTest, ClearAsyncWithAParentTakesTheParentOffAirAndDoesNothingOnAnEmptyChain)
{
    chain->setIsOnAir (true);
    handler().clearAsync (chain.get());
    EXPECT_FALSE (chain->isOnAir());

    chain->setIsOnAir (true);
    auto* m = new TestModule (&mc, "M");
    handler().add (m, nullptr);
    const juce::WeakReference<Processor> ref (m);

    handler().clearAsync (chain.get());
    EXPECT_FALSE (chain->isOnAir());
    EXPECT_EQ (handler().getNumProcessors(), 0);
    EXPECT_TRUE (quor::test::pumpMessagesUntil ([&] { return ref.get() == nullptr; }));
}

TEST_F (ChainTest, AnAudioThreadHoldingTheAudioLockBlocksEditsOnlyWhileTheChainIsOnAir)
{
    struct Case { bool onAir; bool isAdd; };

    for (const auto c : { Case { true, true }, Case { true, false }, Case { false, true }, Case { false, false } })
    {
        auto* module = new TestModule (&mc, "Module");

        chain->setIsOnAir (c.onAir);

        if (! c.isAdd)
            handler().add (module, nullptr);

        quor::test::Gate locked, release;
        std::atomic<bool> edited { false };

        std::thread audio ([&]
        {
            mc.getKillStateHandler().registerAudioThread();
            LockHelpers::SafeLock sl (&mc, LockHelpers::Type::AudioLock);
            locked.open();
            release.wait();
        });

        ASSERT_TRUE (locked.wait());

        std::thread editor ([&]
        {
            if (c.isAdd)
                handler().add (module, nullptr);
            else
                handler().remove (module, true);

            edited = true;
        });

        // While on air the edit waits for the lock; a bounded wait shows that it does not finish.
        const auto finishedWhileLocked = quor::test::waitUntil ([&] { return edited.load(); }, c.onAir ? 200 : 10000);
        EXPECT_EQ (finishedWhileLocked, ! c.onAir) << "add: " << c.isAdd;

        release.open();
        editor.join();
        audio.join();

        EXPECT_TRUE (edited.load());
        EXPECT_EQ (handler().getNumProcessors(), c.isAdd ? 1 : 0);

        if (c.isAdd)
            handler().remove (module, true);
    }
}

//==============================================================================
namespace
{
    struct TableFactory : public FactoryType
    {
        TableFactory (Processor* ownerModule, std::initializer_list<const char*> names)
            : FactoryType (ownerModule)
        {
            for (auto* n : names)
                table.add ({ juce::Identifier (juce::String (n).removeCharacters (" ")), n });
        }

        Processor* createProcessor (int, const juce::String&) override   { return nullptr; }
        const juce::Array<ProcessorEntry>& getTypeNames() const override  { return table; }

        juce::Array<ProcessorEntry> table;
    };

    struct Rejecting : public FactoryType::Constrainer
    {
        Rejecting (juce::Identifier t, int* counter = nullptr) : rejected (t), destroyed (counter) {}
        ~Rejecting() override { if (destroyed != nullptr) ++*destroyed; }

        bool allowType (const juce::Identifier& t) override     { return t != rejected; }
        juce::String getDescription() const override            { return "rejects one type"; }

        juce::Identifier rejected;
        int* destroyed;
    };

    juce::StringArray namesOf (const juce::Array<FactoryType::ProcessorEntry>& entries)
    {
        juce::StringArray names;

        for (const auto& e : entries)
            names.add (e.name);

        return names;
    }
}

TEST_F (ChainTest, FactoryAllowsOnlyListedTypesThatTheConstrainerLetsThrough)
{
    TableFactory f (chain.get(), { "Sine", "Noise", "Wave" });

    EXPECT_FALSE (f.allowType ("Missing"));
    EXPECT_TRUE (f.allowType ("Noise"));

    Rejecting noNoise ("Noise");
    f.setConstrainer (&noNoise, false);

    EXPECT_FALSE (f.allowType ("Noise"));
    EXPECT_FALSE (f.allowType ("Missing"));
    EXPECT_EQ (namesOf (f.getAllowedTypes()), juce::StringArray ("Sine", "Wave"));
    EXPECT_EQ (f.getNumProcessors(), 2);
    EXPECT_EQ (f.getProcessorTypeIndex ("Noise"), 1);
    EXPECT_EQ (f.getProcessorTypeIndex ("Wave"), 2);
    EXPECT_EQ (f.getProcessorTypeIndex ("Missing"), -1);

    for (const auto& e : f.getAllowedTypes())
        EXPECT_EQ (e.index, -1);
}

TEST_F (ChainTest, PopupMenuIsAlphabeticalWithIdsInAllowedOrder)
{
    TableFactory f (chain.get(), { "Random Modulator", "Constant", "Array Modulator" });
    juce::PopupMenu menu;

    EXPECT_EQ (f.fillPopupMenu (menu, 10), 13);

    std::vector<std::pair<juce::String, int>> items;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto& item = it.getItem();
        EXPECT_TRUE (item.isEnabled);
        EXPECT_FALSE (item.isTicked);
        items.push_back ({ item.text, item.itemID });
    }

    EXPECT_EQ (items, (std::vector<std::pair<juce::String, int>> { { "Array Modulator", 12 }, { "Constant", 11 }, { "Random Modulator", 10 } }));
}

TEST_F (ChainTest, AnOwnedConstrainerLivesUntilReplacedWithOwnershipOrTheFactoryGoes)
{
    int numDestroyed = 0;

    {
        TableFactory f (chain.get(), { "Sine" });
        auto* first = new Rejecting ("Sine", &numDestroyed);

        f.setConstrainer (first, true);
        f.setConstrainer (first, true);
        EXPECT_EQ (numDestroyed, 0);

        Rejecting second ("Noise");
        f.setConstrainer (&second, false);
        EXPECT_EQ (numDestroyed, 0);
        EXPECT_EQ (f.getConstrainer(), &second);
        EXPECT_TRUE (f.allowType ("Sine"));
    }

    EXPECT_EQ (numDestroyed, 1);

    TableFactory f (chain.get(), { "Sine" });
    f.setConstrainer (new Rejecting ("Sine", &numDestroyed), true);
    f.setConstrainer (nullptr, true);
    EXPECT_EQ (numDestroyed, 2);
    EXPECT_TRUE (f.allowType ("Sine"));
}

TEST_F (ChainTest, FactoryCreatesOnlyWhileItsOwnerLives)
{
    auto owner = std::make_unique<TestChain> (&mc, "Owner");
    auto* f = owner->getFactoryType();

    std::unique_ptr<Processor> made (f->createProcessor (0, "Made"));
    ASSERT_NE (made, nullptr);
    EXPECT_EQ (made->getId(), "Made");
    EXPECT_EQ (f->createProcessor (7, "Nothing"), nullptr);

    quor::test::TestFactory orphan (nullptr);
    EXPECT_EQ (orphan.createProcessor (0, "Nothing"), nullptr);
}
