#include "core/module_model/TestModules.h"
#include "ThreadTestHelpers.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace quor;
using quor::test::ModuleTestController;
using quor::test::TestChain;
using quor::test::TestModule;
using quor::test::TestRootChain;
using DispatchType = dispatch::DispatchType;
using Source = dispatch::library::Processor;

namespace
{
    /** Records (sender, slot) of every single-slot event it registered for. */
    struct SlotRecorder : public dispatch::Listener
    {
        explicit SlotRecorder (dispatch::RootObject& root) : Listener (root) {}
        ~SlotRecorder() override { disconnectAllSignals(); }

        void listenTo (Processor& p, uint8_t senderIndex, uint8_t slot, DispatchType t)
        {
            addRegistration (*p.getDispatcher().getSlotSender (senderIndex), dispatch::EventKind::singleSlot, slot, 0, t);
        }

        void slotChanged (const dispatch::ListenerQueue::EventData& e) override
        {
            events.push_back ({ e.senderIndex, e.slotIndex });
        }

        std::vector<std::pair<int, int>> events;
    };

    struct BypassRecorder : public Processor::BypassListener
    {
        using BypassListener::BypassListener;

        void bypassStateChanged (Processor* p, bool isBypassed) override
        {
            calls.push_back ({ p, isBypassed });
        }

        std::vector<std::pair<Processor*, bool>> calls;
    };

    struct OtherRecorder : public Processor::OtherListener
    {
        using OtherListener::OtherListener;

        void otherChangeReceived (Processor* p) override    { received.push_back (p); }

        std::vector<Processor*> received;
    };

    struct RebuildRecorder : public Processor::DeleteListener
    {
        void processorDeleted (Processor*) override         {}
        void rebuildRequested (bool force) override         { calls.push_back (force); }

        std::vector<bool> calls;
    };
}

struct ProcessorTest : public ::testing::Test
{
    ~ProcessorTest() override
    {
        EXPECT_TRUE (quor::test::waitForQueuedDeletions());
    }

    ModuleTestController mc;
};

//==============================================================================
TEST_F (ProcessorTest, KeepsEveryIdButMakesIdentifiersOnlyOfValidOnes)
{
    struct Case { const char* id; const char* identifier; };

    const Case cases[] = {
        { "Audio Loop Player1", "" },
        { "Filter1", "Filter1" },
        { "a-b:c#d@e$f%g_0", "a-b:c#d@e$f%g_0" },
        { "Gain.2", "" },
        { "", "" },
    };

    for (const auto& c : cases)
    {
        TestModule m (&mc, c.id);
        EXPECT_EQ (m.getId(), juce::String (c.id));
        EXPECT_EQ (m.getIdIdentifier().toString(), juce::String (c.identifier)) << c.id;

        m.setId (c.id);
        EXPECT_EQ (m.getIdIdentifier().toString(), juce::String (c.identifier)) << c.id;
    }
}

TEST_F (ProcessorTest, StartsWithTheBaseDefaults)
{
    TestModule m (&mc, "Module", 3);

    EXPECT_FALSE (m.isBypassed());
    EXPECT_FALSE (m.isOnAir());
    EXPECT_EQ (m.getParentProcessor(), nullptr);
    EXPECT_EQ (m.getSampleRate(), -1.0);
    EXPECT_EQ (m.getBlockSize(), -1);
    EXPECT_EQ (m.getColour(), juce::Colour (0xff808080));
    EXPECT_EQ (m.getName(), m.getType().toString());
    EXPECT_EQ (m.createDocumentation(), nullptr);
    EXPECT_EQ (m.getNumAttributes(), 3);

    for (int i : { -1, 0, 2, 1000 })
        EXPECT_EQ (m.getDefaultValue (i), 1.0f);

    EXPECT_EQ (m.getIdentifierForParameterIndex (2), juce::Identifier ("Attribute2"));
    EXPECT_TRUE (m.getIdentifierForParameterIndex (3).isNull());
    EXPECT_TRUE (m.getIdentifierForParameterIndex (-1).isNull());
    EXPECT_EQ (m.getParameterIndexForIdentifier ("Attribute1"), 1);
    EXPECT_EQ (m.getParameterIndexForIdentifier ("Gain"), -1);

    m.prepareToPlay (48000.0, 256);
    EXPECT_EQ (m.getSampleRate(), 48000.0);
    EXPECT_EQ (m.getBlockSize(), 256);
}

TEST_F (ProcessorTest, SetIdRenamesTheSourceAndNotifiesSynchronouslyEvenWhenUnchanged)
{
    TestModule m (&mc, "Osc");
    SlotRecorder recorder (mc.getRootDispatcher());
    recorder.listenTo (m, Source::nameAndColourSender, 0, DispatchType::synchronous);

    m.setId ("Osc");
    EXPECT_EQ (recorder.events.size(), 1u);

    m.setId ("Osc 2");
    EXPECT_EQ (recorder.events.size(), 2u);
    EXPECT_EQ (m.getDispatcher().getDispatchId().toString(), "Osc 2");
    EXPECT_TRUE (m.getIdIdentifier().isNull());
}

TEST_F (ProcessorTest, ReadersOnAnotherThreadSeeAWholeOldOrNewId)
{
    TestModule m (&mc, "First");
    std::atomic<bool> done { false }, torn { false };

    std::thread reader ([&]
    {
        while (! done)
        {
            const auto id = m.getId();
            torn = torn || ! (id == "First" || id == "Second");
        }
    });

    for (int i = 0; i < 200; ++i)
        m.setId (i % 2 == 0 ? "Second" : "First");

    done = true;
    reader.join();
    EXPECT_FALSE (torn.load());
}

TEST_F (ProcessorTest, BypassChangesZeroTheDisplayAndNotifyOnlyWhenTheStateChanges)
{
    TestModule m (&mc, "Module");
    BypassRecorder listener (mc.getRootDispatcher());
    listener.getDispatchListener().addRegistration (*m.getDispatcher().getSlotSender (Source::bypassedSender),
                                                    dispatch::EventKind::singleSlot, 0, 0, DispatchType::synchronous);

    for (int i = 0; i < 4; ++i)
        m.setDisplayValue (i, 0.5f);

    m.setBypassed (false, DispatchType::synchronous);
    EXPECT_TRUE (listener.calls.empty());
    EXPECT_EQ (m.getDisplayValue (3), 0.5f);

    m.setBypassed (true, DispatchType::synchronous);
    ASSERT_EQ (listener.calls.size(), 1u);
    EXPECT_EQ (listener.calls[0], std::make_pair (static_cast<Processor*> (&m), true));

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (m.getDisplayValue (i), 0.0f);

    m.setBypassed (true, DispatchType::synchronous);
    EXPECT_EQ (listener.calls.size(), 1u);
}

TEST_F (ProcessorTest, SetAttributeMarksTheSlotOfTheAttributeBlock)
{
    struct Case { int index; int sender; int slot; };

    // 64 attributes: the "attribute" sender and two further blocks.
    const Case cases[] = {
        { 0,    Source::attributeSender,     0 },
        { 5,    Source::attributeSender,     5 },
        { 31,   Source::attributeSender,     31 },
        { 37,   Source::attributeSender + 1, 5 },
        { 8192, Source::attributeSender,     0 },    // block 256 wraps to block 0
        { 8229, Source::attributeSender + 1, 5 },
        { 200,  -1, -1 },                            // block 6 has no sender
        { -1,   -1, -1 },                            // 65535: block 255
    };

    for (const auto& c : cases)
    {
        TestModule m (&mc, "Module", 64);
        m.setAttribute (c.index, 0.25f, DispatchType::asynchronous);

        std::vector<std::pair<int, int>> marked;

        for (int s = 0; s < m.getDispatcher().getNumSlotSenders(); ++s)
        {
            const auto bits = m.getDispatcher().getSlotSender ((uint8_t) s)->getPendingSlots (DispatchType::asynchronous);

            for (int slot = 0; slot < 32; ++slot)
                if ((bits & (1u << slot)) != 0)
                    marked.push_back ({ s, slot });
        }

        const auto expected = c.sender < 0 ? std::vector<std::pair<int, int>>()
                                           : std::vector<std::pair<int, int>> { { c.sender, c.slot } };
        EXPECT_EQ (marked, expected) << c.index;

        EXPECT_EQ (m.getAttribute (c.index), juce::isPositiveAndBelow (c.index, 64) ? 0.25f : 0.0f) << c.index;
    }
}

TEST_F (ProcessorTest, SynchronousAttributeChangesReachAnAttributeListenerAtOnce)
{
    TestModule m (&mc, "Module", 40);
    std::vector<int> received;

    Processor::AttributeListener listener (mc.getRootDispatcher(), [&] (Source*, uint16_t index) { received.push_back (index); });
    const uint16_t indexes[] = { 3, 37 };
    m.getDispatcher().addAttributeListener (&listener.getDispatchListener(), indexes, 2, DispatchType::synchronous);

    m.setAttribute (37, 1.0f, DispatchType::synchronous);
    m.setAttribute (4, 1.0f, DispatchType::synchronous);
    m.setAttribute (3, 1.0f, DispatchType::synchronous);

    EXPECT_EQ (received, (std::vector<int> { 37, 3 }));
}

TEST_F (ProcessorTest, EditorStatesOutsideTheIdsChangeNothing)
{
    TestModule m (&mc, "Module");
    m.setEditorState (0, true);
    m.setEditorState (4, true);
    m.setEditorState (-1, true);

    const auto states = m.exportAsValueTree().getChildWithName ("EditorStates");
    EXPECT_EQ (states.getNumProperties(), 4);
    EXPECT_EQ (states.getPropertyName (3), juce::Identifier ("Folded"));
}

TEST_F (ProcessorTest, SetParentProcessorRefreshesTheWholeSubtree)
{
    TestChain outer (&mc, "Outer", 1);
    auto* middle = new TestChain (&mc, "Middle", 1);
    auto* leaf = new TestModule (&mc, "Leaf");

    // Assembled bottom-up without parents, then re-parented from the top.
    middle->getHandler()->add (leaf, nullptr);
    leaf->setParentProcessor (nullptr);
    outer.getHandler()->add (middle, nullptr);

    outer.setParentProcessor (nullptr);

    EXPECT_EQ (outer.getChildProcessor (0)->getParentProcessor(), &outer);
    EXPECT_EQ (middle->getParentProcessor(), &outer);
    EXPECT_EQ (middle->getChildProcessor (0)->getParentProcessor(), middle);
    EXPECT_EQ (leaf->getParentProcessor(), middle);

}

TEST_F (ProcessorTest, MarkPendingDeletionAndOnAirReachEveryDescendant)
{
    TestChain outer (&mc, "Outer", 1);
    auto* leaf = new TestModule (&mc, "Leaf");
    outer.getHandler()->add (leaf, nullptr);

    outer.setIsOnAir (true);
    EXPECT_TRUE (leaf->isOnAir());
    EXPECT_TRUE (outer.getChildProcessor (0)->isOnAir());

    outer.setIsOnAir (false);
    outer.markPendingDeletion();
    EXPECT_TRUE (leaf->isPendingDeletion());
    EXPECT_TRUE (outer.getChildProcessor (0)->isPendingDeletion());

}

TEST_F (ProcessorTest, DeleteListenersAreListedOnceAndRemovedCompletely)
{
    TestModule m (&mc, "Module");
    RebuildRecorder a, b;

    m.addDeleteListener (&a);
    m.addDeleteListener (&a);
    m.addDeleteListener (&b);
    m.removeDeleteListener (&b);

    m.sendRebuildMessage (true);
    EXPECT_EQ (a.calls, std::vector<bool> { true });
    EXPECT_TRUE (b.calls.empty());
    EXPECT_FALSE (m.isRebuildPending());
}

TEST_F (ProcessorTest, ARebuildPendingAboveSwallowsAndThenClearsFromTheTopOnly)
{
    TestChain grandparent (&mc, "Grandparent");
    auto* parent = new TestChain (&mc, "Parent");
    auto* child = new TestModule (&mc, "Child");
    grandparent.getHandler()->add (parent, nullptr);
    parent->getHandler()->add (child, nullptr);

    RebuildRecorder top, bottom;
    grandparent.addDeleteListener (&top);
    child->addDeleteListener (&bottom);

    // Off the message thread the rebuild is queued for the dispatcher's timer.
    quor::test::runOnNewThread ([&] { grandparent.sendRebuildMessage (true); });
    EXPECT_TRUE (grandparent.isRebuildPending());

    child->sendRebuildMessage (true);
    EXPECT_FALSE (child->isRebuildPending());

    ASSERT_TRUE (quor::test::pumpMessagesUntil ([&] { return ! grandparent.isRebuildPending(); }));
    EXPECT_EQ (top.calls, std::vector<bool> { true });
    EXPECT_TRUE (bottom.calls.empty());

}

TEST_F (ProcessorTest, OtherListenersFilterBySlotOnTheMessageThread)
{
    TestModule m (&mc, "Module");
    OtherRecorder onlyFour (&m, 4), every (&m, 0);
    auto& other = *m.getDispatcher().getSlotSender (Source::otherChangeSender);

    other.sendChangeMessage (1, DispatchType::asynchronous);
    ASSERT_TRUE (quor::test::pumpMessagesUntil ([&] { return every.received.size() == 1; }));
    EXPECT_TRUE (onlyFour.received.empty());

    other.sendChangeMessage (4, DispatchType::asynchronous);
    ASSERT_TRUE (quor::test::pumpMessagesUntil ([&] { return every.received.size() == 2; }));
    EXPECT_EQ (onlyFour.received, std::vector<Processor*> { &m });
}

TEST_F (ProcessorTest, DestroyingAModuleClearsItsMacroParametersAndTellsTheRoot)
{
    TestRootChain root (&mc, "Root");
    mc.root = &root;
    mc.setMacroChain (&root);

    OtherRecorder rootListener (&root, 1);
    auto module = std::make_unique<TestModule> (&mc, "Module");
    TestModule survivor (&mc, "Survivor");

    for (int i = 0; i < 8; ++i)
    {
        root.getMacroControlData (i)->addParameter (module.get(), 0);
        root.getMacroControlData (i)->addParameter (&survivor, 0);
    }

    module.reset();

    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (root.getMacroControlData (i)->getNumParameters(), 1);

    EXPECT_TRUE (quor::test::pumpMessagesUntil ([&] { return rootListener.received.size() == 1; }));
    mc.setMacroChain (nullptr);
}

TEST_F (ProcessorTest, DestroyingTheRootItselfLeavesTheMacrosAlone)
{
    // The root's macro controls are gone by the time its module part is destroyed: touching them
    // then would be a use after free.
    auto root = std::make_unique<TestRootChain> (&mc, "Root");
    mc.setMacroChain (root.get());
    root->getMacroControlData (0)->addParameter (root.get(), 0);

    root.reset();
    mc.setMacroChain (nullptr);
}
