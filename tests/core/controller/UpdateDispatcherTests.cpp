#include "core/controller/KillStateHandler.h"
#include "core/controller/UpdateDispatcher.h"
#include "TestController.h"
#include "ThreadTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace
{
    using quor::UpdateDispatcher;

    struct CountingListener : public UpdateDispatcher::Listener
    {
        using Listener::Listener;
        void handleAsyncUpdate() override   { calls.fetch_add (1); }

        std::atomic<int> calls { 0 };
    };

    /** A dispatcher whose ticks the test drives itself. */
    struct StoppedDispatcher : public UpdateDispatcher
    {
        explicit StoppedDispatcher (quor::MainController* mc = nullptr) : UpdateDispatcher (mc) { stopTimer(); }
    };
}

TEST (UpdateDispatcher, DeliversATriggeredListenerOnceUnlessCancelled)
{
    // T: trigger, C: cancel, K: tick.
    struct Case { const char* steps; int expectedCalls; };

    const Case cases[] = {
        { "TTK",   1 },
        { "TCK",   0 },
        { "TCKTK", 1 },     // a cancelled update leaves the listener free for the next trigger
        { "TCTK",  1 },     // a trigger after a cancellation is not lost
        { "TCTCK", 0 },
        { "CTK",   1 },     // a cancellation without a pending update does nothing
        { "TKTK",  2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.steps);

        StoppedDispatcher dispatcher;
        CountingListener l (&dispatcher);

        for (auto step : juce::String (c.steps))
        {
            if (step == 'T')        l.triggerAsyncUpdate();
            else if (step == 'C')   l.cancelPendingUpdate();
            else                    dispatcher.timerCallback();
        }

        EXPECT_EQ (l.calls.load(), c.expectedCalls);
        EXPECT_FALSE (l.isPending());
    }
}

TEST (UpdateDispatcher, SkipsListenersDestroyedBeforeTheTick)
{
    StoppedDispatcher dispatcher;
    CountingListener first (&dispatcher), third (&dispatcher);
    auto second = std::make_unique<CountingListener> (&dispatcher);

    first.triggerAsyncUpdate();
    second->triggerAsyncUpdate();
    third.triggerAsyncUpdate();
    second.reset();

    dispatcher.timerCallback();

    EXPECT_EQ (first.calls.load(), 1);
    EXPECT_EQ (third.calls.load(), 1);
}

TEST (UpdateDispatcher, TheTimerDeliversWhatPiledUpWhileItWasStopped)
{
    StoppedDispatcher dispatcher;
    CountingListener a (&dispatcher), b (&dispatcher);
    a.triggerAsyncUpdate();
    b.triggerAsyncUpdate();

    quor::test::pumpMessagesFor (60);
    EXPECT_EQ (a.calls.load() + b.calls.load(), 0);

    dispatcher.startTimer (UpdateDispatcher::timerIntervalMs);
    EXPECT_TRUE (quor::test::pumpMessagesUntil ([&] { return a.calls.load() == 1 && b.calls.load() == 1; }));
}

TEST (UpdateDispatcher, DestroyingTheDispatcherCallsNoQueuedListener)
{
    auto dispatcher = std::make_unique<StoppedDispatcher>();
    CountingListener l (dispatcher.get());
    l.triggerAsyncUpdate();

    dispatcher.reset();
    quor::test::pumpMessagesFor (40);

    EXPECT_EQ (l.calls.load(), 0);
    l.triggerAsyncUpdate();     // harmless without a dispatcher
}

TEST (UpdateDispatcher, AudioThreadTriggersStayWithinTheReservedQueueAndCanBeRepeated)
{
    quor::test::TestController mc;
    StoppedDispatcher dispatcher (&mc);

    const int numListeners = (int) UpdateDispatcher::queueCapacity + 500;
    std::vector<std::unique_ptr<CountingListener>> listeners;

    for (int i = 0; i < numListeners; ++i)
        listeners.push_back (std::make_unique<CountingListener> (&dispatcher));

    // On an audio thread a full queue refuses the trigger instead of allocating more room.
    quor::test::runOnNewThread ([&]
    {
        mc.getKillStateHandler().registerAudioThread();

        for (auto& l : listeners)
            l->triggerAsyncUpdate();
    });

    int refused = 0;

    for (auto& l : listeners)
        refused += l->isPending() ? 0 : 1;

    EXPECT_GT (refused, 0);
    EXPECT_LE ((size_t) refused, 500u + UpdateDispatcher::queueCapacity / 32);

    dispatcher.timerCallback();

    // The refused ones are idle, so the message thread (which may allocate) can trigger them.
    for (auto& l : listeners)
        if (l->calls.load() == 0)
            l->triggerAsyncUpdate();

    dispatcher.timerCallback();

    for (auto& l : listeners)
        ASSERT_EQ (l->calls.load(), 1);
}

TEST (UpdateDispatcher, AnAudioThreadTriggeringDuringTicksLosesNoUpdate)
{
    quor::test::TestController mc;
    StoppedDispatcher dispatcher (&mc);

    constexpr int numListeners = 64, numRounds = 2000;
    std::vector<std::unique_ptr<CountingListener>> listeners;

    for (int i = 0; i < numListeners; ++i)
        listeners.push_back (std::make_unique<CountingListener> (&dispatcher));

    std::atomic<bool> done { false };

    std::thread audio ([&]
    {
        mc.getKillStateHandler().registerAudioThread();

        for (int round = 0; round < numRounds; ++round)
            for (int i = 0; i < numListeners; ++i)
            {
                listeners[(size_t) i]->triggerAsyncUpdate();

                if ((i + round) % 7 == 0)
                    listeners[(size_t) i]->cancelPendingUpdate();
            }

        done = true;
    });

    while (! done.load())
        dispatcher.timerCallback();

    audio.join();

    // After the producer's last trigger, one more tick leaves nothing behind.
    for (auto& l : listeners)
        l->triggerAsyncUpdate();

    dispatcher.timerCallback();

    for (auto& l : listeners)
    {
        EXPECT_FALSE (l->isPending());
        EXPECT_GE (l->calls.load(), 1);
        EXPECT_LE (l->calls.load(), numRounds + 1);
    }
}

//==============================================================================
namespace
{
    struct PropertyLog : public quor::AsyncValueTreePropertyListener
    {
        using AsyncValueTreePropertyListener::AsyncValueTreePropertyListener;

        void asyncValueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& id) override
        {
            calls.add (v.getType().toString() + "." + id.toString() + "=" + v[id].toString());

            if (onCall)
                onCall (v, id);
        }

        juce::StringArray calls;
        std::function<void (juce::ValueTree&, const juce::Identifier&)> onCall;
    };
}

TEST (AsyncValueTreePropertyListener, CoalescesByTreeAndPropertyInArrivalOrder)
{
    StoppedDispatcher dispatcher;
    juce::ValueTree state ("State"), child ("Child");
    state.appendChild (child, nullptr);

    PropertyLog log (state, &dispatcher);

    state.setProperty ("x", 1, nullptr);
    state.setProperty ("y", 1, nullptr);
    state.setProperty ("x", 2, nullptr);
    state.setProperty ("x", 3, nullptr);
    child.setProperty ("x", 9, nullptr);

    dispatcher.timerCallback();

    EXPECT_EQ (log.calls, juce::StringArray ({ "State.x=3", "State.y=1", "Child.x=9" }));
}

TEST (AsyncValueTreePropertyListener, DeliversAChangeTheOwnerMakesInTheSameTurn)
{
    StoppedDispatcher dispatcher;
    juce::ValueTree state ("State");
    PropertyLog log (state, &dispatcher);

    log.onCall = [] (juce::ValueTree& v, const juce::Identifier& id)
    {
        if (id == juce::Identifier ("x"))
            v.setProperty ("follow", 1, nullptr);
    };

    state.setProperty ("x", 1, nullptr);
    dispatcher.timerCallback();

    EXPECT_EQ (log.calls, juce::StringArray ({ "State.x=1", "State.follow=1" }));
}
