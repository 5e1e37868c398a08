#include "core/runtime/dispatch/library/CustomAutomationSourceManager.h"
#include "core/runtime/dispatch/library/ProcessorHandler.h"
#include "../DispatchTestHelpers.h"

using namespace quor::dispatch;
using namespace quor::dispatch::library;
using quor::test::TestSourceOwner;

namespace
{
    struct ModuleSourceTest : public testing::Test
    {
        ModuleSourceTest()
        {
            updater.suspendTimer (true);
        }

        void tick()         { updater.timerCallback(); }

        std::vector<size_t> slotCounts (Processor& p)
        {
            std::vector<size_t> counts;

            for (int i = 0; i < p.getNumSlotSenders(); ++i)
                counts.push_back (p.getSlotSender ((uint8_t) i)->getNumSlots());

            return counts;
        }

        quor::PooledUIUpdater updater;
        RootObject root { &updater };
        ProcessorHandler handler { root };
        TestSourceOwner module;
        Processor source { handler, module, HashedId ("Sampler1") };
    };

    /** Collects the attribute indexes that its callback is called with. */
    struct AttributeRecorder
    {
        explicit AttributeRecorder (RootObject& root)
            : listener (root, [this] (Processor*, uint16_t a) { attributes.push_back (a); })
        {
        }

        std::vector<uint16_t> attributes;
        ProcessorHandler::AttributeListener listener;
    };
}

TEST_F (ModuleSourceTest, FixedSendersHaveTheirIdsAndSlotCounts)
{
    EXPECT_EQ (handler.getDispatchId().toString(), "modules");
    EXPECT_EQ (source.getNumSlotSenders(), 4);
    EXPECT_EQ (slotCounts (source), (std::vector<size_t> { 2, 1, 5, 0 }));

    const char* const ids[] = { "namecolour", "bypassed", "other", "attribute" };

    for (uint8_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (source.getSlotSender (i)->getDispatchId().toString(), ids[i]);
        EXPECT_EQ (source.getSlotSender (i)->getIndex(), i);
    }

    EXPECT_EQ (source.getSlotSender (4), nullptr);
    EXPECT_EQ (&source.getOwner(), &module);
}

TEST_F (ModuleSourceTest, SetNumAttributesSizesTheAttributeSendersAndNeverShrinksThem)
{
    struct Case { uint16_t numAttributes; std::vector<size_t> expected; };

    // Each step continues from the previous one.
    const Case steps[] = {
        { 10,  { 2, 1, 5, 10 } },
        { 5,   { 2, 1, 5, 10 } },
        { 32,  { 2, 1, 5, 32, 0 } },
        { 50,  { 2, 1, 5, 32, 18 } },
        { 64,  { 2, 1, 5, 32, 32, 0 } },
        { 10,  { 2, 1, 5, 32, 32, 0 } },
        { 100, { 2, 1, 5, 32, 32, 32, 4 } },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.numAttributes);
        source.setNumAttributes (step.numAttributes);
        EXPECT_EQ (slotCounts (source), step.expected);
    }

    for (int i = 4; i < source.getNumSlotSenders(); ++i)
    {
        EXPECT_EQ (source.getSlotSender ((uint8_t) i)->getDispatchId().toString(), "attribute");
        EXPECT_EQ (source.getSlotSender ((uint8_t) i)->getIndex(), i);
    }
}

TEST_F (ModuleSourceTest, AttributeMapsToSenderAndSlot)
{
    source.setNumAttributes (100);

    struct Case { uint16_t attribute; uint8_t sender; uint8_t slot; };

    const Case cases[] = {
        { 0, 3, 0 }, { 31, 3, 31 }, { 32, 4, 0 }, { 40, 4, 8 }, { 63, 4, 31 }, { 64, 5, 0 }, { 99, 6, 3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attribute);

        AttributeRecorder recorder (root);
        source.addAttributeListener (&recorder.listener, &c.attribute, 1, DispatchType::synchronous);
        EXPECT_EQ (recorder.listener.getNumRegistrations(), 1);

        source.getSlotSender (c.sender)->sendChangeMessage (c.slot, DispatchType::synchronous);
        EXPECT_EQ (recorder.attributes, (std::vector<uint16_t> { c.attribute }));
    }
}

TEST_F (ModuleSourceTest, AttributeListenerOnTwoSendersGetsOnlyItsOwnAttributes)
{
    source.setNumAttributes (50);

    AttributeRecorder recorder (root);
    const uint16_t attributes[] = { 40, 3 };
    source.addAttributeListener (&recorder.listener, attributes, 2, DispatchType::asynchronous);
    EXPECT_EQ (recorder.listener.getNumRegistrations(), 2);

    source.getSlotSender (4)->sendChangeMessage (8, DispatchType::asynchronous);
    source.getSlotSender (4)->sendChangeMessage (9, DispatchType::asynchronous);
    tick();
    EXPECT_EQ (recorder.attributes, (std::vector<uint16_t> { 40 }));

    // Attribute 8 sits in slot 8 of sender 3, the slot that carries 40 on sender 4.
    source.getSlotSender (3)->sendChangeMessage (8, DispatchType::asynchronous);
    tick();
    EXPECT_EQ (recorder.attributes, (std::vector<uint16_t> { 40 }));

    source.getSlotSender (3)->sendChangeMessage (3, DispatchType::asynchronous);
    tick();
    EXPECT_EQ (recorder.attributes, (std::vector<uint16_t> { 40, 3 }));
}

TEST_F (ModuleSourceTest, SeveralAttributesOfOneSenderShareOneRegistration)
{
    source.setNumAttributes (10);

    AttributeRecorder recorder (root);
    const uint16_t attributes[] = { 5, 1, 2 };
    source.addAttributeListener (&recorder.listener, attributes, 3, DispatchType::asynchronous);
    EXPECT_EQ (recorder.listener.getNumRegistrations(), 1);

    // Attribute 7 changes in the same event but was not asked for.
    source.getSlotSender (3)->sendChangeMessage (5, DispatchType::asynchronous);
    source.getSlotSender (3)->sendChangeMessage (2, DispatchType::asynchronous);
    source.getSlotSender (3)->sendChangeMessage (7, DispatchType::asynchronous);
    tick();
    EXPECT_EQ (recorder.attributes, (std::vector<uint16_t> { 2, 5 }));
}

TEST_F (ModuleSourceTest, AttributesWithoutASenderRegisterNothing)
{
    source.setNumAttributes (50);

    AttributeRecorder recorder (root);
    const uint16_t beyond[] = { 70 };
    source.addAttributeListener (&recorder.listener, beyond, 1, DispatchType::asynchronous);
    EXPECT_EQ (recorder.listener.getNumRegistrations(), 0);

    const uint16_t mixed[] = { 70, 3, 71 };
    source.addAttributeListener (&recorder.listener, mixed, 3, DispatchType::asynchronous);
    EXPECT_EQ (recorder.listener.getNumRegistrations(), 1);
}

TEST_F (ModuleSourceTest, SetBypassedMarksOnlyChanges)
{
    std::vector<std::pair<Processor*, bool>> calls;
    ProcessorHandler::BypassListener listener (root, [&] (Processor* p, bool b) { calls.emplace_back (p, b); });
    listener.addRegistration (*source.getSlotSender (Processor::bypassedSender), EventKind::singleSlot, 0, 0,
                              DispatchType::synchronous);

    source.setBypassed (false, DispatchType::synchronous);
    EXPECT_TRUE (calls.empty());
    EXPECT_EQ (source.getSlotSender (Processor::bypassedSender)->getPendingSlots (DispatchType::asynchronous), 0u);

    source.setBypassed (true, DispatchType::synchronous);
    source.setBypassed (true, DispatchType::synchronous);
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0], std::make_pair (&source, true));

    source.setBypassed (false, DispatchType::synchronous);
    ASSERT_EQ (calls.size(), 2u);
    EXPECT_EQ (calls[1], std::make_pair (&source, false));
}

TEST_F (ModuleSourceTest, OtherChangeListenerWithAFilterHearsOnlyThatSlot)
{
    int filteredCalls = 0, unfilteredCalls = 0;
    ProcessorHandler::OtherChangeListener filtered (root, [&] (Processor* p) { EXPECT_EQ (p, &source); ++filteredCalls; }, 3);
    ProcessorHandler::OtherChangeListener unfiltered (root, [&] (Processor*) { ++unfilteredCalls; });
    filtered.registerWithSource (source);
    unfiltered.registerWithSource (source);

    auto& other = *source.getSlotSender (Processor::otherChangeSender);

    other.sendChangeMessage (1, DispatchType::asynchronous);
    other.sendChangeMessage (3, DispatchType::asynchronous);
    tick();
    EXPECT_EQ (filteredCalls, 1);
    EXPECT_EQ (unfilteredCalls, 1);

    other.sendChangeMessage (1, DispatchType::asynchronous);
    tick();
    EXPECT_EQ (filteredCalls, 1);
    EXPECT_EQ (unfilteredCalls, 2);

    // Changes of other senders are not other changes.
    source.setNumAttributes (8);
    source.getSlotSender (Processor::attributeSender)->sendChangeMessage (3, DispatchType::asynchronous);
    tick();
    EXPECT_EQ (filteredCalls, 1);
    EXPECT_EQ (unfilteredCalls, 2);
}

TEST_F (ModuleSourceTest, DestroyingTheModuleSourceDisconnectsItsListeners)
{
    auto module2 = std::make_unique<TestSourceOwner>();
    auto dying = std::make_unique<Processor> (handler, *module2, HashedId ("LFO1"));
    dying->setNumAttributes (40);

    AttributeRecorder recorder (root);
    const uint16_t attributes[] = { 1, 35 };
    dying->addAttributeListener (&recorder.listener, attributes, 2, DispatchType::asynchronous);

    auto& extraQueue = dying->getSlotSender (4)->getListenerQueue (DispatchType::asynchronous);
    EXPECT_EQ (extraQueue.getSignal().getNumSlots(), 1);

    dying->getSlotSender (3)->sendChangeMessage (1, DispatchType::asynchronous);
    const auto numChildren = root.getNumChildren();
    dying.reset();
    EXPECT_EQ (root.getNumChildren(), numChildren - 1);
    EXPECT_EQ (handler.getNumSources(), 1);

    tick();
    EXPECT_TRUE (recorder.attributes.empty());
}

TEST (CustomAutomationSourceManager, IsTheAutomationManagerOfTheRoot)
{
    quor::PooledUIUpdater updater;
    RootObject root (&updater);
    ProcessorHandler modules (root);
    CustomAutomationSourceManager automation (root);

    EXPECT_EQ (automation.getDispatchId().toString(), "automation");
    EXPECT_EQ (root.getNumSourceManagers(), 2);
    EXPECT_TRUE (automation.matchesPath (HashedPath (HashedId ("automation"))));
    EXPECT_FALSE (modules.matchesPath (HashedPath (HashedId ("automation"))));
}
