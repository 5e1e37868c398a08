#include "core/runtime/PooledUIUpdater.h"
#include "ui/complex_data/ComplexDataUIUpdaterBase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using quor::ComplexDataUIUpdaterBase;
using quor::PooledUIUpdater;
using EventType = ComplexDataUIUpdaterBase::EventType;

namespace
{
    struct Event
    {
        EventType type;
        double value;   // NaN for void
    };

    struct Recorder : public ComplexDataUIUpdaterBase::EventListener
    {
        void onComplexDataEvent (EventType type, juce::var value) override
        {
            events.push_back ({ type, value.isVoid() ? std::nan ("") : static_cast<double> (value) });
        }

        std::vector<Event> events;
    };

    void expectEvents (const std::vector<Event>& actual, const std::vector<Event>& expected, const std::string& context)
    {
        ASSERT_EQ (actual.size(), expected.size()) << context;

        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_EQ (actual[i].type, expected[i].type) << context << " event " << i;

            if (std::isnan (expected[i].value))
                EXPECT_TRUE (std::isnan (actual[i].value)) << context << " event " << i;
            else
                EXPECT_NEAR (actual[i].value, expected[i].value, 1.0e-6) << context << " event " << i;
        }
    }

    const auto none = std::nan ("");

    /** One data object's event sender with a listener, ticked by a real interface updater. */
    struct Fixture
    {
        Fixture()
        {
            sender.setGlobalUIUpdater (&updater);
            sender.addEventListener (&recorder);
        }

        void tick()     { updater.timerCallback(); }

        PooledUIUpdater updater;
        ComplexDataUIUpdaterBase sender;
        Recorder recorder;
    };
}

TEST (ComplexDataUIUpdaterBase, CoalescesAsynchronousEventsIntoOneDeliveryPerTick)
{
    struct Post
    {
        EventType type;
        juce::var value;
    };

    const struct
    {
        const char* name;
        std::vector<Post> posts;
        std::vector<Event> delivered;
    } cases[] = {
        { "content then position", { { EventType::ContentChange, 3 }, { EventType::DisplayIndex, 0.7 } },
          { { EventType::ContentChange, 3.0 }, { EventType::DisplayIndex, 0.7 } } },
        { "two positions", { { EventType::DisplayIndex, 0.25 }, { EventType::DisplayIndex, 0.5 } },
          { { EventType::DisplayIndex, 0.5 } } },
        { "two changes", { { EventType::ContentChange, 2 }, { EventType::ContentChange, 5 } },
          { { EventType::ContentChange, 5.0 }, { EventType::DisplayIndex, 1.0 } } },
        { "redirect beats a later change", { { EventType::ContentRedirected, {} }, { EventType::ContentChange, 1 } },
          { { EventType::ContentRedirected, none }, { EventType::DisplayIndex, 1.0 } } },
    };

    for (const auto& c : cases)
    {
        Fixture f;

        for (const auto& p : c.posts)
            f.sender.sendMessage (p.type, p.value, juce::sendNotificationAsync);

        EXPECT_TRUE (f.recorder.events.empty()) << c.name << ": nothing before the tick";

        f.tick();
        f.tick();
        expectEvents (f.recorder.events, c.delivered, c.name);
    }
}

TEST (ComplexDataUIUpdaterBase, HoldsAsynchronousEventsUntilAnUpdaterIsSet)
{
    PooledUIUpdater first, second;
    ComplexDataUIUpdaterBase sender;
    Recorder recorder;
    sender.addEventListener (&recorder);

    sender.sendDisplayIndexMessage (0.4f);
    first.timerCallback();
    EXPECT_TRUE (recorder.events.empty());

    sender.sendMessage (EventType::DisplayIndex, 0.1, juce::sendNotificationSync);
    expectEvents (recorder.events, { { EventType::DisplayIndex, 0.1 } }, "synchronous without updater");

    sender.sendDisplayIndexMessage (0.6f);
    sender.setGlobalUIUpdater (&first);
    sender.setGlobalUIUpdater (&second);
    EXPECT_EQ (sender.getGlobalUIUpdater(), &first) << "the first updater stays";

    second.timerCallback();
    EXPECT_EQ (recorder.events.size(), 1u);

    first.timerCallback();
    expectEvents (recorder.events, { { EventType::DisplayIndex, 0.1 }, { EventType::DisplayIndex, 0.6 } }, "after setting");
}

TEST (ComplexDataUIUpdaterBase, SynchronousSendsNeitherLoseNorSwallowEvents)
{
    {
        Fixture f;
        f.sender.sendMessage (EventType::ContentRedirected, {}, juce::sendNotificationAsync);
        f.sender.sendMessage (EventType::ContentChange, 2, juce::sendNotificationSync, true);
        expectEvents (f.recorder.events, { { EventType::ContentChange, 2.0 }, { EventType::DisplayIndex, 1.0 } }, "now");

        f.recorder.events.clear();
        f.tick();
        expectEvents (f.recorder.events, { { EventType::ContentRedirected, none }, { EventType::DisplayIndex, 1.0 } },
                      "the pending redirect still arrives");
    }

    {
        Fixture f;
        f.sender.sendMessage (EventType::ContentChange, 4, juce::sendNotificationAsync);
        f.sender.sendMessage (EventType::ContentChange, 4, juce::sendNotificationSync);
        EXPECT_TRUE (f.recorder.events.empty()) << "covered by the pending event";

        f.tick();
        f.tick();
        expectEvents (f.recorder.events, { { EventType::ContentChange, 4.0 }, { EventType::DisplayIndex, 1.0 } },
                      "delivered once by the tick");

        f.recorder.events.clear();
        f.sender.sendMessage (EventType::ContentChange, 4, juce::sendNotificationSync);
        expectEvents (f.recorder.events, { { EventType::ContentChange, 4.0 }, { EventType::DisplayIndex, 1.0 } },
                      "a later identical edit is not dropped");
    }
}

TEST (ComplexDataUIUpdaterBase, Serves127ListenersAndRefusesTheNext)
{
    ComplexDataUIUpdaterBase sender;
    std::vector<std::unique_ptr<Recorder>> recorders;

    for (int i = 0; i < ComplexDataUIUpdaterBase::numListenerSlots; ++i)
        recorders.push_back (std::make_unique<Recorder>());

    for (int i = 0; i < 127; ++i)
        ASSERT_TRUE (sender.addEventListener (recorders[(size_t) i].get()));

    EXPECT_TRUE (sender.addEventListener (recorders[0].get())) << "already there";
    EXPECT_EQ (sender.getNumListeners(), 127);
    EXPECT_FALSE (sender.addEventListener (recorders[127].get()));

    sender.sendMessage (EventType::DisplayIndex, 0.5, juce::sendNotificationSync);

    for (int i = 0; i < 127; ++i)
        EXPECT_EQ (recorders[(size_t) i]->events.size(), 1u) << i;

    EXPECT_TRUE (recorders[127]->events.empty());

    sender.removeEventListener (recorders[5].get());
    EXPECT_TRUE (sender.addEventListener (recorders[127].get()));
}

TEST (ComplexDataUIUpdaterBase, SkipsDeadListenersAndReusesTheirSlots)
{
    ComplexDataUIUpdaterBase sender;
    Recorder alive;
    auto dying = std::make_unique<Recorder>();

    sender.addEventListener (&alive);
    sender.addEventListener (dying.get());
    dying.reset();

    sender.sendMessage (EventType::DisplayIndex, 0.5, juce::sendNotificationSync);
    EXPECT_EQ (alive.events.size(), 1u);

    Recorder next;
    sender.addEventListener (&next);
    EXPECT_EQ (sender.getNumListeners(), 2);
}

TEST (ComplexDataUIUpdaterBase, ListenerMayLeaveDuringTheTickThatDeliversToIt)
{
    struct Leaver : public ComplexDataUIUpdaterBase::EventListener
    {
        void onComplexDataEvent (EventType, juce::var) override
        {
            ++calls;
            sender->removeEventListener (this);
        }

        ComplexDataUIUpdaterBase* sender = nullptr;
        int calls = 0;
    };

    PooledUIUpdater updater;
    ComplexDataUIUpdaterBase sender;
    Leaver leaver;
    leaver.sender = &sender;
    sender.setGlobalUIUpdater (&updater);
    sender.addEventListener (&leaver);

    sender.sendMessage (EventType::ContentChange, 1, juce::sendNotificationAsync);
    updater.timerCallback();
    EXPECT_EQ (leaver.calls, 2) << "the change and its position repeat";

    sender.sendMessage (EventType::ContentChange, 2, juce::sendNotificationAsync);
    updater.timerCallback();

    EXPECT_EQ (leaver.calls, 2);
    EXPECT_EQ (sender.getNumListeners(), 0);
}

TEST (ComplexDataUIUpdaterBase, AudioThreadPostsWhileTheInterfaceTicks)
{
    Fixture f;
    std::atomic<bool> done { false };
    constexpr int numPosts = 20000;

    std::thread audio ([&]
    {
        for (int i = 1; i <= numPosts; ++i)
            f.sender.sendDisplayIndexMessage (static_cast<float> (i));

        done = true;
    });

    while (! done.load())
        f.tick();

    audio.join();
    f.tick();

    ASSERT_FALSE (f.recorder.events.empty());

    for (size_t i = 1; i < f.recorder.events.size(); ++i)
        EXPECT_LT (f.recorder.events[i - 1].value, f.recorder.events[i].value) << "positions arrive in order, once";

    EXPECT_EQ (f.recorder.events.back().value, static_cast<double> (numPosts));
}
