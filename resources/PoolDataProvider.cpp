#include "resources/PoolDataProvider.h"

#include "resources/compression/DictionaryProviders.h"
#include "resources/compression/ZCompressor.h"
#include "scripting/api/ValueTreeConverters.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <mutex>

namespace quor
{

namespace
{
const juce::Identifier poolDataType ("PoolData");
const juce::Identifier itemType ("Item");
const juce::Identifier idProperty ("ID");
const juce::Identifier hashCodeProperty ("HashCode");
const juce::Identifier chunkStartProperty ("ChunkStart");
const juce::Identifier chunkEndProperty ("ChunkEnd");

using PlainCompressor = zstd::ZCompressor<zstd::NoDictionaryProvider<void>>;
using SampleMapCompressor = zstd::ZCompressor<SampleMapDictionaryProvider>;

/** A decoded audio chunk may hold at most this many samples over all channels (1 GB of floats),
    whatever its header claims.
*/
constexpr std::int64_t maximumAudioSamples = std::int64_t (1) << 28;

juce::MemoryBlock readAll (juce::InputStream& stream)
{
    juce::MemoryBlock bytes;
    stream.setPosition (0);
    stream.readIntoMemoryBlock (bytes);
    return bytes;
}
} // namespace

//==============================================================================
juce::Result PoolBase::DataProvider::Compressor::write (juce::OutputStream& output, const juce::ValueTree& data, const juce::File&) const
{
    SampleMapCompressor sampleMapCompressor;
    juce::MemoryBlock compressed;

    if (auto r = sampleMapCompressor.compress (data, compressed); r.failed())
        return r;

    return output.write (compressed.getData(), compressed.getSize()) ? juce::Result::ok()
                                                                      : juce::Result::fail ("Can't write the sample map");
}

juce::Result PoolBase::DataProvider::Compressor::write (juce::OutputStream& output, const juce::Image& data, const juce::File& originalFile) const
{
    if (! data.isValid())
        return juce::Result::fail ("Invalid image");

    juce::PNGImageFormat png;
    juce::MemoryOutputStream encoded (256);

    if (! png.writeImageToStream (data, encoded))
        return juce::Result::fail ("Can't encode the image");

    const auto sourceLoads = originalFile.existsAsFile() && juce::ImageFileFormat::loadFrom (originalFile).isValid();

    if (sourceLoads && originalFile.getSize() < (std::int64_t) encoded.getDataSize())
    {
        juce::MemoryBlock sourceBytes;

        if (! originalFile.loadFileAsData (sourceBytes))
            return juce::Result::fail ("Can't read " + originalFile.getFullPathName());

        return output.write (sourceBytes.getData(), sourceBytes.getSize()) ? juce::Result::ok()
                                                                            : juce::Result::fail ("Can't write the image");
    }

    return output.write (encoded.getData(), encoded.getDataSize()) ? juce::Result::ok()
                                                                    : juce::Result::fail ("Can't write the image");
}

juce::Result PoolBase::DataProvider::Compressor::write (juce::OutputStream& output, const juce::AudioSampleBuffer& data, const juce::File&) const
{
    juce::FlacAudioFormat flac;
    juce::MemoryBlock block;
    auto* blockStream = new juce::MemoryOutputStream (block, false);
    std::unique_ptr<juce::AudioFormatWriter> writer (flac.createWriterFor (blockStream, 44100.0, (unsigned int) data.getNumChannels(), 24, {}, 9));

    if (writer == nullptr)
    {
        delete blockStream;
        return juce::Result::fail ("Can't create the FLAC writer");
    }

    const auto written = writer->writeFromAudioSampleBuffer (data, 0, data.getNumSamples());
    writer.reset();

    if (! written)
        return juce::Result::fail ("Can't encode the audio data");

    return output.write (block.getData(), block.getSize()) ? juce::Result::ok()
                                                          : juce::Result::fail ("Can't write the audio data");
}

juce::Result PoolBase::DataProvider::Compressor::write (juce::OutputStream& output, const juce::MidiFile& data, const juce::File&) const
{
    return data.writeTo (output, 1) ? juce::Result::ok() : juce::Result::fail ("Can't write the MIDI file");
}

juce::Result PoolBase::DataProvider::Compressor::write (juce::OutputStream& output, const juce::String& data, const juce::File&) const
{
    return output.writeString (data) ? juce::Result::ok() : juce::Result::fail ("Can't write the text");
}

void PoolBase::DataProvider::Compressor::create (juce::MemoryInputStream* mis, juce::ValueTree* data) const
{
    // Every sample-map read shares one compressor, whose buffer and contexts need the lock.
    static std::mutex sharedLock;
    static SampleMapCompressor sharedCompressor;

    std::unique_ptr<juce::MemoryInputStream> stream (mis);

    if (stream == nullptr || data == nullptr)
        return;

    const auto bytes = readAll (*stream);
    juce::ValueTree tree;

    const std::lock_guard<std::mutex> lock (sharedLock);

    if (sharedCompressor.expand (bytes, tree).wasOk() && tree.isValid())
        *data = tree;
}

void PoolBase::DataProvider::Compressor::create (juce::MemoryInputStream* mis, juce::Image* data) const
{
    std::unique_ptr<juce::MemoryInputStream> stream (mis);

    if (stream == nullptr || data == nullptr)
        return;

    juce::PNGImageFormat png;
    juce::JPEGImageFormat jpeg;
    juce::GIFImageFormat gif;

    for (auto* format : { static_cast<juce::ImageFileFormat*> (&png), static_cast<juce::ImageFileFormat*> (&jpeg), static_cast<juce::ImageFileFormat*> (&gif) })
    {
        stream->setPosition (0);
        const auto understood = format->canUnderstand (*stream);
        stream->setPosition (0);

        if (understood)
        {
            if (auto image = format->decodeImage (*stream); image.isValid())
                *data = image;

            return;
        }
    }
}

void PoolBase::DataProvider::Compressor::create (juce::MemoryInputStream* mis, juce::AudioSampleBuffer* data) const
{
    if (mis == nullptr)
        return;

    if (data == nullptr)
    {
        delete mis;
        return;
    }

    juce::FlacAudioFormat flac;
    std::unique_ptr<juce::AudioFormatReader> reader (flac.createReaderFor (mis, true));

    if (reader == nullptr)
        return;

    const auto numChannels = (std::int64_t) reader->numChannels;
    const auto numSamples = reader->lengthInSamples;

    if (numChannels <= 0 || numSamples < 0 || numSamples > maximumAudioSamples / numChannels)
        return;

    data->setSize ((int) numChannels, (int) numSamples);
    reader->read (data, 0, (int) numSamples, 0, true, true);
}

void PoolBase::DataProvider::Compressor::create (juce::MemoryInputStream* mis, juce::MidiFile* data) const
{
    std::unique_ptr<juce::MemoryInputStream> stream (mis);

    if (stream == nullptr || data == nullptr)
        return;

    juce::MidiFile file;

    if (file.readFrom (*stream))
        *data = file;
}

void PoolBase::DataProvider::Compressor::create (juce::MemoryInputStream* mis, juce::String* data) const
{
    std::unique_ptr<juce::MemoryInputStream> stream (mis);

    if (stream == nullptr || data == nullptr)
        return;

    auto bytes = readAll (*stream);

    if (bytes.getSize() > 0 && bytes[bytes.getSize() - 1] == 0)
        bytes.setSize (bytes.getSize() - 1);

    *data = juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize());
}

//==============================================================================
PoolBase::DataProvider::DataProvider (PoolBase* poolToUse)
    : pool (poolToUse), compressor (std::make_unique<Compressor>())
{
}

PoolBase::DataProvider::~DataProvider() = default;

void PoolBase::DataProvider::resetTable()
{
    metadata = {};
    metadataOffset = -1;
    hashCodes.clearQuick();
}

juce::Result PoolBase::DataProvider::restorePool (juce::InputStream* ownedInput)
{
    std::unique_ptr<juce::InputStream> newInput (ownedInput);

    if (pool != nullptr)
        pool->clearData();

    if (newInput.get() == input.get())
        newInput.release();
    else
        input = std::move (newInput);

    resetTable();

    if (input == nullptr)
        return juce::Result::ok();

    auto result = readTable();

    if (result.failed())
        resetTable();

    return result;
}

juce::Result PoolBase::DataProvider::readTable()
{
    const auto remaining = input->getNumBytesRemaining();

    if (remaining == 0)
        return juce::Result::ok();

    if (remaining < 8)
        return juce::Result::fail ("Truncated pool data length");

    const auto metadataSize = (std::int64_t) input->readInt64();

    if (metadataSize == 0)
        return juce::Result::ok();

    if (metadataSize < 0 || metadataSize > remaining - 8)
        return juce::Result::fail ("Invalid pool metadata size " + juce::String (metadataSize));

    juce::MemoryBlock compressed;

    if (input->readIntoMemoryBlock (compressed, (ssize_t) metadataSize) != (size_t) metadataSize)
        return juce::Result::fail ("Truncated pool metadata");

    juce::ValueTree tree;
    PlainCompressor plainCompressor;

    if (auto r = plainCompressor.expand (compressed, tree); r.failed())
        return juce::Result::fail ("Can't read the pool metadata: " + r.getErrorMessage());

    if (! tree.hasType (poolDataType))
        return juce::Result::fail ("Invalid pool metadata");

    const auto dataOffset = input->getPosition();
    const auto dataLength = input->getTotalLength() - dataOffset;

    for (const auto& item : tree)
    {
        const auto start = (juce::int64) item[chunkStartProperty];
        const auto end = (juce::int64) item[chunkEndProperty];

        if (start < 0 || start > end || end > dataLength)
            return juce::Result::fail ("Invalid chunk range of " + item[idProperty].toString());

        hashCodes.add ((juce::int64) item[hashCodeProperty]);
    }

    metadata = tree;
    metadataOffset = dataOffset;
    return juce::Result::ok();
}

juce::MemoryInputStream* PoolBase::DataProvider::createInputStreamForReference (const juce::String& referenceText)
{
    if (! metadata.isValid() || input == nullptr || metadataOffset < 0)
        return nullptr;

    for (const auto& item : metadata)
    {
        if (item[idProperty].toString() != referenceText)
            continue;

        const auto start = (juce::int64) item[chunkStartProperty];
        const auto end = (juce::int64) item[chunkEndProperty];
        const auto totalLength = input->getTotalLength();

        if (start < 0 || end < start || totalLength <= metadataOffset + start)
            return nullptr;

        if (! input->setPosition (metadataOffset + start))
            return nullptr;

        const auto numBytes = juce::jmin (end - start, totalLength - (metadataOffset + start));
        juce::MemoryBlock bytes;
        input->readIntoMemoryBlock (bytes, (ssize_t) numBytes);
        return new juce::MemoryInputStream (bytes, true);
    }

    return nullptr;
}

juce::Array<PoolHelpers::Reference> PoolBase::DataProvider::getAllEmbeddedReferences() const
{
    juce::Array<PoolHelpers::Reference> references;
    const auto type = pool != nullptr ? pool->getFileType() : FileHandlerBase::numSubDirectories;

    for (const auto& item : metadata)
        references.add (PoolHelpers::Reference (pool, item[idProperty].toString(), type));

    return references;
}

juce::var PoolBase::DataProvider::createAdditionalData (const PoolHelpers::Reference& reference) const
{
    for (const auto& item : metadata)
    {
        if (item[idProperty].toString() != reference.getText())
            continue;

        auto information = ValueTreeConverters::convertValueTreeToDynamicObject (item);

        if (auto* object = information.getDynamicObject())
        {
            object->removeProperty (idProperty);
            object->removeProperty (hashCodeProperty);
        }

        return information;
    }

    return {};
}

juce::Result PoolBase::DataProvider::writePool (juce::OutputStream* ownedOutput, double* progress)
{
    std::unique_ptr<juce::OutputStream> output (ownedOutput);

    if (output == nullptr)
        return juce::Result::fail ("No output stream");

    juce::MemoryOutputStream data (256);
    metadata = juce::ValueTree (poolDataType);

    for (int i = 0; pool != nullptr && i < pool->getNumLoadedFiles(); ++i)
    {
        if (progress != nullptr)
            *progress = (double) i / (double) pool->getNumLoadedFiles();

        if (juce::Thread::currentThreadShouldExit())
            return juce::Result::fail ("Aborted");

        const auto reference = pool->getReference (i);
        // The entry's information (nested objects and arrays as children) forms the item; its own
        // properties below are set afterwards and win over information of the same name.
        auto item = ValueTreeConverters::convertDynamicObjectToValueTree (pool->getAdditionalData (reference), itemType);

        if (juce::Logger::getCurrentLogger() != nullptr)
            juce::Logger::writeToLog ("Writing " + reference.getText() + " ... " + juce::String ((juce::int64) data.getDataSize() / 1024) + " kB");

        item.setProperty (idProperty, reference.getText(), nullptr);
        item.setProperty (hashCodeProperty, (juce::int64) reference.getHash(), nullptr);

        juce::MemoryOutputStream chunk (256);

        if (auto r = pool->writeItemToOutput (chunk, reference); r.failed())
            return juce::Result::fail ("Can't write " + reference.getText() + ": " + r.getErrorMessage());

        item.setProperty (chunkStartProperty, (juce::int64) data.getPosition(), nullptr);
        data.write (chunk.getData(), chunk.getDataSize());
        item.setProperty (chunkEndProperty, (juce::int64) data.getPosition(), nullptr);

        metadata.appendChild (item, nullptr);
    }

    if (juce::Thread::currentThreadShouldExit())
        return juce::Result::fail ("Aborted");

    juce::MemoryBlock compressed;
    PlainCompressor plainCompressor;

    if (auto r = plainCompressor.compress (metadata, compressed); r.failed())
        return r;

    output->writeInt64 ((juce::int64) compressed.getSize());
    output->write (compressed.getData(), compressed.getSize());
    output->write (data.getData(), data.getDataSize());
    output->flush();
    return juce::Result::ok();
}

} // namespace quor
