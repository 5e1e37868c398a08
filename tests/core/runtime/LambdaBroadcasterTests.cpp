#include "core/runtime/LambdaBroadcaster.h"
#include "AllocationCounter.h"
#include "ThreadTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

using quor::LambdaBroadcaster;
using quor::PooledUIUpdater;
using quor::test::AllocationCounter;
using quor::test::Gate;

/** The test spy of the broadcaster: its diagnostic counters and the state of its lock. */
struct quor::LambdaBroadcasterTestAccess
{
    /** Write sections that the broadcaster entered (listener changes and cleanings). */
    template <typename... Ps>
    static uint32_t getNumWriteSections (const LambdaBroadcaster<Ps...>& b)     { return b.numWriteSections.load(); }

    /** Sends that met a writer and were handed to the message thread. */
    template <typename... Ps>
    static uint32_t getNumDeferredSends (const LambdaBroadcaster<Ps...>& b)     { return b.numDeferredSends.load(); }

    /** True while a listener change holds, or waits for, the write side of the list. */
    template <typename... Ps>
    static bool hasWriter (const LambdaBroadcaster<Ps...>& b)                   { return b.lock.hasWriter(); }
};

using Spy = quor::LambdaBroadcasterTestAccess;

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

    /** A listener function that, when copied from an instance with `stall` set, opens `inside` and
        waits for `released`. A broadcaster copies the function into the new item under the write
        side of its list, so adding it holds a listener change inside the list.
    */
    struct StallingFunction
    {
        StallingFunction (Gate* insideToUse, Gate* releasedToUse, bool shouldStall)
            : inside (insideToUse), released (releasedToUse), stall (shouldStall)
        {
        }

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

        Gate* inside = nullptr;
        Gate* released = nullptr;
        bool stall = false;
    };

    /** A listener change of another thread that is inside the write side of the broadcaster's list
        from construction until `release`: it adds a listener for the newcomer with a stalling
        function.
    */
    class WriterHeldInside
    {
    public:
        WriterHeldInside (IntBroadcaster& b, Owner& newcomer)
            : thread ([this, &b, &newcomer] { b.addListener (newcomer, StallingFunction (&inside, &released, true), false); })
        {
            EXPECT_TRUE (inside.wait());
        }

        ~WriterHeldInside()     { release(); }

        void release()
        {
            released.open();

            if (thread.joinable())
                thread.join();
        }

    private:
        Gate inside, released;
        std::thread thread;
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

TEST (LambdaBroadcaster, SendSkipsAListenerWhoseOwnerDiedAndLeavesItsDeletionToTheCleaning)
{
    for (bool pooled : { false, true })
    {
        SCOPED_TRACE (pooled ? "cleaned by the pooled tick" : "cleaned by the next listener change");

        ManualPooledUpdater pooledUpdater;
        IntBroadcaster b;

        if (pooled)
            b.enableLockFreeUpdate (&pooledUpdater);

        Owner survivor;
        auto dying = std::make_unique<Owner>();
        int callsOfTheDead = 0;
        auto token = std::make_shared<int> (0);
        std::weak_ptr<int> deadFunctionAlive = token;

        b.addListener (*dying, [&callsOfTheDead, token] (Owner&, int) { ++callsOfTheDead; }, false);
        b.addListener (survivor, record, false);
        token.reset();
        EXPECT_EQ (b.getNumListeners(), 2);

        dying.reset();
        const auto writeSections = Spy::getNumWriteSections (b);
        b.sendMessage (juce::sendNotificationSync, 1);

        EXPECT_EQ (callsOfTheDead, 0);
        EXPECT_EQ (survivor.values, std::vector<int> ({ 1 }));
        EXPECT_EQ (b.getNumListeners(), 1) << "the send found the dead listener and stopped counting it";
        EXPECT_FALSE (deadFunctionAlive.expired()) << "a send only marks the dead item";
        EXPECT_EQ (Spy::getNumWriteSections (b), writeSections) << "a send never takes the write lock";

        if (pooled)
        {
            pooledUpdater.timerCallback();
        }
        else
        {
            Owner passing;
            b.addListener (passing, record, false);
            b.removeListener (passing);
        }

        EXPECT_TRUE (deadFunctionAlive.expired());
        EXPECT_EQ (b.getNumListeners(), 1);

        b.sendMessage (juce::sendNotificationSync, 2);
        EXPECT_EQ (survivor.values, std::vector<int> ({ 1, 2 }));
    }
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
            EXPECT_FALSE (removedFunctionAlive.expired()) << "sends never delete";
            b.removeDanglingObjects();
            EXPECT_TRUE (removedFunctionAlive.expired()) << "the parked item is deleted by the next cleaning";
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
    // Every overlap is made by construction, with gates, in each round:
    // - a send while a listener change of the other thread is inside the write side: it does not
    //   wait and is repeated on the message thread;
    // - a removal of the other thread while a send is inside a listener: on a snapshot (copy before
    //   send) the removal goes through and the send skips the removed items without them being
    //   deleted under it; on the live list the removal waits until the send is over.
    constexpr int numRounds = 20;
    constexpr int numVictims = 8;

    for (bool copyBeforeSend : { false, true })
    {
        SCOPED_TRACE (copyBeforeSend ? "copy before send" : "live list");

        IntBroadcaster b;
        b.setCopyBeforeSend (copyBeforeSend);

        struct Round
        {
            Gate writerIsInside, sendMetWriter, victimsAdded, sendInside, removalsDone, roundDone;
            std::atomic<bool> removalReturned { false };
        };

        std::vector<std::unique_ptr<Round>> rounds;

        for (int r = 0; r < numRounds; ++r)
            rounds.push_back (std::make_unique<Round>());

        // The first listener: in a gated send it holds the send inside until the removal is
        // done (snapshot) or known to wait for the send (live list).
        std::atomic<Round*> gatedRound { nullptr };
        std::atomic<int> lastSeen { 0 };
        Owner pacer;

        b.addListener (pacer, [&] (Owner&, int v)
        {
            lastSeen = v;

            if (auto* round = gatedRound.exchange (nullptr))
            {
                round->sendInside.open();

                if (copyBeforeSend)
                {
                    EXPECT_TRUE (round->removalsDone.wait());
                }
                else
                {
                    EXPECT_TRUE (quor::test::waitUntil ([&] { return Spy::hasWriter (b); }));
                    EXPECT_FALSE (round->removalReturned.load()) << "a removal went on under a send of the live list";
                }
            }
        }, false);

        // The owners stay alive: this is about the broadcaster's own items, not about owners.
        std::vector<std::unique_ptr<Owner>> victims;

        for (int i = 0; i < numVictims; ++i)
            victims.push_back (std::make_unique<Owner>());

        std::atomic<int> victimCalls { 0 };
        auto token = std::make_shared<int> (0);
        std::weak_ptr<int> victimFunctionsAlive = token;
        Owner newcomer;

        std::thread changer ([&]
        {
            for (auto& round : rounds)
            {
                {
                    const WriterHeldInside writer (b, newcomer);
                    round->writerIsInside.open();
                    EXPECT_TRUE (round->sendMetWriter.wait());
                }

                b.removeListener (newcomer);

                for (auto& v : victims)
                    b.addListener (*v, [&victimCalls, token] (Owner&, int) { ++victimCalls; }, false);

                round->victimsAdded.open();
                EXPECT_TRUE (round->sendInside.wait());

                for (auto& v : victims)
                    b.removeListener (*v);

                round->removalReturned = true;
                round->removalsDone.open();
                EXPECT_TRUE (round->roundDone.wait());
            }
        });

        token.reset();
        int sent = 0;

        for (auto& round : rounds)
        {
            ASSERT_TRUE (round->writerIsInside.wait());
            const auto deferred = Spy::getNumDeferredSends (b);
            const auto seenBefore = lastSeen.load();

            b.sendMessage (juce::sendNotificationSync, ++sent);

            EXPECT_EQ (Spy::getNumDeferredSends (b), deferred + 1) << "the send did not meet the writer";
            EXPECT_EQ (lastSeen.load(), seenBefore) << "a send that meets a writer calls nobody";
            round->sendMetWriter.open();

            ASSERT_TRUE (round->victimsAdded.wait());
            const auto callsBefore = victimCalls.load();

            gatedRound = round.get();
            b.sendMessage (juce::sendNotificationSync, ++sent);
            EXPECT_EQ (lastSeen.load(), sent);

            // On a snapshot the victims were removed before their turn and are skipped; on the
            // live list the removal waited for the send, which reached them all.
            EXPECT_EQ (victimCalls.load() - callsBefore, copyBeforeSend ? 0 : numVictims);

            ASSERT_TRUE (round->removalsDone.wait());
            EXPECT_EQ (victimCalls.load() - callsBefore, copyBeforeSend ? 0 : numVictims);
            round->roundDone.open();
        }

        changer.join();

        // The sends that met the writer were repeated on the message thread with the latest value.
        EXPECT_TRUE (quor::test::pumpMessagesUntil ([&] { return lastSeen.load() == sent; }));
        EXPECT_EQ (b.getNumListeners(), 1);

        b.removeDanglingObjects();
        EXPECT_TRUE (victimFunctionsAlive.expired()) << "every removed item is deleted once no send holds it";
    }
}

TEST (LambdaBroadcaster, SendMeetingAWriterOfAnotherThreadIsRepeatedOnceOnTheMessageThread)
{
    Gate writerInside, sendReturned;

    IntBroadcaster b;
    Owner existing, newcomer;
    b.addListener (existing, record, false);

    bool calledOnTheSendingThread = true;

    std::thread sender ([&]
    {
        EXPECT_TRUE (writerInside.wait());
        b.sendMessage (juce::sendNotificationSync, 7);
        calledOnTheSendingThread = ! existing.values.empty();
        sendReturned.open();
    });

    // Copying this function into the new item happens while the message thread holds the write
    // side of the list; the copy holds it there until the other thread's send has returned.
    b.addListener (newcomer, StallingFunction (&writerInside, &sendReturned, true), false);

    sender.join();
    EXPECT_FALSE (calledOnTheSendingThread);

    ASSERT_TRUE (quor::test::pumpMessagesUntil ([&] { return ! existing.values.empty(); }));
    quor::test::pumpMessagesFor (50);

    EXPECT_EQ (existing.values, std::vector<int> ({ 7 }));
    EXPECT_EQ (newcomer.values, std::vector<int> ({ 7 }));
    EXPECT_EQ (existing.threads[0], std::this_thread::get_id());
}

TEST (LambdaBroadcaster, AudioThreadSendMeetingAWriterIsRepeatedByThePooledTickWithoutAllocating)
{
    for (bool copyBeforeSend : { false, true })
    {
        SCOPED_TRACE (copyBeforeSend ? "copy before send" : "live list");

        ManualPooledUpdater pooledUpdater;
        IntBroadcaster b;
        b.enableLockFreeUpdate (&pooledUpdater);
        b.setCopyBeforeSend (copyBeforeSend);

        Owner existing, newcomer;
        b.addListener (existing, record, false);

        long long allocations = -1;
        uint32_t writeSectionsOfTheSend = 0;
        uint32_t deferredSends = 0;

        {
            const WriterHeldInside writer (b, newcomer);

            quor::test::runOnNewThread ([&]
            {
                const auto writeSections = Spy::getNumWriteSections (b);
                const auto deferred = Spy::getNumDeferredSends (b);
                const AllocationCounter counter;

                b.sendMessage (juce::sendNotificationSync, 7);

                allocations = counter.getNumAllocations();
                writeSectionsOfTheSend = Spy::getNumWriteSections (b) - writeSections;
                deferredSends = Spy::getNumDeferredSends (b) - deferred;
            });
        }

        EXPECT_EQ (allocations, 0);
        EXPECT_EQ (writeSectionsOfTheSend, 0u);
        EXPECT_EQ (deferredSends, 1u);
        EXPECT_TRUE (existing.values.empty());

        // Not through JUCE's message queue: the message loop alone delivers nothing.
        quor::test::pumpMessagesFor (50);
        EXPECT_TRUE (existing.values.empty());

        pooledUpdater.timerCallback();
        EXPECT_EQ (existing.values, std::vector<int> ({ 7 }));
        EXPECT_EQ (newcomer.values, std::vector<int> ({ 7 }));
        ASSERT_EQ (existing.threads.size(), 1u);
        EXPECT_EQ (existing.threads[0], std::this_thread::get_id());

        pooledUpdater.timerCallback();
        EXPECT_EQ (existing.values, std::vector<int> ({ 7 })) << "repeated once";
    }
}

TEST (LambdaBroadcaster, AudioThreadSendSkipsListenersDyingOnOtherThreadsWithoutLockingOrAllocating)
{
    // The owners die on two other threads while the audio thread is inside a send; that send and
    // the ones after it skip their listeners, and only the pooled tick on the message thread takes
    // the items out and deletes them.
    constexpr int numVictims = 8;
    constexpr int numSends = 64;

    for (bool copyBeforeSend : { false, true })
    {
        SCOPED_TRACE (copyBeforeSend ? "copy before send" : "live list");

        ManualPooledUpdater pooledUpdater;
        IntBroadcaster b;
        b.enableLockFreeUpdate (&pooledUpdater);
        b.setCopyBeforeSend (copyBeforeSend);

        Gate audioInside, firstHalfDead, secondHalfDead;
        std::atomic<int> pacerCalls { 0 };
        Owner pacer;

        b.addListener (pacer, [&] (Owner&, int v)
        {
            ++pacerCalls;

            if (v == 1)
            {
                audioInside.open();
                EXPECT_TRUE (firstHalfDead.wait());
                EXPECT_TRUE (secondHalfDead.wait());
            }
        }, false);

        std::vector<std::unique_ptr<Owner>> victims;
        std::atomic<int> victimCalls { 0 };
        auto token = std::make_shared<int> (0);
        std::weak_ptr<int> victimFunctionsAlive = token;

        for (int i = 0; i < numVictims; ++i)
        {
            victims.push_back (std::make_unique<Owner>());
            b.addListener (*victims.back(), [&victimCalls, token] (Owner&, int) { ++victimCalls; }, false);
        }

        token.reset();
        ASSERT_EQ (b.getNumListeners(), numVictims + 1);

        auto killer = [&] (int first, Gate& done)
        {
            return std::thread ([&, first]
            {
                EXPECT_TRUE (audioInside.wait());

                for (int i = first; i < first + numVictims / 2; ++i)
                    victims[(size_t) i].reset();

                done.open();
            });
        };

        auto killerA = killer (0, firstHalfDead);
        auto killerB = killer (numVictims / 2, secondHalfDead);

        const auto writeSections = Spy::getNumWriteSections (b);
        const auto deferred = Spy::getNumDeferredSends (b);
        long long allocations = -1;

        std::thread audio ([&]
        {
            const AllocationCounter counter;

            for (int v = 1; v <= numSends; ++v)
                b.sendMessage (juce::sendNotificationSync, v);

            allocations = counter.getNumAllocations();
        });

        audio.join();
        killerA.join();
        killerB.join();

        EXPECT_EQ (allocations, 0);
        EXPECT_EQ (Spy::getNumWriteSections (b), writeSections) << "a send took the write lock";
        EXPECT_EQ (Spy::getNumDeferredSends (b), deferred);
        EXPECT_EQ (pacerCalls.load(), numSends);
        EXPECT_EQ (victimCalls.load(), 0);
        EXPECT_EQ (b.getNumListeners(), 1);
        EXPECT_FALSE (victimFunctionsAlive.expired()) << "a send deleted items";

        pooledUpdater.timerCallback();

        EXPECT_TRUE (victimFunctionsAlive.expired()) << "the tick deletes the dead items";
        EXPECT_EQ (Spy::getNumWriteSections (b), writeSections + 1);
        EXPECT_EQ (b.getNumListeners(), 1);

        // Nothing left to clean: the next tick takes no lock.
        pooledUpdater.timerCallback();
        EXPECT_EQ (Spy::getNumWriteSections (b), writeSections + 1);

        b.sendMessage (juce::sendNotificationSync, numSends + 1);
        EXPECT_EQ (pacerCalls.load(), numSends + 1);
    }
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

namespace
{
    /** The plan of a copy that stops halfway, in `LastValueStaysWholeWhileAnotherThreadSends`. */
    struct StalledCopy
    {
        void stallTheReader()
        {
            readerInside.open();
            EXPECT_TRUE (writerAtTheGuard.wait());

            // The writer is about to replace the stored value: while this copy holds the guard it
            // must not get through, or the copy's second half would come from the new value.
            EXPECT_FALSE (sendReturned.wait (50)) << "the send replaced the last value during a copy";
        }

        Gate readerInside, writerAtTheGuard, sendReturned;
    };

    /** A value of two halves that a torn copy would tell apart. The next copy after `stallNextCopy`
        was set stops between its halves; the next copy after `signalNextCopy` was set opens it.
    */
    struct HalvedValue
    {
        HalvedValue() = default;
        HalvedValue (int a, int b) : first (a), second (b) {}

        HalvedValue (const HalvedValue& other)
            : first (other.first)
        {
            if (auto* g = signalNextCopy.exchange (nullptr))
                g->open();

            if (auto* plan = stallNextCopy.exchange (nullptr))
                plan->stallTheReader();

            second = other.second;
        }

        HalvedValue (HalvedValue&&) = default;
        HalvedValue& operator= (const HalvedValue&) = default;
        HalvedValue& operator= (HalvedValue&&) = default;

        int first = 0;
        int second = 0;

        static inline std::atomic<Gate*> signalNextCopy { nullptr };
        static inline std::atomic<StalledCopy*> stallNextCopy { nullptr };
    };
}

TEST (LambdaBroadcaster, LastValueStaysWholeWhileAnotherThreadSends)
{
    // The pooled tick copies the last value out for the listeners and stops halfway, holding the
    // guard of the last value, while another thread sends a new value.
    ManualPooledUpdater pooledUpdater;
    LambdaBroadcaster<HalvedValue> b;
    b.enableLockFreeUpdate (&pooledUpdater);

    struct Checker
    {
        std::vector<int> firsts;
        int torn = 0;

        JUCE_DECLARE_WEAK_REFERENCEABLE (Checker)
    };

    Checker checker;
    b.addListener (checker, [] (Checker& c, HalvedValue v)
    {
        c.firsts.push_back (v.first);

        if (v.first != v.second)
            ++c.torn;
    }, false);

    b.sendMessage (juce::sendNotificationAsync, HalvedValue (1, 1));

    StalledCopy plan;

    std::thread writer ([&]
    {
        EXPECT_TRUE (plan.readerInside.wait());

        // The send's own copy of the new value comes right before it takes the guard.
        HalvedValue::signalNextCopy = &plan.writerAtTheGuard;
        b.sendMessage (juce::sendNotificationAsync, HalvedValue (2, 2));
        plan.sendReturned.open();
    });

    HalvedValue::stallNextCopy = &plan;
    pooledUpdater.timerCallback();   // delivers (1, 1), stalled in the middle of its copy
    writer.join();

    pooledUpdater.timerCallback();   // delivers (2, 2)

    EXPECT_EQ (checker.firsts, std::vector<int> ({ 1, 2 }));
    EXPECT_EQ (checker.torn, 0);
}
