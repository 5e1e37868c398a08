#include "resources/PoolDecoders.h"
#include "TemporaryAppData.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{
constexpr int numTestSamples = 4000;

/** The value of every written sample: a ramp per channel, so a decoded file shows that all
    channels and samples arrived in place.
*/
float rampValue (int channel, int sample)
{
    return (channel == 0 ? 1.0f : -1.0f) * static_cast<float> (sample % 100) / 128.0f;
}

juce::AudioBuffer<float> makeRamp (int numChannels, int numSamples)
{
    juce::AudioBuffer<float> b (numChannels, numSamples);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            b.setSample (c, i, rampValue (c, i));

    return b;
}

/** Writes a two-channel ramp file with the format's writer and the metadata; false when the
    format could not make a writer.
*/
bool writeAudioFile (juce::AudioFormat& format, const juce::File& file, double sampleRate,
                     const juce::StringPairArray& metadata = {}, int bitsPerSample = 16, int quality = 0)
{
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> out (file.createOutputStream());

    if (out == nullptr)
        return false;

    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (out.get(), sampleRate, 2, bitsPerSample, metadata, quality));

    if (writer == nullptr)
        return false;

    out.release();
    const auto ramp = makeRamp (2, numTestSamples);
    return writer->writeFromAudioSampleBuffer (ramp, 0, ramp.getNumSamples());
}

juce::StringPairArray metadataOf (std::initializer_list<std::pair<const char*, const char*>> values)
{
    juce::StringPairArray m;

    for (const auto& [key, value] : values)
        m.set (key, value);

    return m;
}

/** A memory stream that records its deletion. */
struct WatchedStream : public juce::MemoryInputStream
{
    WatchedStream (const juce::MemoryBlock& bytes, bool& deletedFlag)
        : juce::MemoryInputStream (bytes, true), deleted (deletedFlag)
    {
    }

    ~WatchedStream() override    { deleted = true; }

    bool& deleted;
};

struct AudioFileMetadata : public ::testing::Test
{
    AudioFileMetadata()    { formats.registerBasicFormats(); }

    /** Decodes the file; the information starts void. */
    juce::var load (const juce::File& file, juce::AudioBuffer<float>& data)
    {
        juce::var info;
        quor::PoolHelpers::loadAudioFile (formats, file.createInputStream().release(), data, &info);
        return info;
    }

    quor::test::TemporaryAppData temp;
    juce::File folder = temp.makeFolder ("audio");
    juce::AudioFormatManager formats;
};

struct ExpectedLoop
{
    int enabled;    // 1 or 0; -1 leaves it unchecked
    int start, end;
};

void expectLoop (const juce::var& info, const ExpectedLoop& e)
{
    if (e.enabled >= 0)
    {
        EXPECT_EQ (static_cast<bool> (info["LoopEnabled"]), e.enabled == 1);
    }

    EXPECT_EQ (static_cast<int> (info["LoopStart"]), e.start);
    EXPECT_EQ (static_cast<int> (info["LoopEnd"]), e.end);
}

//==============================================================================
TEST_F (AudioFileMetadata, ReadsTheSamplerLoopOfWavFiles)
{
    struct Case { const char* name; juce::StringPairArray metadata; ExpectedLoop loop; };

    const Case cases[] = {
        { "loop 1000..1999", metadataOf ({ { "NumSampleLoops", "1" }, { "Loop0Start", "1000" }, { "Loop0End", "1999" } }), { 1, 1000, 1999 } },
        { "no metadata", {}, { 0, 0, 0 } },
        { "sampler chunk without loops", metadataOf ({ { "MidiUnityNote", "64" } }), { 0, 0, 0 } },
        { "loop 0..0", metadataOf ({ { "NumSampleLoops", "1" }, { "Loop0Start", "0" }, { "Loop0End", "0" } }), { 0, 0, 0 } },
        { "loop ending at 0", metadataOf ({ { "NumSampleLoops", "1" }, { "Loop0Start", "500" }, { "Loop0End", "0" } }), { 0, 500, 0 } },
        { "end beyond the file", metadataOf ({ { "NumSampleLoops", "1" }, { "Loop0Start", "1000" }, { "Loop0End", "100000" } }), { 1, 1000, numTestSamples } },
        { "start beyond the file", metadataOf ({ { "NumSampleLoops", "1" }, { "Loop0Start", "4294967295" }, { "Loop0End", "4294967295" } }), { 0, numTestSamples, numTestSamples } },
    };

    juce::WavAudioFormat wav;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder.getChildFile ("loop.wav");
        ASSERT_TRUE (writeAudioFile (wav, file, 44100.0, c.metadata));

        juce::AudioBuffer<float> data;
        const auto info = load (file, data);

        ASSERT_TRUE (info.isObject());
        EXPECT_EQ (static_cast<double> (info["SampleRate"]), 44100.0);
        expectLoop (info, c.loop);
        ASSERT_EQ (data.getNumChannels(), 2);
        ASSERT_EQ (data.getNumSamples(), numTestSamples);
    }
}

TEST_F (AudioFileMetadata, ReadsTheSustainLoopOfAiffFilesByItsPlayMode)
{
    // The instrument chunk's sustain loop names its start and end markers by identifier; its
    // play mode is 0 for no looping, 1 for forward and 2 for forward/backward looping.
    auto aiffMetadata = [] (const char* playMode, const char* startId, const char* endId, bool withMarkers)
    {
        auto m = metadataOf ({ { "MidiUnityNote", "60" }, { "Loop0Type", playMode },
                               { "Loop0StartIdentifier", startId }, { "Loop0EndIdentifier", endId } });

        if (withMarkers)
        {
            m.set ("NumCuePoints", "2");
            m.set ("Cue0Identifier", "1");
            m.set ("Cue0Offset", "500");
            m.set ("Cue1Identifier", "2");
            m.set ("Cue1Offset", "900");
        }

        return m;
    };

    struct Case { const char* name; juce::StringPairArray metadata; ExpectedLoop loop; };

    const Case cases[] = {
        { "no looping", aiffMetadata ("0", "1", "2", true), { 0, 500, 900 } },
        { "forward", aiffMetadata ("1", "1", "2", true), { 1, 500, 900 } },
        { "forward/backward", aiffMetadata ("2", "1", "2", true), { 1, 500, 900 } },
        { "no markers", aiffMetadata ("1", "1", "2", false), { 0, 0, 0 } },
        { "no markers, no looping", aiffMetadata ("0", "1", "2", false), { 0, 0, 0 } },
        { "equal identifiers", aiffMetadata ("1", "1", "1", true), { -1, 500, 0 } },
        { "no instrument chunk", metadataOf ({ { "NumCuePoints", "1" }, { "Cue0Identifier", "1" }, { "Cue0Offset", "500" } }), { 0, 0, 0 } },
    };

    juce::AiffAudioFormat aiff;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder.getChildFile ("loop.aiff");
        ASSERT_TRUE (writeAudioFile (aiff, file, 44100.0, c.metadata));

        juce::AudioBuffer<float> data;
        const auto info = load (file, data);

        ASSERT_TRUE (info.isObject());
        EXPECT_EQ (static_cast<double> (info["SampleRate"]), 44100.0);
        expectLoop (info, c.loop);
        EXPECT_EQ (data.getNumSamples(), numTestSamples);
    }
}

TEST_F (AudioFileMetadata, DecodesEveryFormatWithItsOwnSampleRateAndNoLoop)
{
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;

    struct Case { juce::AudioFormat* format; const char* fileName; double sampleRate; int bits; int quality; float tolerance; };

    const Case cases[] = {
        { &wav, "a.wav", 48000.0, 16, 0, 1.0e-4f },
        { &aiff, "a.aiff", 96000.0, 24, 0, 1.0e-6f },
        { &flac, "a.flac", 48000.0, 24, 5, 1.0e-6f },
        { &ogg, "a.ogg", 32000.0, 16, 8, 0.1f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fileName);
        const auto file = folder.getChildFile (c.fileName);
        ASSERT_TRUE (writeAudioFile (*c.format, file, c.sampleRate, {}, c.bits, c.quality));

        juce::AudioBuffer<float> data;
        const auto info = load (file, data);

        ASSERT_TRUE (info.isObject());
        EXPECT_EQ (static_cast<double> (info["SampleRate"]), c.sampleRate);
        expectLoop (info, { 0, 0, 0 });
        ASSERT_EQ (data.getNumChannels(), 2);
        ASSERT_EQ (data.getNumSamples(), numTestSamples);

        for (int i : { 0, 1, 57, 1234, numTestSamples - 1 })
            for (int ch : { 0, 1 })
                EXPECT_NEAR (data.getSample (ch, i), rampValue (ch, i), c.tolerance) << "channel " << ch << " sample " << i;
    }
}

TEST_F (AudioFileMetadata, WritesIntoTheObjectTheInformationAlreadyHolds)
{
    const auto file = folder.getChildFile ("a.wav");
    juce::WavAudioFormat wav;
    ASSERT_TRUE (writeAudioFile (wav, file, 22050.0, metadataOf ({ { "NumSampleLoops", "1" }, { "Loop0Start", "10" }, { "Loop0End", "20" } })));

    juce::DynamicObject::Ptr existing (new juce::DynamicObject());
    existing->setProperty ("LoopEnabled", true);
    existing->setProperty ("Other", 7);
    juce::var info (existing.get());

    juce::AudioBuffer<float> data;
    quor::PoolHelpers::loadAudioFile (formats, file.createInputStream().release(), data, &info);

    EXPECT_EQ (info.getDynamicObject(), existing.get());
    EXPECT_EQ (static_cast<int> (existing->getProperty ("Other")), 7);
    EXPECT_EQ (static_cast<double> (existing->getProperty ("SampleRate")), 22050.0);
    expectLoop (info, { 1, 10, 20 });
}

TEST_F (AudioFileMetadata, ConsumesTheStreamAndLeavesEverythingAloneWhenNoFormatReadsIt)
{
    const auto file = folder.getChildFile ("a.wav");
    juce::WavAudioFormat wav;
    ASSERT_TRUE (writeAudioFile (wav, file, 44100.0));

    juce::MemoryBlock goodBytes;
    ASSERT_TRUE (file.loadFileAsData (goodBytes));

    juce::MemoryBlock badBytes;
    badBytes.append ("RIFF not really audio, just text that no reader accepts", 56);

    for (const auto* bytes : { &goodBytes, &badBytes })
    {
        const auto decodable = bytes == &goodBytes;
        SCOPED_TRACE (decodable ? "decodable" : "undecodable");

        juce::AudioBuffer<float> data (1, 3);
        data.clear();
        data.setSample (0, 1, 0.5f);
        juce::var info ("kept");

        bool deleted = false;
        quor::PoolHelpers::loadAudioFile (formats, new WatchedStream (*bytes, deleted), data, &info);

        EXPECT_TRUE (deleted);

        if (decodable)
        {
            EXPECT_EQ (data.getNumSamples(), numTestSamples);
            EXPECT_TRUE (info.isObject());
        }
        else
        {
            ASSERT_EQ (data.getNumChannels(), 1);
            ASSERT_EQ (data.getNumSamples(), 3);
            EXPECT_EQ (data.getSample (0, 1), 0.5f);
            EXPECT_EQ (info.toString(), "kept");
        }
    }

    juce::AudioBuffer<float> untouched (1, 3);
    juce::var info ("kept");
    quor::PoolHelpers::loadAudioFile (formats, nullptr, untouched, &info);
    EXPECT_EQ (untouched.getNumSamples(), 3);
    EXPECT_EQ (info.toString(), "kept");
}

} // namespace
