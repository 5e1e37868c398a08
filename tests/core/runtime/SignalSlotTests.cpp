#include "core/runtime/SignalSlot.h"
#include "ThreadTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using quor::Signal;
using quor::SignalConnection;
using quor::SignalObserver;

namespace
{
    struct Counter : public SignalObserver
    {
        ~Counter() override                 { disconnectAllSignals(); }

        void add (int& value)
        {
            seen.push_back (value);
            value += step;

            if (onCall)
                onCall();
        }

        int step = 1;
        std::vector<int> seen;
        std::function<void()> onCall;
    };
}

TEST (Signal, CallsConnectedMemberFunctionsInOrderWithTheSameArgument)
{
    Signal<int&> signal;
    Counter first, second;
    second.step = 10;

    signal.connect (&first, &Counter::add);
    signal.connect (&second, &Counter::add);
    EXPECT_EQ (signal.getNumSlots(), 2);

    int value = 0;
    signal (value);

    EXPECT_EQ (first.seen, std::vector<int> { 0 });
    EXPECT_EQ (second.seen, std::vector<int> { 1 });
    EXPECT_EQ (value, 11);
}

TEST (Signal, BlockedSignalAndBlockedSlotsAreSkipped)
{
    Signal<int&> signal;
    Counter first, second;
    signal.connect (&first, &Counter::add);
    auto secondConnection = signal.connect (&second, &Counter::add);

    struct Case { bool signalBlocked, secondBlocked; size_t firstCalls, secondCalls; };

    const Case cases[] = {
        { false, false, 1, 1 },
        { true,  false, 0, 0 },
        { false, true,  1, 0 },
        { true,  true,  0, 0 },
    };

    for (const auto& c : cases)
    {
        first.seen.clear();
        second.seen.clear();
        signal.setBlocked (c.signalBlocked);
        secondConnection.setBlocked (c.secondBlocked);

        int value = 0;
        signal (value);

        EXPECT_EQ (first.seen.size(), c.firstCalls);
        EXPECT_EQ (second.seen.size(), c.secondCalls);
        EXPECT_EQ (signal.isBlocked(), c.signalBlocked);
        EXPECT_EQ (secondConnection.isBlocked(), c.secondBlocked);
    }
}

TEST (Signal, DisconnectsOneObserverOrEverySlot)
{
    Signal<int&> signal;
    Counter first, second;
    auto firstConnection = signal.connect (&first, &Counter::add);
    signal.connect (&first, &Counter::add);
    signal.connect (&second, &Counter::add);

    EXPECT_TRUE (signal.isConnected (&first));

    signal.disconnect (&first);
    EXPECT_EQ (signal.getNumSlots(), 1);
    EXPECT_FALSE (firstConnection.isConnected());
    EXPECT_FALSE (signal.isConnected (&first));
    EXPECT_TRUE (signal.isConnected (&second));

    int value = 0;
    signal (value);
    EXPECT_TRUE (first.seen.empty());
    EXPECT_EQ (second.seen.size(), 1u);

    signal.disconnectAll();
    EXPECT_EQ (signal.getNumSlots(), 0);
    signal (value);
    EXPECT_EQ (second.seen.size(), 1u);
}

TEST (Signal, DestroyedObserverIsDisconnectedAutomatically)
{
    Signal<int&> signal;
    Counter survivor;
    auto dying = std::make_unique<Counter>();

    auto connection = signal.connect (dying.get(), &Counter::add);
    signal.connect (&survivor, &Counter::add);

    dying.reset();
    EXPECT_EQ (signal.getNumSlots(), 1);
    EXPECT_FALSE (connection.isConnected());

    int value = 0;
    signal (value);
    EXPECT_EQ (survivor.seen.size(), 1u);
}

TEST (Signal, SignalMayGoAwayBeforeItsObservers)
{
    Counter observer;
    SignalConnection connection;

    {
        Signal<int&> signal;
        connection = signal.connect (&observer, &Counter::add);
    }

    EXPECT_FALSE (connection.isConnected());

    Signal<int&> another;
    another.connect (&observer, &Counter::add);
    int value = 0;
    another (value);
    EXPECT_EQ (observer.seen.size(), 1u);
}

TEST (Signal, ObserverMayBeDestroyedFromWithinItsOwnSlot)
{
    Signal<int&> signal;
    auto dying = std::make_unique<Counter>();
    Counter next;

    signal.connect (dying.get(), &Counter::add);
    signal.connect (&next, &Counter::add);
    dying->onCall = [&dying] { dying.reset(); };

    int value = 0;
    signal (value);

    EXPECT_EQ (dying, nullptr);
    EXPECT_EQ (next.seen, std::vector<int> { 1 });
    EXPECT_EQ (signal.getNumSlots(), 1);
}

TEST (Signal, ObserverDestructionWaitsForItsCallOnAnotherThreadToReturn)
{
    Signal<int&> signal;
    auto observer = std::make_unique<Counter>();
    signal.connect (observer.get(), &Counter::add);

    quor::test::Gate entered, release, destroyed;
    std::atomic<bool> callReturned { false };

    observer->onCall = [&]
    {
        entered.open();
        release.wait();
    };

    std::thread emitter ([&]
    {
        int value = 0;
        signal (value);
        callReturned = true;
    });

    ASSERT_TRUE (entered.wait());

    std::thread destroyer ([&]
    {
        observer.reset();
        destroyed.open();
    });

    // The destruction can't finish while the call is still running on the emitter.
    EXPECT_FALSE (destroyed.wait (50));

    release.open();
    EXPECT_TRUE (destroyed.wait());

    emitter.join();
    destroyer.join();
    EXPECT_TRUE (callReturned);
    EXPECT_EQ (signal.getNumSlots(), 0);
}

TEST (Signal, EmissionsOnSeveralThreadsWhileSlotsComeAndGo)
{
    struct CallCounter : public SignalObserver
    {
        ~CallCounter() override         { disconnectAllSignals(); }
        void count (int&)               { ++calls; }
        std::atomic<int> calls { 0 };
    };

    Signal<int&> signal;
    CallCounter stable;
    signal.connect (&stable, &CallCounter::count);

    constexpr int numEmitters = 2;
    constexpr int numEmissionsPerThread = 2000;
    std::atomic<bool> go { false };
    std::vector<std::thread> emitters;

    for (int t = 0; t < numEmitters; ++t)
    {
        emitters.emplace_back ([&]
        {
            while (! go)
                std::this_thread::yield();

            for (int i = 0; i < numEmissionsPerThread; ++i)
            {
                int value = 0;
                signal (value);
            }
        });
    }

    go = true;

    // Observers connected, disconnected and destroyed while the emitters run.
    for (int i = 0; i < 500; ++i)
    {
        auto transient = std::make_unique<CallCounter>();
        auto c = signal.connect (transient.get(), &CallCounter::count);

        if (i % 2 == 0)
            c.disconnect();
    }

    for (auto& t : emitters)
        t.join();

    EXPECT_EQ (stable.calls.load(), numEmitters * numEmissionsPerThread);
    EXPECT_EQ (signal.getNumSlots(), 1);
}
