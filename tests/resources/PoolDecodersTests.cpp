#include "resources/PoolDecoders.h"
#include "TemporaryAppData.h"

#include <gtest/gtest.h>

namespace PoolHelpers = quor::PoolHelpers;

namespace
{
    juce::MemoryInputStream* streamOf (const juce::MemoryBlock& bytes)
    {
        return new juce::MemoryInputStream (bytes, true);
    }

    juce::MemoryBlock pngOf (int width, int height)
    {
        juce::MemoryBlock bytes;
        juce::MemoryOutputStream out (bytes, false);
        juce::PNGImageFormat().writeImageToStream (juce::Image (juce::Image::RGB, width, height, true), out);
        out.flush();
        return bytes;
    }
} // namespace

TEST (PoolDecoders, SampleMapSummaryFollowsTheMapsProperties)
{
    struct Case
    {
        juce::var saveMode;
        const char* sampleMode;
    };

    for (const auto& c : std::vector<Case> { { 2, "Monolith" }, { 0, "Single files" }, { 1, "Single files" }, { {}, "Single files" } })
    {
        SCOPED_TRACE (c.sampleMode);
        juce::ValueTree map ("samplemap");
        map.setProperty ("ID", "Piano", nullptr).setProperty ("RRGroupAmount", 4, nullptr);

        if (! c.saveMode.isVoid())
            map.setProperty ("SaveMode", c.saveMode, nullptr);

        for (int i = 0; i < 3; ++i)
            map.appendChild (juce::ValueTree ("sample"), nullptr);

        juce::MemoryBlock bytes;
        juce::MemoryOutputStream out (bytes, false);
        map.writeToStream (out);
        out.flush();

        juce::ValueTree decoded;
        juce::var information;
        PoolHelpers::loadSampleMap (streamOf (bytes), decoded, &information);

        EXPECT_TRUE (decoded.isEquivalentTo (map));
        EXPECT_EQ (information["ID"].toString(), "Piano");
        EXPECT_EQ ((int) information["Round Robin Groups"], 4);
        EXPECT_EQ (information["Sample Mode"].toString(), c.sampleMode);
        EXPECT_TRUE (information["Mic Positions"].isVoid());
        EXPECT_EQ ((int) information["Samples"], 3);
    }
}

TEST (PoolDecoders, SampleMapFilesParseAsXmlAndBrokenOnesKeepTheOldTree)
{
    quor::test::TemporaryAppData appData;
    const auto folder = appData.makeFolder ("maps");
    const auto good = folder.getChildFile ("good.xml");
    const auto broken = folder.getChildFile ("broken.xml");

    juce::ValueTree map ("samplemap");
    map.setProperty ("ID", "Strings", nullptr);
    map.createXml()->writeTo (good);
    broken.replaceWithText ("no markup at all");

    juce::ValueTree decoded;
    juce::var information;
    PoolHelpers::loadSampleMap (new juce::FileInputStream (good), decoded, &information);
    EXPECT_EQ (decoded["ID"].toString(), "Strings");

    PoolHelpers::loadSampleMap (new juce::FileInputStream (broken), decoded, &information);
    EXPECT_EQ (decoded["ID"].toString(), "Strings");
    EXPECT_EQ ((int) information["Samples"], 0);
}

TEST (PoolDecoders, ImageInformationGivesTheNonRetinaSizeOnlyForEvenSides)
{
    struct Case
    {
        int width, height;
        const char* size;
        const char* nonRetina;   // null: not set
    };

    const std::vector<Case> cases {
        { 730, 450, "730 px x 450 px", "365 px x 225 px" },
        { 731, 450, "731 px x 450 px", nullptr },
        { 730, 451, "730 px x 451 px", nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.size);
        juce::Image image;
        juce::var information;
        PoolHelpers::loadImage (streamOf (pngOf (c.width, c.height)), image, &information, 1234);

        EXPECT_EQ (image.getWidth(), c.width);
        EXPECT_EQ (information["Size"].toString(), c.size);
        EXPECT_EQ (information.hasProperty ("Non-retina size: "), c.nonRetina != nullptr);

        if (c.nonRetina != nullptr)
            EXPECT_EQ (information["Non-retina size: "].toString(), c.nonRetina);
    }

    EXPECT_TRUE (juce::ImageCache::getFromHashCode (1234).isValid());

    // Bytes that are no image give a null image of size 0 by 0, written into the given object.
    juce::MemoryBlock text ("hello", 5);
    juce::Image image;
    juce::var information (new juce::DynamicObject());
    auto* object = information.getDynamicObject();
    PoolHelpers::loadImage (streamOf (text), image, &information, 99);

    EXPECT_FALSE (image.isValid());
    EXPECT_EQ (information.getDynamicObject(), object);
    EXPECT_EQ (information["Size"].toString(), "0 px x 0 px");
    EXPECT_EQ (information["Non-retina size: "].toString(), "0 px x 0 px");
}

TEST (PoolDecoders, MidiFilesAndTextsFillTheSharedObject)
{
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 0.0);
    track.addEvent (juce::MidiMessage::noteOff (1, 60), 960.0);

    juce::MidiFile file;
    file.setTicksPerQuarterNote (96);
    file.addTrack (track);

    juce::MemoryBlock bytes;
    {
        juce::MemoryOutputStream out (bytes, false);
        file.writeTo (out);
    }

    quor::SharedFileReference<juce::MidiFile> midi;
    auto holder = midi;
    juce::var information;
    PoolHelpers::loadMidiFile (streamOf (bytes), midi, &information);

    EXPECT_EQ (holder.getData().getNumTracks(), 1);
    EXPECT_TRUE (information.hasProperty ("ID"));
    EXPECT_TRUE (information["ID"].toString().isEmpty());
    EXPECT_EQ (PoolHelpers::getDataSize (holder.getData()), 960 * 4 / 96);

    quor::SharedFileReference<juce::String> text;
    juce::var textInformation;
    PoolHelpers::loadText (streamOf (juce::MemoryBlock ("abc", 3)), text, &textInformation);
    EXPECT_EQ (text.getData(), "abc");
    EXPECT_EQ (textInformation.getDynamicObject()->getProperties().size(), 0);
}

TEST (PoolDecoders, MidiSizeEstimateUsesTheTimeFormatOr96)
{
    juce::MidiFile empty;
    EXPECT_EQ (PoolHelpers::getDataSize (empty), 0);

    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 480.0);

    juce::MidiFile smpte;
    smpte.setSmpteTimeFormat (25, 40);
    smpte.addTrack (track);
    EXPECT_EQ (PoolHelpers::getDataSize (smpte), 480 * 4 / 96);

    juce::MidiFile ticks;
    ticks.setTicksPerQuarterNote (960);
    ticks.addTrack (track);
    EXPECT_EQ (PoolHelpers::getDataSize (ticks), 480 * 4 / 960);
}
