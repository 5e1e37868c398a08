#include "core/controller/AudioProcessorDriver.h"
#include "core/controller/CodeHandler.h"
#include "core/controller/DebugLogger.h"
#include "HostController.h"
#include "ThreadTestHelpers.h"
#include "resources/FrontendHandler.h"
#include "resources/TemporaryAppData.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using quor::GlobalSettingManager;

namespace
{
juce::File appDataFile (const juce::String& name)
{
    return quor::FrontendHandler::getAppDataDirectory().getChildFile (name);
}

struct ScaleRecorder : public GlobalSettingManager::ScaleFactorListener
{
    void scaleFactorChanged (float f) override   { factors.push_back (f); }
    std::vector<float> factors;
};

/** Delivers every message posted before it. */
void deliverPostedMessages()
{
    auto done = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([done] { *done = true; });
    EXPECT_TRUE (quor::test::pumpMessagesUntil ([done] { return done->load(); }));
}
} // namespace

TEST (GlobalSettingManager, TeardownWritesTheGeneralSettingsThatANewInstanceReadsBack)
{
    quor::test::TemporaryAppData appData;

    {
        quor::AudioProcessorDriver driver;
        driver.setDiskMode (1);
        driver.setGlobalScaleFactor (1.3, juce::dontSendNotification);
        driver.setVoiceAmountMultiplier (4);
        driver.setMidiChannelData (65538);
        driver.setAllSamplesFound (true);
        driver.setOpenGLEnabled (true);
    }

    EXPECT_FALSE (appDataFile ("DeviceSettings.xml").exists()) << "a plug-in has no device setup to write";

    const auto xml = juce::parseXML (appDataFile ("GeneralSettings.xml"));
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("GLOBAL_SETTINGS"));

    juce::StringArray names, values;

    for (int i = 0; i < xml->getNumAttributes(); ++i)
    {
        names.add (xml->getAttributeName (i));
        values.add (xml->getAttributeValue (i));
    }

    EXPECT_EQ (names, juce::StringArray ({ "DISK_MODE", "SCALE_FACTOR", "VOICE_AMOUNT_MULTIPLIER", "MIDI_CHANNELS", "SAMPLES_FOUND", "OPEN_GL" }));
    EXPECT_EQ (values, juce::StringArray ({ "1", "1.3", "4", "65538", "1", "1" }));

    quor::test::HostController host;
    host.loadGeneralSettings (&host, true);

    EXPECT_EQ (host.getDiskMode(), 1);
    EXPECT_EQ (host.getGlobalScaleFactor(), 1.3);
    EXPECT_EQ (host.getVoiceAmountMultiplier(), 4);
    EXPECT_EQ (host.getMidiChannelData(), 65538);
    EXPECT_TRUE (host.areAllSamplesFound());
    EXPECT_TRUE (host.isOpenGLEnabled());
}

TEST (GlobalSettingManager, TakesTheDeviceFilesScaleFactorInSinglePrecisionUntilTheGeneralSettingsAreRead)
{
    quor::test::TemporaryAppData appData;
    appDataFile ("DeviceSettings.xml").replaceWithText ("<DEVICESETUP SCALE_FACTOR=\"1.3\" OPEN_GL=\"1\"/>");

    GlobalSettingManager manager;
    EXPECT_EQ (manager.getGlobalScaleFactor(), 1.2999999523162842);
    EXPECT_TRUE (manager.isOpenGLEnabled());
}

TEST (GlobalSettingManager, RestoresDefaultsForMissingAttributesAndIgnoresUnusableScaleFactors)
{
    const struct
    {
        const char* fileText;
        double scaleFactor;
    } cases[] = {
        { "<GLOBAL_SETTINGS/>", 1.0 },
        { "<GLOBAL_SETTINGS SCALE_FACTOR=\"nan\"/>", 1.0 },
        { "<GLOBAL_SETTINGS SCALE_FACTOR=\"inf\"/>", 1.0 },
        { "<GLOBAL_SETTINGS SCALE_FACTOR=\"0\"/>", 1.0 },
        { "<GLOBAL_SETTINGS SCALE_FACTOR=\"-2\"/>", 1.0 },
        { "<GLOBAL_SETTINGS SCALE_FACTOR=\"0.75\"/>", 0.75 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fileText);
        quor::test::TemporaryAppData appData;
        appDataFile ("GeneralSettings.xml").replaceWithText (c.fileText);

        quor::test::HostController host;
        host.setDiskMode (1);
        host.setMidiChannelData (0);
        host.loadGeneralSettings (&host, true);

        EXPECT_EQ (host.getGlobalScaleFactor(), c.scaleFactor);
        EXPECT_EQ (host.getDiskMode(), 0);
        EXPECT_EQ (host.getMidiChannelData(), 1);
        EXPECT_EQ (host.getVoiceAmountMultiplier(), 2);
        EXPECT_FALSE (host.isOpenGLEnabled());
        EXPECT_FALSE (host.areAllSamplesFound());
    }
}

TEST (GlobalSettingManager, ReportsAFailedWriteAndKeepsThePreviousFile)
{
    quor::test::TemporaryAppData appData;
    quor::test::HostController host;
    host.loadGeneralSettings (&host, false);
    ASSERT_TRUE (host.getDebugLogger().startLogging().wasOk());

    // Permission bits do not stop root, so the target is made a folder with content: no user
    // can replace that with a file.
    const auto target = appDataFile ("GeneralSettings.xml");
    ASSERT_TRUE (target.createDirectory().wasOk());
    target.getChildFile ("previous").replaceWithText ("kept");

    const auto result = host.saveGeneralSettings();
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains ("GeneralSettings.xml"));
    EXPECT_EQ (target.getChildFile ("previous").loadFileAsString(), "kept");

    host.getDebugLogger().timerCallback();
    EXPECT_TRUE (host.getDebugLogger().getLogFile().loadFileAsString().contains (result.getErrorMessage()));

    host.getConsoleHandler().handleAsyncUpdate();
    EXPECT_TRUE (host.getConsoleHandler().getConsoleData().getAllContent().contains (result.getErrorMessage()));

    host.getDebugLogger().stopLogging();
    target.deleteRecursively();
}

TEST (GlobalSettingManager, TellsEachLiveScaleFactorListenerOncePerChange)
{
    quor::test::TemporaryAppData appData;
    GlobalSettingManager manager;
    ScaleRecorder a, b;
    auto dead = std::make_unique<ScaleRecorder>();

    manager.addScaleFactorListener (&a);
    manager.addScaleFactorListener (&a);
    manager.addScaleFactorListener (&b);
    manager.addScaleFactorListener (dead.get());
    dead.reset();

    manager.setGlobalScaleFactor (1.0, juce::sendNotificationSync);
    EXPECT_TRUE (a.factors.empty()) << "the same value tells nobody";

    manager.setGlobalScaleFactor (1.3, juce::sendNotificationSync);
    EXPECT_EQ (a.factors, std::vector<float> { 1.3f }) << "added twice, told once";
    EXPECT_EQ (b.factors, std::vector<float> { 1.3f });

    manager.removeScaleFactorListener (nullptr);
    manager.removeScaleFactorListener (&b);
    manager.setGlobalScaleFactor (1.5, juce::sendNotificationAsync);
    EXPECT_EQ (a.factors.size(), 1u) << "asynchronous: not before the message loop runs";

    deliverPostedMessages();
    EXPECT_EQ (a.factors, (std::vector<float> { 1.3f, 1.5f }));
    EXPECT_EQ (b.factors.size(), 1u);
}

TEST (GlobalSettingManager, AnAsynchronousNoticeAfterDestructionDoesNothing)
{
    quor::test::TemporaryAppData appData;
    ScaleRecorder listener;

    {
        GlobalSettingManager manager;
        manager.addScaleFactorListener (&listener);
        manager.setGlobalScaleFactor (2.0, juce::sendNotificationAsync);
    }

    deliverPostedMessages();
    EXPECT_TRUE (listener.factors.empty());
}
