#include "core/runtime/LambdaBroadcaster.h"
#include "ThreadTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using quor::LambdaBroadcaster;
using quor::PooledUIUpdater;

namespace
{
    struct Owner
    {
        std::vector<int> values;
        std::vector<std::thread::id> threads;

        JUCE_DECLARE_WEAK_REFERENCEABLE (Owner)
    };

    void record (Owner& o, int v)
    {
        o.values.push_back (v);
        o.threads.push_back (std::this_thread::get_id());
    }

    using IntBroadcaster = LambdaBroadcaster<int>;

    /** A pooled updater whose ticks the tests drive themselves. */
    struct ManualPooledUpdater : public PooledUIUpdater
    {
        ManualPooledUpdater()   { suspendTimer (true); }
    };
}

TEST (LambdaBroadcaster, ReplaysTheLastValueOnlyToListenersThatAskForIt)
{
    IntBroadcaster b;
    Owner asks, doesNotAsk;

    b.sendMessage (juce::sendNotificationSync, 3);
    b.addListener (asks, record, true);
    b.addListener (doesNotAsk, record, false);

    EXPECT_EQ (asks.values, std::vector<int> ({ 3 }));
    EXPECT_TRUE (doesNotAsk.values.empty());

    b.sendMessage (juce::sendNotificationSync, 4);
    EXPECT_EQ (asks.values, std::vector<int> ({ 3, 4 }));
    EXPECT_EQ (doesNotAsk.values, std::vector<int> ({ 4 }));
}

TEST (LambdaBroadcaster, SendWithoutNotificationOnlyStoresTheValue)
{
    IntBroadcaster b;
    Owner first, late;
    b.addListener (first, record, false);

    b.sendMessage (juce::dontSendNotification, 9);
    quor::test::pumpMessagesFor (20);
    EXPECT_TRUE (first.values.empty());

    b.addListener (late, record, true);
    EXPECT_EQ (late.values, std::vector<int> ({ 9 }));
}

TEST (LambdaBroadcaster, SynchronousSendsCallListenersAtOnceOnTheSendingThread)
{
    for (auto type : { juce::sendNotification, juce::sendNotificationSync })
    {
        IntBroadcaster b;
        Owner o;
        b.addListener (o, record, false);

        std::thread::id sender;
        bool calledBeforeReturn = false;

        quor::test::runOnNewThread ([&]
        {
            sender = std::this_thread::get_id();
            b.sendMessage (type, 7);
            calledBeforeReturn = ! o.values.empty();
        });

        EXPECT_TRUE (calledBeforeReturn) << "type " << (int) type;
        ASSERT_EQ (o.threads.size(), 1u);
        EXPECT_EQ (o.threads[0], sender);
    }
}

TEST (LambdaBroadcaster, AsyncSendsDeliverTheLatestOrEveryQueuedValueOnTheMessageThread)
{
    struct Case { bool pooled; bool queue; std::vector<int> expected; };

    const Case cases[] = {
        { false, false, { 5 } },
        { false, true, { 1, 2, 3, 4, 5 } },
        { true, false, { 5 } },
        { true, true, { 1, 2, 3, 4, 5 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "pooled " << c.pooled << ", queue " << c.queue);

        ManualPooledUpdater pooledUpdater;
        IntBroadcaster b;
        Owner o;

        if (c.pooled)
            b.enableLockFreeUpdate (&pooledUpdater);

        b.setEnableQueue (c.queue);
        b.addListener (o, record, false);

        quor::test::runOnNewThread ([&]
        {
            for (int i = 1; i <= 5; ++i)
                b.sendMessage (juce::sendNotificationAsync, i);
        });

        EXPECT_TRUE (o.values.empty());

        if (c.pooled)
        {
            // Only the pooled tick delivers: the message loop alone does nothing.
            quor::test::pumpMessagesFor (20);
            EXPECT_TRUE (o.values.empty());
            pooledUpdater.timerCallback();
        }
        else
        {
            EXPECT_TRUE (quor::test::pumpMessagesUntil ([&] { return ! o.values.empty(); }));
        }

        quor::test::pumpMessagesFor (20);

        if (c.pooled)
            pooledUpdater.timerCallback();

        EXPECT_EQ (o.values, c.expected);

        for (auto t : o.threads)
            EXPECT_EQ (t, std::this_thread::get_id());
    }
}

TEST (LambdaBroadcaster, FullQueueDropsNewValuesButKeepsTheLastValue)
{
    constexpr int numSent = (int) IntBroadcaster::queueCapacity + 200;

    IntBroadcaster b;
    Owner o, late;
    b.setEnableQueue (true);
    b.addListener (o, record, false);

    for (int i = 1; i <= numSent; ++i)
        b.sendMessage (juce::sendNotificationAsync, i);

    ASSERT_TRUE (quor::test::pumpMessagesUntil ([&] { return ! o.values.empty(); }));

    // The oldest values arrive in order; the ones that found the queue full are gone.
    ASSERT_LT (o.values.size(), (size_t) numSent);

    for (size_t i = 0; i < o.values.size(); ++i)
        ASSERT_EQ (o.values[i], (int) i + 1);

    b.addListener (late, record, true);
    EXPECT_EQ (late.values, std::vector<int> ({ numSent }));
}

TEST (LambdaBroadcaster, DropsAListenerWhoseOwnerDied)
{
    IntBroadcaster b;
    Owner survivor;
    auto dying = std::make_unique<Owner>();
    int callsOfTheDead = 0;

    b.addListener (*dying, [&] (Owner&, int) { ++callsOfTheDead; }, false);
    b.addListener (survivor, record, false);
    EXPECT_EQ (b.getNumListeners(), 2);

    dying.reset();
    b.sendMessage (juce::sendNotificationSync, 1);

    EXPECT_EQ (callsOfTheDead, 0);
    EXPECT_EQ (survivor.values, std::vector<int> ({ 1 }));
    EXPECT_EQ (b.getNumListeners(), 1);
}

TEST (LambdaBroadcaster, ListenerRemovedDuringASendIsSkippedAndDeletedAfterIt)
{
    // The first listener removes itself or the one after it while the snapshot of the list is
    // being called: the removed items must stay alive until the send is over.
    for (bool removesItself : { true, false })
    {
        SCOPED_TRACE (removesItself ? "removes itself" : "removes the next listener");

        IntBroadcaster b;
        b.setCopyBeforeSend (true);

        Owner remover, removed, last;
        auto token = std::make_shared<int> (0);
        std::weak_ptr<int> removedFunctionAlive = token;

        b.addListener (remover, [&] (Owner& o, int v)
        {
            record (o, v);
            b.removeListener (removesItself ? remover : removed);
        }, false);

        b.addListener (removed, [token] (Owner& o, int v) { record (o, v); }, false);
        b.addListener (last, record, false);
        token.reset();

        b.sendMessage (juce::sendNotificationSync, 1);

        EXPECT_EQ (remover.values, std::vector<int> ({ 1 }));
        EXPECT_EQ (removed.values, removesItself ? std::vector<int> ({ 1 }) : std::vector<int>());
        EXPECT_EQ (last.values, std::vector<int> ({ 1 }));
        EXPECT_EQ (b.getNumListeners(), 2);

        b.sendMessage (juce::sendNotificationSync, 2);
        EXPECT_EQ (last.values, std::vector<int> ({ 1, 2 }));

        if (! removesItself)
        {
            EXPECT_TRUE (removedFunctionAlive.expired()) << "the parked item is deleted by the next send";
        }
    }
}

TEST (LambdaBroadcaster, CopyBeforeSendCallsEveryListenerOfALongListInOrder)
{
    for (int numListeners : { IntBroadcaster::snapshotCapacity, IntBroadcaster::snapshotCapacity + 1, 200 })
    {
        IntBroadcaster b;
        b.setCopyBeforeSend (true);

        std::vector<Owner> owners ((size_t) numListeners);
        std::vector<int> order;

        for (int i = 0; i < numListeners; ++i)
            b.addListener (owners[(size_t) i], [&order, i] (Owner&, int) { order.push_back (i); }, false);

        b.sendMessage (juce::sendNotificationSync, 1);

        ASSERT_EQ ((int) order.size(), numListeners);

        for (int i = 0; i < numListeners; ++i)
            EXPECT_EQ (order[(size_t) i], i);
    }
}

TEST (LambdaBroadcaster, RemovalsFromAnotherThreadDuringSendsAreSafe)
{
    constexpr int numOwners = 32;
    constexpr int numRounds = 300;

    for (bool copyBeforeSend : { false, true })
    {
        SCOPED_TRACE (copyBeforeSend ? "copy before send" : "live list");

        IntBroadcaster b;
        b.setCopyBeforeSend (copyBeforeSend);

        std::atomic<int> lastSeen { 0 };
        Owner stable;
        b.addListener (stable, [&] (Owner&, int v) { lastSeen = v; }, false);

        // The owners stay alive: this is about the broadcaster's own items, not about owners
        // deleted while their function runs.
        std::vector<std::unique_ptr<Owner>> owners;

        for (int i = 0; i < numOwners; ++i)
            owners.push_back (std::make_unique<Owner>());

        std::atomic<int> calls { 0 };
        std::atomic<bool> done { false };

        std::thread changer ([&]
        {
            for (int round = 0; round < numRounds; ++round)
            {
                for (auto& o : owners)
                    b.addListener (*o, [&] (Owner&, int) { ++calls; }, false);

                for (auto& o : owners)
                    b.removeListener (*o);
            }

            done = true;
        });

        int sent = 0;

        while (! done)
            b.sendMessage (juce::sendNotificationSync, ++sent);

        changer.join();

        // Sends that met the writer were repeated on the message thread with the latest value.
        EXPECT_TRUE (quor::test::pumpMessagesUntil ([&] { return lastSeen.load() == sent; }));
        EXPECT_EQ (b.getNumListeners(), 1);
        EXPECT_GT (calls.load(), 0) << "the sends never overlapped the changes";
    }
}

TEST (LambdaBroadcaster, SendMeetingAWriterOfAnotherThreadIsRepeatedOnceOnTheMessageThread)
{
    quor::test::Gate writerInside, sendReturned;

    // Copying this function into the new item happens while the message thread holds the write
    // side of the list; the copy holds it there until the other thread's send has returned.
    struct StallingFunction
    {
        StallingFunction() = default;

        StallingFunction (const StallingFunction& other)
            : inside (other.inside), released (other.released)
        {
            if (other.stall)
            {
                inside->open();
                EXPECT_TRUE (released->wait());
            }
        }

        void operator() (Owner& o, int v) const    { record (o, v); }

        quor::test::Gate* inside = nullptr;
        quor::test::Gate* released = nullptr;
        bool stall = false;
    };

    IntBroadcaster b;
    Owner existing, newcomer;
    b.addListener (existing, record, false);

    bool calledOnTheSendingThread = true;

    std::thread audio ([&]
    {
        EXPECT_TRUE (writerInside.wait());
        b.sendMessage (juce::sendNotificationSync, 7);
        calledOnTheSendingThread = ! existing.values.empty();
        sendReturned.open();
    });

    StallingFunction f;
    f.inside = &writerInside;
    f.released = &sendReturned;
    f.stall = true;
    b.addListener (newcomer, f, false);

    audio.join();
    EXPECT_FALSE (calledOnTheSendingThread);

    ASSERT_TRUE (quor::test::pumpMessagesUntil ([&] { return ! existing.values.empty(); }));
    quor::test::pumpMessagesFor (50);

    EXPECT_EQ (existing.values, std::vector<int> ({ 7 }));
    EXPECT_EQ (newcomer.values, std::vector<int> ({ 7 }));
    EXPECT_EQ (existing.threads[0], std::this_thread::get_id());
}

TEST (LambdaBroadcaster, DestroyingItWithAPendingAsyncSendDeliversNothing)
{
    for (bool pooled : { false, true })
    {
        SCOPED_TRACE (pooled ? "pooled" : "async updater");

        ManualPooledUpdater pooledUpdater;
        Owner o;

        {
            IntBroadcaster b;

            if (pooled)
                b.enableLockFreeUpdate (&pooledUpdater);

            b.addListener (o, record, false);
            b.sendMessage (juce::sendNotificationAsync, 1);
        }

        pooledUpdater.timerCallback();
        quor::test::pumpMessagesFor (50);
        pooledUpdater.timerCallback();

        EXPECT_TRUE (o.values.empty());
    }
}

TEST (LambdaBroadcaster, LastValueStaysWholeWhileAnotherThreadSends)
{
    // The sender replaces the last value while the pooled tick copies it out for the listeners.
    constexpr int numSends = 20000;

    ManualPooledUpdater pooledUpdater;
    LambdaBroadcaster<juce::String, int> b;
    b.enableLockFreeUpdate (&pooledUpdater);

    struct Checker
    {
        int deliveries = 0;
        int torn = 0;

        JUCE_DECLARE_WEAK_REFERENCEABLE (Checker)
    };

    Checker checker;
    b.addListener (checker, [] (Checker& c, const juce::String& text, int number)
    {
        ++c.deliveries;

        if (text.getIntValue() != number)
            ++c.torn;
    }, false);

    std::atomic<bool> done { false };

    std::thread sender ([&]
    {
        for (int i = 1; i <= numSends; ++i)
            b.sendMessage (juce::sendNotificationAsync, juce::String (i) + " is the number", i);

        done = true;
    });

    while (! done)
        pooledUpdater.timerCallback();

    sender.join();
    pooledUpdater.timerCallback();

    EXPECT_GT (checker.deliveries, 0);
    EXPECT_EQ (checker.torn, 0);
}
