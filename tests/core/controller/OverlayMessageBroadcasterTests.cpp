#include "core/controller/OverlayMessageBroadcaster.h"
#include "ThreadTestHelpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
    using Overlay = quor::OverlayMessageBroadcaster;

    struct RecordingListener : public Overlay::Listener
    {
        struct Call
        {
            int state;
            juce::String message;
            bool onMessageThread;
        };

        void overlayMessageSent (int state, const juce::String& message) override
        {
            calls.push_back ({ state, message, juce::MessageManager::existsAndIsCurrentThread() });
        }

        std::vector<Call> calls;
    };
}

TEST (OverlayMessageBroadcaster, DeliversTheLatestStateOnceAsynchronouslyOnTheMessageThread)
{
    Overlay overlay;
    RecordingListener listener;

    overlay.addOverlayListener (&listener);
    overlay.addOverlayListener (&listener);

    quor::test::runOnNewThread ([&]
    {
        overlay.sendOverlayMessage (Overlay::SamplesNotFound, "first");
        overlay.sendOverlayMessage (Overlay::CustomErrorMessage, "second");
    });

    EXPECT_TRUE (listener.calls.empty()) << "delivery waits for the message thread";

    ASSERT_TRUE (quor::test::pumpMessagesUntil ([&] { return ! listener.calls.empty(); }));
    quor::test::pumpMessagesFor (50);

    ASSERT_EQ (listener.calls.size(), 1u) << "one call for two sends, and the listener is listed once";
    EXPECT_EQ (listener.calls[0].state, Overlay::CustomErrorMessage);
    EXPECT_EQ (listener.calls[0].message, "second");
    EXPECT_TRUE (listener.calls[0].onMessageThread);
}

TEST (OverlayMessageBroadcaster, ACriticalMessageSticks)
{
    Overlay overlay;
    RecordingListener listener;
    overlay.addOverlayListener (&listener);

    overlay.sendOverlayMessage (Overlay::CriticalCustomErrorMessage, "broken");
    ASSERT_TRUE (quor::test::pumpMessagesUntil ([&] { return ! listener.calls.empty(); }));

    overlay.sendOverlayMessage (Overlay::SamplesNotFound, "later");
    overlay.sendOverlayMessage (Overlay::CustomInformation, "even later");
    quor::test::pumpMessagesFor (50);

    EXPECT_EQ (overlay.getCurrentOverlayState(), Overlay::CriticalCustomErrorMessage);

    for (const auto& c : listener.calls)
    {
        EXPECT_EQ (c.state, Overlay::CriticalCustomErrorMessage);
        EXPECT_EQ (c.message, "broken");
    }
}

TEST (OverlayMessageBroadcaster, SkipsListenersDestroyedBeforeDelivery)
{
    Overlay overlay;
    RecordingListener survivor;
    auto goner = std::make_unique<RecordingListener>();

    overlay.addOverlayListener (goner.get());
    overlay.addOverlayListener (&survivor);

    overlay.sendOverlayMessage (Overlay::CustomInformation, "hello");
    goner.reset();

    ASSERT_TRUE (quor::test::pumpMessagesUntil ([&] { return ! survivor.calls.empty(); }));
    EXPECT_EQ (survivor.calls[0].message, "hello");

    // Removing a listener stops its deliveries.
    overlay.removeOverlayListener (&survivor);
    overlay.sendOverlayMessage (Overlay::CustomErrorMessage, "unheard");
    quor::test::pumpMessagesFor (50);
    EXPECT_EQ (survivor.calls.size(), 1u);
}

TEST (OverlayMessageBroadcaster, GivesTheStandardTextOfEveryState)
{
    const std::pair<int, const char*> texts[] = {
        { 0,  "The application directory is not found. (The installation seems to be broken. Please reinstall this software.)" },
        { 8,  "" },
        { 9,  "Please click below to install the samples from the downloaded archive or point to the location where you've already installed the samples." },
        { 10, "The sample directory could not be located. \nClick below to choose the sample folder." },
        { 11, "The audio buffer size should be a multiple of 1. Please adjust your audio settings" },
        { 12, "" },
        { 13, "" },
        { 1,  "" },
        { 14, "" },
        { -1, "" },
    };

    for (const auto& [state, text] : texts)
        EXPECT_EQ (Overlay::getOverlayTextMessage (state), juce::String (text)) << "state " << state;
}
