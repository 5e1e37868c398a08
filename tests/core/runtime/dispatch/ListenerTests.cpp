#include "DispatchTestHelpers.h"

using namespace quor::dispatch;
using quor::test::bitsOf;
using quor::test::DispatchTest;
using quor::test::RecordingListener;

namespace
{
    using ListenerTest = DispatchTest;
}

TEST_F (ListenerTest, RegistrationKindDecidesWhichEventsArriveAndInWhatShape)
{
    struct Case
    {
        const char* name;
        EventKind kind;
        uint8_t slot;
        uint32_t slotBits;
        bool delivered;
        uint8_t slotIndexPassedOn;
        uint32_t bitsPassedOn;
    };

    // Slots 2 and 5 are marked in every case. A whole sender is passed on without its slots.
    const Case cases[] = {
        { "whole sender",           EventKind::wholeSender,          0, 0,                true,  0, 0 },
        { "whole sender (12)",      EventKind::wholeSenderSecondary, 0, 0,                true,  0, 0 },
        { "whole source",           EventKind::wholeSource,          0, 0,                true,  0, bitsOf ({ 2, 5 }) },
        { "marked slot",            EventKind::singleSlot,           5, 0,                true,  5, bitsOf ({ 2, 5 }) },
        { "unmarked slot",          EventKind::singleSlot,           3, 0,                false, 0, 0 },
        { "overlapping slot set",   EventKind::slotSet,              0, bitsOf ({ 1, 5 }), true, 0, bitsOf ({ 5 }) },
        { "disjoint slot set",      EventKind::slotSet,              0, bitsOf ({ 1, 3 }), false, 0, 0 },
        { "raw change message",     EventKind::changeMessage,        0, 0,                false, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        RecordingListener l (root);
        ASSERT_TRUE (l.addRegistration (source.sender (0), c.kind, c.slot, c.slotBits, DispatchType::asynchronous));

        source.sender (0).sendChangeMessage (2, DispatchType::asynchronous);
        source.sender (0).sendChangeMessage (5, DispatchType::asynchronous);
        tick();

        if (! c.delivered)
        {
            EXPECT_TRUE (l.events.empty());
            continue;
        }

        ASSERT_EQ (l.events.size(), 1u);
        const auto& e = l.events[0];
        EXPECT_EQ (e.source, &source);
        EXPECT_EQ (e.kind, c.kind);
        EXPECT_EQ (e.senderIndex, 0);
        EXPECT_EQ (e.slotIndex, c.slotIndexPassedOn);
        EXPECT_EQ (e.changedSlots, c.bitsPassedOn);
        EXPECT_EQ (e.isEmpty, c.bitsPassedOn == 0);
    }
}

TEST_F (ListenerTest, ListenersReceiveOnlyTheSlotsTheyRegisteredFor)
{
    RecordingListener l (root);
    l.addRegistration (source.sender (0), EventKind::singleSlot, 3, 0, DispatchType::asynchronous);
    l.addRegistration (source.sender (1), EventKind::singleSlot, 8, 0, DispatchType::asynchronous);
    l.addRegistration (source.sender (0), EventKind::singleSlot, 4, 0, DispatchType::synchronous);

    // Slot 8 of the first sender and slot 3 of the second are someone else's.
    source.sender (0).sendChangeMessage (8, DispatchType::asynchronous);
    source.sender (1).sendChangeMessage (3, DispatchType::asynchronous);
    tick();
    EXPECT_TRUE (l.events.empty());

    // Slot 3 arrives once, through the asynchronous queue it was registered on, not also
    // through the synchronous queue of the same sender.
    source.sender (0).sendChangeMessage (3, DispatchType::asynchronous);
    tick();
    ASSERT_EQ (l.events.size(), 1u);
    EXPECT_EQ (l.events[0].senderIndex, 0);
    EXPECT_EQ (l.events[0].slotIndex, 3);

    source.sender (0).sendChangeMessage (4, DispatchType::synchronous);
    ASSERT_EQ (l.events.size(), 2u);
    EXPECT_EQ (l.events[1].slotIndex, 4);

    tick();
    EXPECT_EQ (l.events.size(), 2u);
}

TEST_F (ListenerTest, RegistrationsSharingAQueueDeliverEachChangeOnce)
{
    RecordingListener l (root);
    l.addRegistration (source.sender (0), EventKind::singleSlot, 1, 0, DispatchType::asynchronous);
    l.addRegistration (source.sender (0), EventKind::singleSlot, 2, 0, DispatchType::asynchronous);
    EXPECT_EQ (source.sender (0).getListenerQueue (DispatchType::asynchronous).getSignal().getNumSlots(), 1);

    source.sender (0).sendChangeMessage (1, DispatchType::asynchronous);
    tick();
    ASSERT_EQ (l.events.size(), 1u);
    EXPECT_EQ (l.events[0].slotIndex, 1);
}

TEST_F (ListenerTest, KeepsAtMostThirtyOneRegistrations)
{
    RecordingListener l (root);

    for (int i = 0; i < Listener::maxNumRegistrations; ++i)
        EXPECT_TRUE (l.addRegistration (source.sender (i % 2), EventKind::singleSlot, (uint8_t) i, 0, DispatchType::asynchronous));

    EXPECT_FALSE (l.addRegistration (source.sender (0), EventKind::singleSlot, 31, 0, DispatchType::asynchronous));
    EXPECT_EQ (l.getNumRegistrations(), 31);

    // The 32nd slot was not registered.
    source.sender (1).sendChangeMessage (31, DispatchType::asynchronous);
    source.sender (0).sendChangeMessage (31, DispatchType::asynchronous);
    tick();
    EXPECT_TRUE (l.events.empty());
}

TEST_F (ListenerTest, SlotOfThirtyTwoOrMoreIsRejectedAsOutOfBounds)
{
    RecordingListener l (root);

    try
    {
        l.addRegistration (source.sender (0), EventKind::singleSlot, 32, 0, DispatchType::asynchronous);
        ADD_FAILURE() << "slot 32 was accepted";
    }
    catch (const std::out_of_range& e)
    {
        EXPECT_STREQ (e.what(), "out of bounds");
    }

    EXPECT_EQ (l.getNumRegistrations(), 0);
    EXPECT_EQ (source.sender (0).getListenerQueue (DispatchType::asynchronous).getSignal().getNumSlots(), 0);
}

TEST_F (ListenerTest, RemoveListenerDropsTheRegistrationsOnTheQueuesOfThatType)
{
    RecordingListener l (root);
    l.addRegistration (source.sender (0), EventKind::singleSlot, 1, 0, DispatchType::asynchronous);
    l.addRegistration (source.sender (0), EventKind::singleSlot, 1, 0, DispatchType::synchronous);
    l.addRegistration (source.sender (1), EventKind::singleSlot, 1, 0, DispatchType::asynchronous);

    l.removeListener (source, DispatchType::asynchronous);
    EXPECT_EQ (l.getNumRegistrations(), 1);
    EXPECT_EQ (source.sender (1).getListenerQueue (DispatchType::asynchronous).getSignal().getNumSlots(), 0);

    source.sender (0).sendChangeMessage (1, DispatchType::asynchronous);
    source.sender (1).sendChangeMessage (1, DispatchType::asynchronous);
    tick();
    ASSERT_EQ (l.events.size(), 1u);
    EXPECT_EQ (l.events[0].senderIndex, 0);

    l.removeListener (source, DispatchType::allQueues);
    EXPECT_EQ (l.getNumRegistrations(), 0);
    EXPECT_EQ (source.sender (0).getListenerQueue (DispatchType::synchronous).getSignal().getNumSlots(), 0);
}

TEST_F (ListenerTest, ListenerDestroyedWhileConnectedIsDisconnectedFromEveryQueue)
{
    auto l = std::make_unique<RecordingListener> (root);
    const auto numChildren = root.getNumChildren();

    for (auto t : { DispatchType::synchronous, DispatchType::earlyAsynchronous, DispatchType::asynchronous })
        l->addRegistration (source.sender (0), EventKind::wholeSource, 0, 0, t);

    l.reset();
    EXPECT_EQ (root.getNumChildren(), numChildren - 1);

    for (auto t : { DispatchType::synchronous, DispatchType::earlyAsynchronous, DispatchType::asynchronous })
        EXPECT_EQ (source.sender (0).getListenerQueue (t).getSignal().getNumSlots(), 0);

    source.sender (0).sendChangeMessage (1, DispatchType::synchronous);
    tick();
}

TEST_F (ListenerTest, SourceMayGoAwayBeforeItsListeners)
{
    RecordingListener l (root);

    {
        quor::test::TestSource shortLived (manager, owner, quor::dispatch::HashedId ("short"));
        l.addRegistration (shortLived.sender (0), EventKind::wholeSource, 0, 0, DispatchType::asynchronous);
        shortLived.sender (0).sendChangeMessage (0, DispatchType::asynchronous);
    }

    tick();
    EXPECT_TRUE (l.events.empty());
}
