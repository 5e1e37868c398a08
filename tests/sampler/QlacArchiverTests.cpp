#include "sampler/lossless/QlacArchiver.h"
#include "sampler/TestArchive.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
using qlac::QlacArchiver;

struct RecordingListener : public QlacArchiver::Listener
{
    void archiveStatus (const juce::String& t) override   { statuses.add (t); }
    void archiveDetail (const juce::String& t) override   { details.add (t); }
    void archiveError (const juce::String& t) override    { errors.add (t); }

    juce::StringArray statuses, details, errors;
};

class QlacArchiverTest : public ::testing::Test
{
protected:
    ~QlacArchiverTest() override   { folder.deleteRecursively(); }

    QlacArchiver::ExtractionData request()
    {
        QlacArchiver::ExtractionData d;
        d.option = 2;
        d.sourceFile = archive;
        d.targetDirectory = target;
        d.progress = &p1;
        d.partProgress = &p2;
        d.totalProgress = &p3;
        return d;
    }

    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getChildFile ("QlacArchiverTest-" + juce::Uuid().toString());
    const juce::File archive = folder.getChildFile ("Pack.qr1");
    const juce::File target = folder.getChildFile ("Samples");
    double p1 = 0.0, p2 = 0.0, p3 = 0.0;
    RecordingListener listener;

    void SetUp() override   { folder.createDirectory(); }
};

TEST_F (QlacArchiverTest, ReadsTheMetadataBlockOrRejectsAMalformedOne)
{
    struct Case { const char* text; juce::int32 begin, end; bool valid; };

    const Case cases[] = {
        { R"({"QxiName":"Pack","Version":"1.0.0"})", 0, 1, true },
        { R"({"QxiName":"Pack"})",                   1, 1, false },
        { R"({"QxiName":"Pack"})",                   0, 0, false },
        { R"({"QxiName":)",                          0, 1, false },
    };

    for (const auto& c : cases)
    {
        quor::test::writeTestArchive (archive, c.text, c.begin, c.end);
        const auto metadata = QlacArchiver::readMetadata (archive);

        EXPECT_EQ (metadata.isObject(), c.valid) << c.text << " " << c.begin << " " << c.end;

        if (c.valid)
        {
            EXPECT_EQ (metadata["QxiName"].toString(), "Pack");
        }
    }

    // No terminating zero, and a file too short for a flag.
    juce::MemoryOutputStream unterminated;
    unterminated.writeInt (0);
    unterminated.writeText ("{}", false, false, nullptr);
    juce::MemoryInputStream in (unterminated.getMemoryBlock(), true);
    juce::String text;
    juce::var value;
    EXPECT_TRUE (QlacArchiver::readMetadataBlock (in, text, value).failed());

    archive.replaceWithText ("ab");
    EXPECT_TRUE (QlacArchiver::readMetadata (archive).isVoid());
    EXPECT_TRUE (QlacArchiver::readMetadata (folder.getChildFile ("missing.qr1")).isVoid());
}

TEST_F (QlacArchiverTest, WritesTheHeaderIntoTheTargetFolderAndReportsProgress)
{
    const auto header = juce::String::fromUTF8 ("{\"QxiName\":\"Pack\",\n \"Text\":\"\xc3\xa4\"}");
    quor::test::writeTestArchive (archive, header);

    QlacArchiver archiver (&listener, {});
    const auto r = archiver.extractSampleData (request());

    ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
    EXPECT_EQ (target.getChildFile ("header.dat").loadFileAsString(), header);
    EXPECT_EQ (listener.statuses.size(), 1);
    EXPECT_TRUE (listener.errors.isEmpty());
    EXPECT_EQ (p1, 1.0);
    EXPECT_EQ (p2, 1.0);
    EXPECT_EQ (p3, 1.0);
}

TEST_F (QlacArchiverTest, FailsWithAnErrorWhenTheBlockIsMalformedOrTheThreadShouldExit)
{
    struct Case { const char* name; juce::int32 begin; bool exitRequested; };

    const Case cases[] = {
        { "bad begin flag", 7, false },
        { "exit requested", 0, true },
    };

    for (const auto& c : cases)
    {
        listener.errors.clear();
        target.deleteRecursively();
        quor::test::writeTestArchive (archive, R"({"QxiName":"Pack"})", c.begin);

        QlacArchiver archiver (&listener, [&] { return c.exitRequested; });
        const auto r = archiver.extractSampleData (request());

        EXPECT_TRUE (r.failed()) << c.name;
        ASSERT_EQ (listener.errors.size(), 1) << c.name;
        EXPECT_EQ (listener.errors[0], r.getErrorMessage()) << c.name;
        EXPECT_FALSE (target.getChildFile ("header.dat").exists()) << c.name;
    }
}

} // namespace
