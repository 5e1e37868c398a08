#include "core/runtime/VoiceBitMap.h"
#include "DispatchTestHelpers.h"
#include "ThreadTestHelpers.h"

#include <atomic>
#include <thread>

using namespace quor::dispatch;
using quor::test::bitsOf;
using quor::test::DispatchTest;
using quor::test::RecordingListener;

namespace
{
    using SlotSenderTest = DispatchTest;

    /** Listens to the whole source on one queue of the sender, so events pass on with their bits. */
    void listenTo (RecordingListener& l, SlotSender& sender, DispatchType t)
    {
        ASSERT_TRUE (l.addRegistration (sender, EventKind::wholeSource, 0, 0, t));
    }
}

TEST_F (SlotSenderTest, SlotsMarkedBetweenTwoTicksGiveOneEventWithAllTheirBits)
{
    RecordingListener l (root);
    listenTo (l, source.sender (0), DispatchType::asynchronous);

    source.sender (0).sendChangeMessage (3, DispatchType::asynchronous);
    source.sender (0).sendChangeMessage (7, DispatchType::asynchronous);
    source.sender (0).sendChangeMessage (3, DispatchType::asynchronous);
    EXPECT_TRUE (l.events.empty());

    tick();
    ASSERT_EQ (l.events.size(), 1u);
    EXPECT_EQ (l.events[0].source, &source);
    EXPECT_EQ (l.events[0].senderIndex, 0);
    EXPECT_EQ (l.events[0].changedSlots, bitsOf ({ 3, 7 }));
    EXPECT_FALSE (l.events[0].isEmpty);

    tick();
    EXPECT_EQ (l.events.size(), 1u);
}

TEST_F (SlotSenderTest, EveryMarkReachesAllThreeQueuesAndSynchronousTypesDeliverAtOnce)
{
    struct Case { DispatchType markedWith; size_t synchronousEventsAtOnce; };

    const Case cases[] = {
        { DispatchType::notSpecified,       0 },
        { DispatchType::allQueues,          1 },
        { DispatchType::synchronous,        1 },
        { DispatchType::asynchronous,       0 },
        { DispatchType::earlyAsynchronous,  0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.markedWith);

        RecordingListener sync (root), early (root), async (root);
        listenTo (sync, source.sender (1), DispatchType::synchronous);
        listenTo (early, source.sender (1), DispatchType::earlyAsynchronous);
        listenTo (async, source.sender (1), DispatchType::asynchronous);

        source.sender (1).sendChangeMessage (2, c.markedWith);
        EXPECT_EQ (sync.events.size(), c.synchronousEventsAtOnce);
        EXPECT_TRUE (early.events.empty());
        EXPECT_TRUE (async.events.empty());

        tick();
        EXPECT_EQ (sync.events.size(), 1u);
        ASSERT_EQ (early.events.size(), 1u);
        ASSERT_EQ (async.events.size(), 1u);
        EXPECT_EQ (async.events[0].changedSlots, bitsOf ({ 2 }));
    }
}

TEST_F (SlotSenderTest, OneTickDeliversSynchronousThenEarlyThenAsynchronousEvents)
{
    std::vector<DispatchType> order;
    RecordingListener sync (root), early (root), async (root);

    const std::pair<RecordingListener*, DispatchType> listeners[] = {
        { &async, DispatchType::asynchronous },
        { &early, DispatchType::earlyAsynchronous },
        { &sync, DispatchType::synchronous }
    };

    for (auto [l, t] : listeners)
    {
        listenTo (*l, source.sender (0), t);
        l->onEvent = [&order, queueType = t] (const auto&) { order.push_back (queueType); };
    }

    source.sender (0).sendChangeMessage (0, DispatchType::asynchronous);
    tick();

    EXPECT_EQ (order, (std::vector<DispatchType> { DispatchType::synchronous,
                                                   DispatchType::earlyAsynchronous,
                                                   DispatchType::asynchronous }));
}

TEST_F (SlotSenderTest, SlotNotBelowTheNumberOfSlotsIsIgnored)
{
    SlotSender sender (source, 7, HashedId ("sized"));
    sender.setNumSlots (4);

    sender.sendChangeMessage (4, DispatchType::asynchronous);
    sender.sendChangeMessage (200, DispatchType::asynchronous);
    EXPECT_EQ (sender.getPendingSlots (DispatchType::asynchronous), 0u);

    sender.sendChangeMessage (3, DispatchType::asynchronous);
    EXPECT_EQ (sender.getPendingSlots (DispatchType::asynchronous), bitsOf ({ 3 }));

    // The number of slots is only ever raised, and never beyond 32.
    sender.setNumSlots (2);
    EXPECT_EQ (sender.getNumSlots(), 4u);
}

TEST_F (SlotSenderTest, SlotMarkedWhileListenersAreCalledIsKeptForTheNextFlush)
{
    RecordingListener l (root);
    listenTo (l, source.sender (0), DispatchType::asynchronous);

    l.onEvent = [&] (const auto& e)
    {
        if (e.changedSlots == bitsOf ({ 1 }))
            source.sender (0).sendChangeMessage (5, DispatchType::asynchronous);
    };

    source.sender (0).sendChangeMessage (1, DispatchType::asynchronous);
    tick();
    ASSERT_EQ (l.events.size(), 1u);
    EXPECT_EQ (source.sender (0).getPendingSlots (DispatchType::asynchronous), bitsOf ({ 5 }));

    tick();
    ASSERT_EQ (l.events.size(), 2u);
    EXPECT_EQ (l.events[1].changedSlots, bitsOf ({ 5 }));
}

TEST_F (SlotSenderTest, ShutdownForgetsTheMarksAndDisconnectsEveryListener)
{
    RecordingListener sync (root), async (root);
    listenTo (sync, source.sender (0), DispatchType::synchronous);
    listenTo (async, source.sender (0), DispatchType::asynchronous);

    source.sender (0).sendChangeMessage (1, DispatchType::asynchronous);
    source.sender (0).shutdown();

    for (auto t : { DispatchType::synchronous, DispatchType::earlyAsynchronous, DispatchType::asynchronous })
    {
        EXPECT_EQ (source.sender (0).getPendingSlots (t), 0u);
        EXPECT_EQ (source.sender (0).getListenerQueue (t).getSignal().getNumSlots(), 0);
    }

    source.sender (0).sendChangeMessage (2, DispatchType::synchronous);
    tick();
    EXPECT_TRUE (sync.events.empty());
    EXPECT_TRUE (async.events.empty());
}

TEST_F (SlotSenderTest, MarksFromSeveralThreadsArriveTogetherInOneEvent)
{
    RecordingListener l (root);
    listenTo (l, source.sender (0), DispatchType::asynchronous);

    constexpr int numThreads = 4;
    std::vector<std::thread> threads;

    for (int t = 0; t < numThreads; ++t)
    {
        threads.emplace_back ([this, t]
        {
            for (int round = 0; round < 1000; ++round)
                for (int slot = t * 8; slot < (t + 1) * 8; ++slot)
                    source.sender (0).sendChangeMessage ((uint8_t) slot, DispatchType::asynchronous);
        });
    }

    for (auto& t : threads)
        t.join();

    tick();
    ASSERT_EQ (l.events.size(), 1u);
    EXPECT_EQ (l.events[0].changedSlots, 0xffffffffu);
}

TEST_F (SlotSenderTest, SynchronousMarkIsDeliveredOnTheMarkingThread)
{
    RecordingListener l (root);
    listenTo (l, source.sender (0), DispatchType::synchronous);

    juce::Thread::ThreadID deliveredOn = nullptr;
    juce::Thread::ThreadID markedOn = nullptr;
    l.onEvent = [&] (const auto&) { deliveredOn = juce::Thread::getCurrentThreadId(); };

    quor::test::runOnNewThread ([&]
    {
        markedOn = juce::Thread::getCurrentThreadId();
        source.sender (0).sendChangeMessage (6, DispatchType::synchronous);
    });

    ASSERT_EQ (l.events.size(), 1u);
    EXPECT_EQ (deliveredOn, markedOn);
}

TEST (VoiceBitMap, PositionsOutsideTheMapRaiseOutOfBounds)
{
    quor::VoiceBitMap map;

    for (int index : { -1, 32, 40 })
    {
        try
        {
            map.setBit (index, true);
            ADD_FAILURE() << "no error for " << index;
        }
        catch (const std::out_of_range& e)
        {
            EXPECT_STREQ (e.what(), "out of bounds");
        }
    }

    EXPECT_TRUE (map.isEmpty());

    map.setBit (0, true);
    map.setBit (31, true);
    EXPECT_EQ (map.takeBits(), bitsOf ({ 0, 31 }));
    EXPECT_TRUE (map.isEmpty());
}
