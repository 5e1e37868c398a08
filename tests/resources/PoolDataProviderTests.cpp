#include "resources/PoolDataProvider.h"
#include "resources/compression/ZCompressor.h"
#include "scripting/api/ValueTreeConverters.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using quor::FileHandlerBase;
using quor::PoolBase;
using Reference = quor::PoolHelpers::Reference;

namespace
{
/** A folder of its own under the temporary folder, removed with everything in it. */
struct TemporaryFolder
{
    TemporaryFolder()
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getNonexistentChildFile ("PoolDataProviderTests-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()), "", false);
        folder.createDirectory();
    }

    ~TemporaryFolder()    { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const    { return folder.getChildFile (name); }

    juce::File folder;
};

/** A pool whose entries are files written byte for byte; an entry without a file fails. */
struct FilePool : public PoolBase
{
    struct Entry
    {
        juce::String id;
        juce::File file;
        juce::var info;
    };

    FilePool() : PoolBase (nullptr, nullptr) {}

    void add (const juce::String& id, const juce::File& file, const juce::var& info = {})
    {
        entries.push_back ({ id, file, info });
    }

    Reference referenceFor (const juce::String& id)    { return Reference (this, id, FileHandlerBase::Images); }

    int getNumLoadedFiles() const override                              { return (int) entries.size(); }
    Reference getReference (int index) const override                   { return Reference (const_cast<FilePool*> (this), entries[(size_t) index].id, FileHandlerBase::Images); }
    void clearData() override                                           { ++numClears; }
    juce::StringArray getTextDataForId (int) const override             { return {}; }
    juce::Identifier getFileTypeName() const override                   { return "Test"; }

    juce::var getAdditionalData (const Reference& reference) const override
    {
        for (const auto& e : entries)
            if (e.id == reference.getText())
                return e.info;

        return {};
    }

    juce::Result writeItemToOutput (juce::OutputStream& output, const Reference& reference) override
    {
        for (const auto& e : entries)
            if (e.id == reference.getText() && e.file.existsAsFile())
                return output.writeFromInputStream (*e.file.createInputStream(), -1) == e.file.getSize() ? juce::Result::ok()
                                                                                                        : juce::Result::fail ("short write");

        return juce::Result::fail ("compression failed");
    }

    std::vector<Entry> entries;
    int numClears = 0;
};

juce::MemoryBlock writeStream (PoolBase::DataProvider& provider, juce::Result* result = nullptr)
{
    juce::MemoryBlock bytes;
    const auto r = provider.writePool (new juce::MemoryOutputStream (bytes, false));

    if (result != nullptr)
        *result = r;

    return bytes;
}

/** A stream with a metadata length, the given metadata bytes and data area. */
juce::MemoryBlock makeStream (juce::int64 claimedLength, const juce::MemoryBlock& metadataBytes, const juce::MemoryBlock& dataArea)
{
    juce::MemoryOutputStream out;
    out.writeInt64 (claimedLength);
    out << metadataBytes << dataArea;
    return out.getMemoryBlock();
}

juce::MemoryBlock compressedTable (std::initializer_list<std::pair<juce::int64, juce::int64>> ranges)
{
    juce::ValueTree table ("PoolData");
    int index = 0;

    for (const auto& [start, end] : ranges)
        table.appendChild (juce::ValueTree ("Item", { { "ID", "item" + juce::String (index++) },
                                                      { "HashCode", juce::int64 (index) },
                                                      { "ChunkStart", start },
                                                      { "ChunkEnd", end } }),
                           nullptr);

    juce::MemoryBlock compressed;
    zstd::ZCompressor<zstd::NoDictionaryProvider<void>> compressor;
    EXPECT_TRUE (compressor.compress (table, compressed).wasOk());
    return compressed;
}

juce::MemoryBlock chunkOf (PoolBase::DataProvider& provider, const juce::String& id)
{
    std::unique_ptr<juce::MemoryInputStream> stream (provider.createInputStreamForReference (id));
    return stream != nullptr ? juce::MemoryBlock (stream->getData(), stream->getDataSize()) : juce::MemoryBlock();
}

juce::var info (const juce::String& size)
{
    auto* dimensions = new juce::DynamicObject();
    dimensions->setProperty ("Width", 24);
    dimensions->setProperty ("Height", 16);

    auto* object = new juce::DynamicObject();
    object->setProperty ("Size", size);
    object->setProperty ("Dimensions", juce::var (dimensions));
    return juce::var (object);
}

void writeImage (juce::ImageFileFormat& format, const juce::File& file)
{
    juce::Image image (juce::Image::ARGB, 24, 16, true);

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) (x * 10), (juce::uint8) (y * 15), (juce::uint8) (x * y), (juce::uint8) 255));

    juce::FileOutputStream out (file);
    ASSERT_TRUE (format.writeImageToStream (image, out));
}

void writeWave (const juce::File& file)
{
    juce::AudioBuffer<float> buffer (2, 480);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            buffer.setSample (c, i, 0.5f * std::sin ((float) i * 0.05f * (float) (c + 1)));

    juce::WavAudioFormat wav;
    auto* stream = new juce::FileOutputStream (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream, 48000.0, 2, 16, {}, 0));
    ASSERT_NE (writer, nullptr);
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples()));
}

void writeMidi (const juce::File& file)
{
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0.0);
    track.addEvent (juce::MidiMessage::noteOff (1, 60), 480.0);
    track.updateMatchedPairs();

    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (960);
    midi.addTrack (track);

    juce::FileOutputStream out (file);
    ASSERT_TRUE (midi.writeTo (out, 1));
}
} // namespace

TEST (PoolDataProvider, WritesAnEmptyPoolAsTwentyEightBytes)
{
    FilePool pool;
    PoolBase::DataProvider provider (&pool);

    juce::Result result = juce::Result::fail ("not written");
    const auto bytes = writeStream (provider, &result);

    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    ASSERT_EQ (bytes.getSize(), 28u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt64 (bytes.getData()), 20);

    EXPECT_TRUE (provider.restorePool (new juce::MemoryInputStream (bytes, true)).wasOk());
    EXPECT_EQ (provider.getMetadata().getNumChildren(), 0);
    EXPECT_TRUE (provider.getHashCodes().isEmpty());
}

TEST (PoolDataProvider, RestoresTheChunksOfRealFilesByteForByte)
{
    TemporaryFolder folder;
    juce::PNGImageFormat png;
    juce::JPEGImageFormat jpeg;
    writeImage (png, folder.file ("knob.png"));
    writeImage (jpeg, folder.file ("photo.jpg"));
    writeWave (folder.file ("loop.wav"));
    writeMidi (folder.file ("groove.mid"));
    ASSERT_TRUE (folder.file ("notes.txt").replaceWithText ("pooled text"));

    FilePool pool;
    pool.add ("{PROJECT_FOLDER}knob.png", folder.file ("knob.png"), info ("24 px x 16 px"));
    pool.add ("{PROJECT_FOLDER}photo.jpg", folder.file ("photo.jpg"));
    pool.add ("{PROJECT_FOLDER}loop.wav", folder.file ("loop.wav"));
    pool.add ("{PROJECT_FOLDER}groove.mid", folder.file ("groove.mid"));
    pool.add ("{PROJECT_FOLDER}notes.txt", folder.file ("notes.txt"));

    PoolBase::DataProvider writer (&pool);
    juce::Result result = juce::Result::fail ("not written");
    const auto bytes = writeStream (writer, &result);
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

    PoolBase::DataProvider reader (&pool);
    ASSERT_TRUE (reader.restorePool (new juce::MemoryInputStream (bytes, false)).wasOk());
    EXPECT_EQ (pool.numClears, 1);

    const auto& table = reader.getMetadata();
    ASSERT_EQ (table.getNumChildren(), (int) pool.entries.size());
    EXPECT_EQ (table.getChild (0)["Size"].toString(), "24 px x 16 px");
    const auto restoredInfo = quor::ValueTreeConverters::convertValueTreeToDynamicObject (table.getChild (0));
    EXPECT_EQ ((int) restoredInfo["Dimensions"]["Width"], 24);
    EXPECT_EQ ((int) restoredInfo["Dimensions"]["Height"], 16);

    juce::int64 expectedStart = 0;

    for (int i = 0; i < table.getNumChildren(); ++i)
    {
        const auto& entry = pool.entries[(size_t) i];
        const auto item = table.getChild (i);
        SCOPED_TRACE (entry.id);

        juce::MemoryBlock fileBytes;
        ASSERT_TRUE (entry.file.loadFileAsData (fileBytes));

        EXPECT_EQ (item["ID"].toString(), entry.id);
        EXPECT_EQ ((juce::int64) item["ChunkStart"], expectedStart);
        EXPECT_EQ (reader.getHashCodes()[i], pool.referenceFor (entry.id).getHash());
        EXPECT_TRUE (reader.contains (pool.referenceFor (entry.id)));
        EXPECT_EQ (chunkOf (reader, entry.id), fileBytes);
        expectedStart = (juce::int64) item["ChunkEnd"];
    }

    EXPECT_EQ ((juce::int64) bytes.getSize(), 8 + juce::ByteOrder::littleEndianInt64 (bytes.getData()) + expectedStart);
    EXPECT_EQ (reader.createInputStreamForReference ("{PROJECT_FOLDER}KNOB.png"), nullptr);

    // The JPEG chunk decodes back through the compressor's format detection.
    juce::Image image;
    reader.getCompressor()->create (reader.createInputStreamForReference ("{PROJECT_FOLDER}photo.jpg"), &image);
    EXPECT_EQ (image.getWidth(), 24);
    EXPECT_EQ (image.getHeight(), 16);

    // A second restore of the same stream lists every hash once.
    ASSERT_TRUE (reader.restorePool (new juce::MemoryInputStream (bytes, false)).wasOk());
    EXPECT_EQ (reader.getHashCodes().size(), (int) pool.entries.size());
}

TEST (PoolDataProvider, RejectsUnreadableStreamsAndLeavesAnEmptyTable)
{
    FilePool pool;
    TemporaryFolder folder;
    ASSERT_TRUE (folder.file ("a.txt").replaceWithText ("abc"));
    pool.add ("a", folder.file ("a.txt"));

    PoolBase::DataProvider writer (&pool);
    const auto valid = writeStream (writer);

    const juce::MemoryBlock tenBytes ("0123456789", 10);
    juce::MemoryBlock garbage (16);
    garbage.fillWith (0xab);

    struct Case
    {
        const char* name;
        juce::MemoryBlock stream;
    };

    const std::vector<Case> cases {
        { "truncated length", juce::MemoryBlock (valid.getData(), 5) },
        { "garbage metadata", makeStream ((juce::int64) garbage.getSize(), garbage, tenBytes) },
        { "negative metadata length", makeStream (-4, garbage, tenBytes) },
        { "metadata length larger than the data", makeStream (1000, compressedTable ({ { 0, 4 } }), tenBytes) },
        { "chunk end past the data", [&] { const auto t = compressedTable ({ { 0, 4 }, { 4, 11 } }); return makeStream ((juce::int64) t.getSize(), t, tenBytes); }() },
        { "chunk start after end", [&] { const auto t = compressedTable ({ { 5, 2 } }); return makeStream ((juce::int64) t.getSize(), t, tenBytes); }() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PoolBase::DataProvider provider (&pool);
        ASSERT_TRUE (provider.restorePool (new juce::MemoryInputStream (valid, false)).wasOk());
        ASSERT_EQ (provider.getHashCodes().size(), 1);

        EXPECT_TRUE (provider.restorePool (new juce::MemoryInputStream (c.stream, false)).failed());
        EXPECT_FALSE (provider.getMetadata().isValid());
        EXPECT_TRUE (provider.getHashCodes().isEmpty());
        EXPECT_EQ (provider.createInputStreamForReference ("a"), nullptr);
        EXPECT_EQ (provider.createInputStreamForReference ("item0"), nullptr);

        EXPECT_TRUE (provider.restorePool (new juce::MemoryInputStream (nullptr, 0, false)).wasOk());
        EXPECT_FALSE (provider.getMetadata().isValid());
        EXPECT_TRUE (provider.getHashCodes().isEmpty());
    }

    // The well-formed version of the last cases is accepted, with the chunk bytes it names.
    PoolBase::DataProvider provider (&pool);
    const auto table = compressedTable ({ { 0, 4 }, { 4, 10 } });
    const auto stream = makeStream ((juce::int64) table.getSize(), table, tenBytes);
    ASSERT_TRUE (provider.restorePool (new juce::MemoryInputStream (stream, false)).wasOk());
    EXPECT_EQ (chunkOf (provider, "item1"), juce::MemoryBlock ("456789", 6));
}

TEST (PoolDataProvider, FailsWritingWhenAnItemCannotBeWrittenAndNamesIt)
{
    TemporaryFolder folder;
    ASSERT_TRUE (folder.file ("a.txt").replaceWithText ("abc"));

    FilePool pool;
    pool.add ("{PROJECT_FOLDER}a.txt", folder.file ("a.txt"));
    pool.add ("{PROJECT_FOLDER}missing.txt", folder.file ("missing.txt"));

    PoolBase::DataProvider provider (&pool);
    juce::Result result = juce::Result::ok();
    const auto bytes = writeStream (provider, &result);

    ASSERT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains ("{PROJECT_FOLDER}missing.txt")) << result.getErrorMessage();
    EXPECT_EQ (bytes.getSize(), 0u);
}

TEST (PoolDataProviderCompressor, RoundTripsEachKindOfResource)
{
    const PoolBase::DataProvider::Compressor compressor;

    auto chunk = [] (auto&& write) {
        juce::MemoryOutputStream out;
        EXPECT_TRUE (write (out).wasOk());
        return new juce::MemoryInputStream (out.getMemoryBlock(), true);
    };

    juce::String text;
    compressor.create (chunk ([&] (auto& out) { return compressor.write (out, juce::String ("pooled"), {}); }), &text);
    EXPECT_EQ (text, "pooled");

    const juce::ValueTree sampleMap ("samplemap", { { "ID", "map" } });
    juce::ValueTree restoredMap;
    compressor.create (chunk ([&] (auto& out) { return compressor.write (out, sampleMap, {}); }), &restoredMap);
    EXPECT_TRUE (restoredMap.isEquivalentTo (sampleMap));

    juce::AudioBuffer<float> buffer (2, 300);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            buffer.setSample (c, i, (float) ((i * (c + 3)) % 200 - 100) / 128.0f);

    juce::AudioBuffer<float> restoredAudio;
    compressor.create (chunk ([&] (auto& out) { return compressor.write (out, buffer, {}); }), &restoredAudio);
    ASSERT_EQ (restoredAudio.getNumChannels(), 2);
    ASSERT_EQ (restoredAudio.getNumSamples(), buffer.getNumSamples());

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_NEAR (restoredAudio.getSample (c, i), buffer.getSample (c, i), 1.0e-6f);

    // Undecodable bytes leave the target as it was.
    juce::Image image (juce::Image::ARGB, 3, 3, true);
    compressor.create (new juce::MemoryInputStream ("not an image", 12, true), &image);
    EXPECT_EQ (image.getWidth(), 3);
}
