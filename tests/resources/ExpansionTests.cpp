#include "core/controller/DebugLogger.h"
#include "resources/Expansion.h"
#include "resources/PoolCollection.h"
#include "resources/SharedPoolBase.h"
#include "TemporaryAppData.h"
#include "TestController.h"

#include <gtest/gtest.h>

namespace quor
{
namespace
{

class ExpansionTest : public ::testing::Test
{
protected:
    juce::File makeExpansionFolder (const juce::String& name, const juce::String& infoText = {})
    {
        const auto folder = appData.makeFolder (name);

        if (infoText.isNotEmpty())
            folder.getChildFile ("expansion_info.xml").replaceWithText (infoText);

        return folder;
    }

    static std::unique_ptr<juce::XmlElement> readInfo (const juce::File& folder)
    {
        return juce::parseXML (folder.getChildFile ("expansion_info.xml"));
    }

    test::TemporaryAppData appData;
    test::TestController mc;
};

TEST_F (ExpansionTest, WritesDefaultMetadataNamedAfterTheFolderWithoutItsExtension)
{
    const auto folder = makeExpansionFolder ("Drums.pack");

    {
        Expansion e (&mc, folder);
        EXPECT_EQ (e.getData(), nullptr);
        EXPECT_EQ (e.getWildcard(), "{EXP::}");
        ASSERT_TRUE (e.initialise().wasOk());

        EXPECT_EQ (e.getData()->name.get(), "Drums");
        EXPECT_EQ (e.getWildcard(), "{EXP::Drums}");
        EXPECT_EQ (e.getData()->tree.getType().toString(), "ExpansionInfo");

        // Every sub-folder of a folder expansion exists and is in the table.
        for (auto type : e.getSubDirectoryIds())
        {
            EXPECT_TRUE (folder.getChildFile (FileHandlerBase::getIdentifier (type)).isDirectory()) << type;
            EXPECT_EQ (e.getSubDirectory (type), folder.getChildFile (FileHandlerBase::getIdentifier (type))) << type;
        }
    }

    const auto xml = readInfo (folder);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "ExpansionInfo");
    EXPECT_EQ (xml->getStringAttribute ("Name"), "Drums");
    EXPECT_EQ (xml->getStringAttribute ("ProjectName"), "Tavoranth");
    EXPECT_EQ (xml->getStringAttribute ("Version"), "1.0.0");
    EXPECT_EQ (xml->getStringAttribute ("ProjectVersion"), "1.0.0");
    EXPECT_TRUE (xml->hasAttribute ("Tags"));
    EXPECT_TRUE (folder.getChildFile ("expansion_info.xml").loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"));
}

TEST_F (ExpansionTest, KeepsExistingAttributesAndAddsOnlyTheMissingOnes)
{
    const auto folder = makeExpansionFolder ("Folder",
                                             R"(<ExpansionInfo Name="Keys" Tags="" Custom="x"><Child a="1"/></ExpansionInfo>)");

    Expansion e (&mc, folder);
    e.initialise();

    const auto xml = readInfo (folder);
    ASSERT_NE (xml, nullptr);

    struct Case { const char* attribute; const char* value; };
    const Case cases[] = { { "Name", "Keys" }, { "Tags", "" }, { "Custom", "x" }, { "Version", "1.0.0" },
                           { "ProjectName", "Tavoranth" }, { "ProjectVersion", "1.0.0" } };

    for (const auto& c : cases)
    {
        EXPECT_TRUE (xml->hasAttribute (c.attribute)) << c.attribute;
        EXPECT_EQ (xml->getStringAttribute (c.attribute), c.value) << c.attribute;
    }

    ASSERT_NE (xml->getChildByName ("Child"), nullptr);
    EXPECT_EQ (xml->getChildByName ("Child")->getStringAttribute ("a"), "1");

    // The cached values follow later changes of the tree.
    e.getData()->tree.setProperty ("Name", "Renamed", nullptr);
    EXPECT_EQ (e.getData()->name.get(), "Renamed");
    EXPECT_EQ (e.getWildcard(), "{EXP::Renamed}");
}

TEST_F (ExpansionTest, WritesNoInfoFileWhenAMarkerFileStandsForIt)
{
    for (auto* marker : { "info.qxi", "info.qxp" })
    {
        const auto folder = makeExpansionFolder (juce::String ("Marked_") + marker);
        folder.getChildFile (marker).replaceWithText ("opaque");

        {
            Expansion e (&mc, folder);
            e.initialise();
            EXPECT_EQ (e.getData()->name.get(), "Marked_info") << marker;
        }

        EXPECT_FALSE (folder.getChildFile ("expansion_info.xml").exists()) << marker;
        EXPECT_EQ (folder.getChildFile (marker).loadFileAsString(), "opaque") << marker;
    }
}

TEST_F (ExpansionTest, LeavesAMalformedInfoFileUntouchedAndLogsIt)
{
    auto& logger = mc.getDebugLogger();
    ASSERT_TRUE (logger.startLogging().wasOk());

    const char* malformedTexts[] = { "<ExpansionInfo Name=\"Mine\"><Child></ExpansionInfo>",
                                     "not xml at all",
                                     "<ExpansionInfo Name=\"Mine\" Version=\"1" };
    int index = 0;

    for (auto* text : malformedTexts)
    {
        const auto folder = makeExpansionFolder ("Broken" + juce::String (index++) + ".pack", text);
        const auto infoFile = folder.getChildFile ("expansion_info.xml");

        {
            Expansion e (&mc, folder);
            ASSERT_TRUE (e.initialise().wasOk());
            EXPECT_EQ (e.getData()->name.get(), folder.getFileNameWithoutExtension()) << text;   // defaults in memory only
            e.initialise();
        }

        EXPECT_EQ (infoFile.loadFileAsString(), text);

        logger.timerCallback();
        EXPECT_TRUE (logger.getLogFile().loadFileAsString().contains ("expansion info file " + infoFile.getFullPathName() + " can't be read")) << text;
    }

    logger.stopLogging();
}

TEST_F (ExpansionTest, DoesNotWriteBackAnInfoFileDeletedWhileItLived)
{
    const auto folder = makeExpansionFolder ("Gone");

    {
        Expansion e (&mc, folder);
        e.initialise();
        ASSERT_TRUE (folder.getChildFile ("expansion_info.xml").deleteFile());
    }

    EXPECT_FALSE (folder.getChildFile ("expansion_info.xml").exists());

    // An expansion that never read its metadata leaves an existing file alone.
    const juce::String userText = R"(<ExpansionInfo Name="Kept"/>)";
    const auto other = makeExpansionFolder ("Untouched", userText);
    { Expansion e (&mc, other); }
    EXPECT_EQ (other.getChildFile ("expansion_info.xml").loadFileAsString(), userText);
}

TEST_F (ExpansionTest, LoadsSampleMapsAndMidiFilesIntoItsOwnPools)
{
    const auto folder = makeExpansionFolder ("Loaded");
    folder.getChildFile ("SampleMaps/Map.xml").create();
    folder.getChildFile ("SampleMaps/Map.xml").replaceWithText (R"(<samplemap ID="Map"/>)");

    juce::MidiFile midi;
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 0.0);
    track.addEvent (juce::MidiMessage::noteOff (1, 60), 96.0);
    midi.addTrack (track);
    midi.setTicksPerQuarterNote (96);
    const auto midiFile = folder.getChildFile ("MidiFiles/Riff.mid");
    midiFile.create();
    {
        juce::FileOutputStream out (midiFile);
        out.setPosition (0);
        out.truncate();
        midi.writeTo (out);
    }

    Expansion e (&mc, folder);
    e.initialise();

    auto* pools = e.getPoolCollection();
    ASSERT_NE (pools, nullptr);
    EXPECT_EQ (pools->getSampleMapPool()->getNumLoadedFiles(), 1);
    EXPECT_EQ (pools->getMidiFilePool()->getNumLoadedFiles(), 1);
    EXPECT_EQ (pools->getImagePool()->getNumLoadedFiles(), 0);   // images load on first reference

    // A second initialisation reloads instead of adding.
    e.initialise();
    EXPECT_EQ (pools->getSampleMapPool()->getNumLoadedFiles(), 1);
}

TEST_F (ExpansionTest, FormatManagerHasTheBasicFormatsThenTheLosslessOne)
{
    Expansion e (&mc, makeExpansionFolder ("Formats"));
    auto& formats = e.getFormatManager();

    ASSERT_GT (formats.getNumKnownFormats(), 1);
    EXPECT_NE (formats.findFormatForFileExtension ("wav"), nullptr);
    EXPECT_EQ (formats.getKnownFormat (formats.getNumKnownFormats() - 1)->getFileExtensions().contains (".qlac"), true);
    EXPECT_NE (formats.getDefaultFormat(), formats.getKnownFormat (formats.getNumKnownFormats() - 1));
    EXPECT_EQ (Expansion::getExpansionTypeName (Expansion::FileBased), "FileBased");
    EXPECT_EQ (Expansion::getExpansionTypeName (7), "");
}

} // namespace
} // namespace quor
