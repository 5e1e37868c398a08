#include "core/runtime/SafeChangeBroadcaster.h"
#include "ThreadTestHelpers.h"

#include <gtest/gtest.h>

#include <vector>

using quor::SafeChangeBroadcaster;
using quor::SafeChangeListener;

namespace
{
    struct Log
    {
        std::vector<int> calls;
    };

    struct NumberedListener : public SafeChangeListener
    {
        NumberedListener (Log& l, int n) : log (l), number (n) {}

        void changeListenerCallback (SafeChangeBroadcaster* b) override
        {
            log.calls.push_back (number);
            lastSender = b;

            if (onCall)
                onCall();
        }

        Log& log;
        int number;
        SafeChangeBroadcaster* lastSender = nullptr;
        std::function<void()> onCall;
    };
}

TEST (SafeChangeBroadcaster, AddsEachListenerOnce)
{
    SafeChangeBroadcaster b;
    Log log;
    NumberedListener l (log, 1);

    b.addChangeListener (&l);
    b.addChangeListener (&l);
    b.sendChangeMessage();

    EXPECT_EQ (log.calls, (std::vector<int> { 1 }));

    // The pooled list holds it once as well.
    quor::PooledUIUpdater updater;
    updater.suspendTimer (true);
    b.attachToUpdater (&updater);
    b.sendPooledChangeMessage();
    updater.timerCallback();

    EXPECT_EQ (log.calls, (std::vector<int> { 1, 1 }));
    EXPECT_EQ (l.lastSender, &b);
}

TEST (SafeChangeBroadcaster, SendsFromAWorkerThreadAsOneLaterDelivery)
{
    SafeChangeBroadcaster b;
    Log log;
    NumberedListener first (log, 1), second (log, 2);
    b.addChangeListener (&first);
    b.addChangeListener (&second);

    quor::test::runOnNewThread ([&]
    {
        b.sendChangeMessage();
        b.sendChangeMessage();
    });

    EXPECT_TRUE (log.calls.empty());
    ASSERT_TRUE (quor::test::pumpMessagesUntil ([&] { return ! log.calls.empty(); }));
    quor::test::pumpMessagesFor (20);

    EXPECT_EQ (log.calls, (std::vector<int> { 1, 2 }));
}

TEST (SafeChangeBroadcaster, ListenersMayChangeTheListWhileCalled)
{
    SafeChangeBroadcaster b;
    Log log;
    NumberedListener a (log, 1), c (log, 3), d (log, 4), added (log, 5);
    auto selfRemoving = std::make_unique<NumberedListener> (log, 2);

    for (auto* l : { &a, selfRemoving.get(), &c, &d })
        b.addChangeListener (l);

    // Listener 2 removes itself and the one before it, listener 3 adds a new one.
    selfRemoving->onCall = [&] { b.removeChangeListener (selfRemoving.get()); b.removeChangeListener (&a); };
    c.onCall = [&] { b.addChangeListener (&added); };

    b.sendChangeMessage();
    EXPECT_EQ (log.calls, (std::vector<int> { 1, 2, 3, 4, 5 }));

    log.calls.clear();
    b.sendChangeMessage();
    EXPECT_EQ (log.calls, (std::vector<int> { 3, 4, 5 }));
}

TEST (SafeChangeBroadcaster, DeadListenersAreSkipped)
{
    SafeChangeBroadcaster b;
    Log log;
    NumberedListener survivor (log, 1);
    auto dying = std::make_unique<NumberedListener> (log, 2);

    b.addChangeListener (dying.get());
    b.addChangeListener (&survivor);
    dying.reset();

    b.sendChangeMessage();
    b.removeChangeListener (nullptr);
    b.sendChangeMessage();

    EXPECT_EQ (log.calls, (std::vector<int> { 1, 1 }));
}
