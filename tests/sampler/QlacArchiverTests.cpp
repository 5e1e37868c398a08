#include "sampler/lossless/QlacArchiver.h"
#include "sampler/TestArchive.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace
{
using qlac::QlacArchiver;
using quor::test::TestArchive;

struct RecordingListener : public QlacArchiver::Listener
{
    void statusMessage (const juce::String& t) override    { statuses.add (t); }
    void detailMessage (const juce::String& t) override    { details.add (t); }
    void criticalError (const juce::String& t) override    { errors.add (t); }

    juce::StringArray statuses, details, errors;
};

/** A short stereo FLAC file in memory, as an archive stores a monolith. */
juce::MemoryBlock flacData (int numSamples)
{
    juce::MemoryBlock bytes;
    juce::AudioBuffer<float> audio (2, numSamples);

    for (int i = 0; i < numSamples; ++i)
        audio.setSample (0, i, 0.5f * std::sin ((float) i * 0.05f)), audio.setSample (1, i, 0.25f);

    {
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::FlacAudioFormat().createWriterFor (new juce::MemoryOutputStream (bytes, false), 48000.0, 2, 16, {}, 0));
        writer->writeFromAudioSampleBuffer (audio, 0, numSamples);
    }

    return bytes;
}

class QlacArchiverTest : public ::testing::Test
{
protected:
    ~QlacArchiverTest() override   { folder.deleteRecursively(); }

    QlacArchiver::ExtractionOptions options (int mode = QlacArchiver::ForceOverwrite, bool skipDecoding = false)
    {
        QlacArchiver::ExtractionOptions o;
        o.overwriteMode = mode;
        o.sourceFile = archive;
        o.targetDirectory = target;
        o.progress = &progress;
        o.partProgress = &partProgress;
        o.totalProgress = &totalProgress;
        o.skipDecoding = skipDecoding;
        return o;
    }

    bool extract (QlacArchiver::ExtractionOptions o, QlacArchiver::StopRequest stop = {})
    {
        QlacArchiver archiver (&listener, std::move (stop));
        return archiver.extractSampleData (o);
    }

    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getChildFile ("QlacArchiverTest-" + juce::Uuid().toString());
    const juce::File archive = folder.getChildFile ("Pack.qr1");
    const juce::File target = folder.getChildFile ("Samples");
    double progress = 0.0, partProgress = 0.0, totalProgress = 0.0;
    RecordingListener listener;

    void SetUp() override   { folder.createDirectory(); }
};

TEST_F (QlacArchiverTest, ReadsTheMetadataBlockOrRejectsAMalformedOne)
{
    struct Case { const char* text; int begin, end; bool valid; };

    const Case cases[] = {
        { R"({"QxiName":"Pack","Version":"1.0.0"})", 0, 1, true },
        { R"({"QxiName":"Pack"})",                   1, 1, false },
        { R"({"QxiName":"Pack"})",                   0, 0, false },
        { R"({"QxiName":)",                          0, 1, false },
    };

    for (const auto& c : cases)
    {
        TestArchive (archive).metadata (c.text, c.begin, c.end).end();
        const auto metadata = QlacArchiver::readMetadata (archive);

        EXPECT_EQ (metadata.isObject(), c.valid) << c.text << " " << c.begin << " " << c.end;

        if (c.valid)
            EXPECT_EQ (metadata["QxiName"].toString(), "Pack");
    }

    archive.replaceWithText ("ab");
    EXPECT_TRUE (QlacArchiver::readMetadata (archive).isVoid());
    EXPECT_TRUE (QlacArchiver::readMetadata (folder.getChildFile ("missing.qr1")).isVoid());
}

TEST_F (QlacArchiverTest, WritesTheHeaderAndAdditionalFilesWithExactlyTheirBytes)
{
    const auto header = juce::String::fromUTF8 ("info \xc3\xa4");

    // Longer files of the same names are replaced, not written over.
    target.getChildFile ("header.dat").create();
    target.getChildFile ("header.dat").replaceWithText ("a much longer old header text");
    target.getChildFile ("docs/readme.txt").create();
    target.getChildFile ("docs/readme.txt").replaceWithText ("an old and longer readme");

    TestArchive (archive).metadata (R"({"QxiName":"Pack"})")
                         .header (header)
                         .additionalFile ("docs/readme.txt", "read me")
                         .additionalFile ("licence.txt", "")
                         .end();

    ASSERT_TRUE (extract (options()));
    EXPECT_EQ (target.getChildFile ("header.dat").loadFileAsString(), header);
    EXPECT_EQ (target.getChildFile ("docs/readme.txt").loadFileAsString(), "read me");
    EXPECT_TRUE (target.getChildFile ("licence.txt").existsAsFile());
    EXPECT_TRUE (listener.errors.isEmpty());
    EXPECT_TRUE (listener.details.contains (R"({"QxiName":"Pack"})"));
    EXPECT_EQ (listener.details[0], "    R BeginMetadata");

    // Metadata alone is a complete archive.
    target.deleteRecursively();
    TestArchive (archive).metadata ("{}").end();
    EXPECT_TRUE (extract (options()));
    EXPECT_FALSE (target.getChildFile ("header.dat").exists());
}

TEST_F (QlacArchiverTest, FailsOnBrokenSectionsAndNamesThatLeaveTheTargetFolder)
{
    struct Case
    {
        const char* name;
        std::function<void (TestArchive&)> write;
        const char* error;
    };

    const std::vector<Case> cases {
        { "bad begin flag",        [] (TestArchive& a) { a.metadata ("{}", 7); },                                     "Read error" },
        { "unclosed header",       [] (TestArchive& a) { a.metadata ("{}").flag (13).length (2).string ("x").flag (3); }, "Read error" },
        { "header beyond the end", [] (TestArchive& a) { a.metadata ("{}").flag (13).length (1000).string ("x"); },   "Read error" },
        { "parent folder",         [] (TestArchive& a) { a.metadata ("{}").additionalFile ("../escape.txt", "x"); },  "Invalid file name in the archive: ../escape.txt" },
        { "absolute path",         [] (TestArchive& a) { a.metadata ("{}").additionalFile ("/tmp/escape.txt", "x"); }, "Invalid file name in the archive: /tmp/escape.txt" },
        { "monolith outside",      [] (TestArchive& a) { a.metadata ("{}").monolith ("../m.ch1", "", flacData (100)); }, "Invalid file name in the archive: ../m.ch1" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        listener.errors.clear();

        TestArchive a (archive);
        c.write (a);
        a.end();

        EXPECT_FALSE (extract (options()));
        EXPECT_EQ (listener.errors, juce::StringArray (c.error));
        EXPECT_FALSE (folder.getChildFile ("escape.txt").exists());
        EXPECT_FALSE (folder.getChildFile ("m.ch1").exists());
    }

    EXPECT_FALSE (juce::File ("/tmp/escape.txt").exists());
}

TEST_F (QlacArchiverTest, ReadsMonolithsAcrossPartsAndFailsWhereTheyCannotBeWritten)
{
    const auto data = flacData (3000);
    const auto half = data.getSize() / 2;
    const juce::MemoryBlock first (data.getData(), half);
    const juce::MemoryBlock second (static_cast<const char*> (data.getData()) + half, data.getSize() - half);

    // The monolith continues in part 2.
    TestArchive (archive).metadata ("{}")
                         .flag (2).string ("Pack.ch1").flag (3).flag (4).string ("2026-01-01T00:00:00Z").flag (5)
                         .flag (6).length ((juce::int64) first.getSize()).flag (7).flag (8).bytes (first).flag (10)
                         .end();

    {
        juce::FileOutputStream part (folder.getChildFile ("Pack.qr2"));
        part.writeInt (6);
        part.writeInt64 ((juce::int64) second.getSize());
        part.writeInt (7);
        part.writeInt (11);
        part.write (second.getData(), second.getSize());
        part.writeInt (9);
        part.writeInt (12);
    }

    // Inspected only: the entry is decoded through its temporary FLAC file and nothing is written.
    ASSERT_TRUE (extract (options (QlacArchiver::ForceOverwrite, true)));
    EXPECT_TRUE (listener.details.contains ("New Part Pack.qr2"));
    EXPECT_TRUE (listener.details.contains ("    Samplerate: 48000.0"));
    EXPECT_TRUE (listener.details.contains ("    Channels: 2"));
    EXPECT_TRUE (listener.details.contains ("    Length: 3000"));
    EXPECT_FALSE (target.getChildFile ("Pack.ch1").exists());
    EXPECT_FALSE (target.getChildFile ("TmpFlac.flac").exists());
    EXPECT_DOUBLE_EQ (totalProgress, partProgress / 2.0) << "two files match the archive's name";

    // Written: this build has no lossless writer, and says so instead of reporting success.
    EXPECT_FALSE (extract (options()));
    EXPECT_EQ (listener.errors, juce::StringArray ("File write error for Pack.ch1"));
    EXPECT_FALSE (target.getChildFile ("Pack.ch1").exists());
    EXPECT_FALSE (target.getChildFile ("TmpFlac.flac").exists());

    // A file that is kept is skipped, also across the part boundary, and the extraction succeeds.
    target.getChildFile ("Pack.ch1").replaceWithText ("existing");
    listener.errors.clear();
    EXPECT_TRUE (extract (options (QlacArchiver::LeaveExistingFiles)));
    EXPECT_TRUE (listener.details.contains ("  Skipping File "));
    EXPECT_EQ (target.getChildFile ("Pack.ch1").loadFileAsString(), "existing");

    // A stop request ends the extraction without a message.
    EXPECT_FALSE (extract (options (QlacArchiver::LeaveExistingFiles), [] { return true; }));
    EXPECT_TRUE (listener.errors.isEmpty());
}

} // namespace
