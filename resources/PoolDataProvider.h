#pragma once

#include "resources/PoolBase.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <memory>

namespace quor
{

/** Reads and writes a pool data stream: the resources of one pool as a single byte stream.

    Layout (integers little-endian): a signed 64-bit byte count N of the metadata block; N bytes
    holding one zstd frame without dictionary whose content is the value tree "PoolData" with one
    "Item" child per resource ("ID", "HashCode", "ChunkStart", "ChunkEnd" and the resource's
    information, converted by ValueTreeConverters with its nested objects and arrays as
    children); then the chunks of all items back to back, counted from the first byte after the
    metadata block.

    Owned by its pool, one provider per pool. Restoring reads only the table of contents; each
    item is read when it is asked for. It takes no lock: calls on one provider must not overlap.
    Runs on the loading threads and the message thread, never on the audio thread.
*/
class PoolBase::DataProvider
{
public:
    /** Turns one resource of each kind into the bytes of a chunk and back. The standard
        compressor has no state; its sample-map reads share one process-wide compressor behind a
        lock, so any thread may call it.
    */
    class Compressor
    {
    public:
        virtual ~Compressor() = default;

        /** Write one chunk to the output; the source file is the reference's resolved file, or an
            empty file for embedded references. A failure is reported and may leave part of the
            chunk written.
        */
        virtual juce::Result write (juce::OutputStream& output, const juce::ValueTree& data, const juce::File& originalFile) const;
        virtual juce::Result write (juce::OutputStream& output, const juce::Image& data, const juce::File& originalFile) const;
        virtual juce::Result write (juce::OutputStream& output, const juce::AudioSampleBuffer& data, const juce::File& originalFile) const;
        virtual juce::Result write (juce::OutputStream& output, const juce::MidiFile& data, const juce::File& originalFile) const;
        virtual juce::Result write (juce::OutputStream& output, const juce::String& data, const juce::File& originalFile) const;

        /** Fill the target from a chunk and delete the stream in every case. Undecodable bytes
            leave the target as it was.
        */
        virtual void create (juce::MemoryInputStream* mis, juce::ValueTree* data) const;
        virtual void create (juce::MemoryInputStream* mis, juce::Image* data) const;
        virtual void create (juce::MemoryInputStream* mis, juce::AudioSampleBuffer* data) const;
        virtual void create (juce::MemoryInputStream* mis, juce::MidiFile* data) const;
        virtual void create (juce::MemoryInputStream* mis, juce::String* data) const;
    };

    /** A provider for the pool, which it does not own; no stream yet and an empty table. */
    explicit DataProvider (PoolBase* poolToUse);
    virtual ~DataProvider();

    /** Clears the pool, keeps the stream and reads its table of contents. An empty stream gives
        an empty table. A stream whose length, metadata or chunk ranges cannot be read fails and
        leaves an empty table; nothing larger than the stream itself is allocated.
    */
    virtual juce::Result restorePool (juce::InputStream* ownedInput);

    /** The bytes of the item whose "ID" is the text (exact, case-sensitive), or null. */
    virtual juce::MemoryInputStream* createInputStreamForReference (const juce::String& referenceText);

    /** Writes the pool's loaded entries as a pool data stream and deletes the output in every
        case. The progress, when given, receives index / count before each item. Fails with
        "Aborted" when the calling thread is asked to stop, with the item's text and message when
        an item cannot be written, or with the metadata compressor's message; the output then
        receives nothing.
    */
    virtual juce::Result writePool (juce::OutputStream* ownedOutput, double* progress = nullptr);

    /** One embedded reference per item of the table, in item order, typed with the pool's
        `getFileType`; empty when no stream was restored.
    */
    juce::Array<PoolHelpers::Reference> getAllEmbeddedReferences() const;

    /** The information of the item whose "ID" is the reference's text: its properties and
        nested objects without "ID" and "HashCode"; void when there is no such item.
    */
    juce::var createAdditionalData (const PoolHelpers::Reference& reference) const;

    /** The "HashCode" of every item of the table, in item order. */
    const juce::Array<std::int64_t>& getHashCodes() const noexcept    { return hashCodes; }

    /** Whether an item of the table has the reference's hash. */
    bool contains (const PoolHelpers::Reference& reference) const    { return hashCodes.contains (reference.getHash()); }

    /** The table of contents last restored or written; invalid until then. */
    const juce::ValueTree& getMetadata() const noexcept    { return metadata; }

    Compressor* getCompressor() const noexcept    { return compressor.get(); }

private:
    void resetTable();
    juce::Result readTable();

    juce::ValueTree metadata;
    std::int64_t metadataOffset = -1;
    PoolBase* pool;
    std::unique_ptr<juce::InputStream> input;
    juce::Array<std::int64_t> hashCodes;
    std::unique_ptr<Compressor> compressor;

    JUCE_DECLARE_NON_COPYABLE (DataProvider)
};

} // namespace quor
