#include "core/controller/QuorSettings.h"
#include "HostController.h"
#include "TestController.h"
#include "resources/FrontendHandler.h"
#include "resources/TemporaryAppData.h"

#include <gtest/gtest.h>

namespace settings = quor::QuorSettings;
using settings::Data;

namespace
{
juce::StringArray childTypes (const juce::ValueTree& tree)
{
    juce::StringArray types;

    for (const auto& c : tree)
        types.add (c.getType().toString());

    return types;
}

void writeDeviceFile (const juce::String& xml)
{
    quor::FrontendHandler::getAppDataDirectory().getChildFile ("DeviceSettings.xml").replaceWithText (xml);
}
} // namespace

TEST (QuorSettings, AFreshInstanceHoldsItsThreeGroupsWithDefaults)
{
    quor::test::TemporaryAppData appData;
    quor::test::TestController mc;
    Data data (&mc);

    const auto root = data.getSettingsTree();
    EXPECT_TRUE (root.hasType ("SettingRoot"));
    EXPECT_EQ (childTypes (root), juce::StringArray ({ "OtherSettings", "AudioSettings", "MidiSettings" }));

    const auto other = root.getChildWithName (settings::SettingFileIds::OtherSettings);
    EXPECT_EQ (childTypes (other), juce::StringArray ({ "UseOpenGL", "GlobalSamplePath", "EnableAutosave", "AutosaveInterval",
                                                        "AudioThreadGuardEnabled", "ExternalEditorPath", "AutoShowWorkspace",
                                                        "EnableShaderLineNumbers" }));
    EXPECT_EQ (other.getChildWithName (settings::OtherSettingIds::UseOpenGL)["value"].toString(), "No");
    EXPECT_EQ (root.getChildWithName (settings::SettingFileIds::AudioSettings).getNumChildren(), 0);
    EXPECT_EQ (root.getChildWithName (settings::SettingFileIds::MidiSettings).getNumChildren(), 0);
}

TEST (QuorSettings, ReadsStoredValuesOrDefaultsAndConvertsOnlyYesAndNo)
{
    quor::test::TemporaryAppData appData;
    quor::test::TestController mc;
    Data data (&mc);

    const auto autosave = data.readSetting (settings::OtherSettingIds::EnableAutosave);
    EXPECT_TRUE (autosave.isBool());
    EXPECT_TRUE ((bool) autosave);

    const auto interval = data.readSetting (settings::OtherSettingIds::AutosaveInterval);
    EXPECT_TRUE (interval.isInt());
    EXPECT_EQ ((int) interval, 5);

    const auto fontSize = data.readSetting (settings::ScriptingSettingIds::CodeFontSize);
    EXPECT_TRUE (fontSize.isDouble()) << "a key of a group that is not loaded reads its default";
    EXPECT_EQ ((double) fontSize, 17.0);

    data.getSettingsTree().getChildWithName (settings::SettingFileIds::OtherSettings)
        .getChildWithName (settings::OtherSettingIds::EnableAutosave).setProperty ("value", "yes", nullptr);
    const auto lowerCase = data.readSetting (settings::OtherSettingIds::EnableAutosave);
    EXPECT_TRUE (lowerCase.isString());
    EXPECT_EQ (lowerCase.toString(), "yes");

    EXPECT_TRUE (data.readSetting ("NoSuchKey").isVoid()) << "an unknown key has no default";
    EXPECT_TRUE (data.readSetting (settings::OtherSettingIds::EnableShaderLineNumbers).isVoid());
    EXPECT_EQ (data.readSetting (settings::AudioSettingIds::Device).toString(), "No Device");

    EXPECT_EQ (data.choicesFor (settings::ProjectSettingIds::ExpansionType), juce::StringArray ({ "Disabled", "FilesOnly", "Custom" }));
    EXPECT_EQ (data.choicesFor (settings::OtherSettingIds::UseOpenGL), juce::StringArray ({ "Yes", "No" }));
    EXPECT_TRUE (data.choicesFor (settings::ProjectSettingIds::Name).isEmpty());
    EXPECT_TRUE (data.choicesFor ("NoSuchKey").isEmpty());

    const auto channels = data.choicesFor (settings::MidiSettingIds::MidiChannels);
    ASSERT_EQ (channels.size(), 17);
    EXPECT_EQ (channels[0], "All channels");
    EXPECT_EQ (channels[16], "Channel 16");

    EXPECT_TRUE (Data::isPathSetting (settings::ScriptingSettingIds::GlobalScriptPath));
    EXPECT_TRUE (Data::isMultiToggleSetting (settings::MidiSettingIds::MidiInput));
    EXPECT_FALSE (Data::isPathSetting ("NoSuchKey"));
}

TEST (QuorSettings, NamesTheHighestMidiChannelBitOfTheManager)
{
    quor::test::TemporaryAppData appData;
    quor::test::HostController host;
    Data data (&host);

    const struct { int packed; const char* expected; } cases[] = {
        { 1, "All channels" },
        { 1 + 4, "Channel 2" },
        { 0x10000 | 2, "Channel 16" },
        { 0, "" },
    };

    for (const auto& c : cases)
    {
        host.setMidiChannelData (c.packed);
        EXPECT_EQ (data.readSetting (settings::MidiSettingIds::MidiChannels).toString(), c.expected) << c.packed;
    }
}

TEST (QuorSettings, FillsTheDeviceGroupsFromTheDeviceFile)
{
    const struct
    {
        const char* name;
        const char* fileText;   // null: no file
        int numAudioKeys;
    } cases[] = {
        { "no file", nullptr, 0 },
        { "malformed", "<AudioSettings><Driver", 0 },
        { "the device manager's own document", "<DEVICESETUP deviceType=\"ALSA\"/>", 0 },
        { "a group document", "<AudioSettings><Driver value=\"ALSA\"/></AudioSettings>", 1 },
        { "a root of another type", "<Somewhere><Driver value=\"ALSA\"/></Somewhere>", 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        quor::test::TemporaryAppData appData;

        if (c.fileText != nullptr)
            writeDeviceFile (c.fileText);

        quor::test::TestController mc;
        Data data (&mc);
        const auto root = data.getSettingsTree();

        EXPECT_EQ (childTypes (root), juce::StringArray ({ "OtherSettings", "AudioSettings", "MidiSettings" }))
            << "each group keeps its own type, whatever the file's root";

        const auto audio = root.getChildWithName (settings::SettingFileIds::AudioSettings);
        EXPECT_EQ (audio.getNumChildren(), c.numAudioKeys);
        EXPECT_EQ (root.getChildWithName (settings::SettingFileIds::MidiSettings).getNumChildren(), c.numAudioKeys)
            << "both device groups read the same file";

        if (c.numAudioKeys > 0)
        {
            EXPECT_EQ (data.readSetting (settings::AudioSettingIds::Driver).toString(), "ALSA");
        }
    }
}

TEST (QuorSettings, KeepsTheSampleFolderRedirectOutOfTheProjectFile)
{
    quor::test::TemporaryAppData appData;
    quor::test::TestController mc;
    Data data (&mc);

    juce::ValueTree project (settings::SettingFileIds::ProjectSettings);
    data.fillMissingKeys (project, settings::SettingFileIds::ProjectSettings);
    ASSERT_EQ (project.getNumChildren(), 39);

    const auto xml = Data::groupToXml (project);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("ProjectSettings"));
    EXPECT_EQ (xml->getNumChildElements(), 38);
    EXPECT_EQ (xml->getChildByName ("RedirectSampleFolder"), nullptr);
    EXPECT_EQ (xml->getChildByName ("Version")->getStringAttribute ("value"), "1.0.0");
    EXPECT_TRUE (project.getChildWithName (settings::ProjectSettingIds::RedirectSampleFolder).isValid());

    EXPECT_EQ (Data::settingsFileFor (settings::SettingFileIds::ProjectSettings), juce::File());
    EXPECT_EQ (Data::settingsFileFor (settings::SettingFileIds::MidiSettings).getFileName(), "DeviceSettings.xml");
    EXPECT_EQ (Data::settingsFileFor (settings::SettingFileIds::GeneralSettings).getFileName(), "GeneralSettings.xml");
}
