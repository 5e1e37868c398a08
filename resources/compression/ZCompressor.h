#pragma once

#include "resources/compression/ZDictionary.h"

#include <juce_data_structures/juce_data_structures.h>

#include <new>
#include <type_traits>

namespace zstd
{

/** The polymorphic base of every compressor type. */
class ZCompressorBase
{
public:
    virtual ~ZCompressorBase() = default;
};

/** The steps below the compressors: zstd calls on bytes and the byte forms of the four kinds of
    object (value trees, texts, files and memory blocks). They hold no state.

    The zstd helpers report failures by throwing a `juce::String` with the message; the byte
    forms return a `juce::Result`.
*/
namespace helpers
{
    /** The largest content size a frame header may claim. Decompression allocates the content
        size before it starts, so a corrupt or forged header must not decide how much memory is
        taken; the system's own payloads (presets, sample maps, pool metadata, MIDI) are far
        smaller.
    */
    constexpr size_t maximumContentSize = 256u * 1024u * 1024u;

    /** Compresses the whole source into one frame at the start of target and returns the frame's
        size. With a dictionary the dictionary's level applies, else compressionLevel.
    */
    size_t compressBlock (ZSTD_CCtx* context, juce::MemoryBlock& target, const juce::MemoryBlock& source,
                          const ZSTD_CDict* dictionary, int compressionLevel);

    /** Decompresses the frame in source into the start of target, enlarging target to the content
        size the frame header records, and returns the decompressed size.
    */
    size_t decompressBlock (const juce::MemoryBlock& source, juce::MemoryBlock& target, ZSTD_DCtx* context,
                            const ZSTD_DDict* dictionary);

    /** The content size recorded in the frame header at data (0 for a skippable frame). Throws
        "Can't resolve content size" when there is no readable header or it records no size, and
        "Content size too large" above maximumContentSize.
    */
    size_t getDecompressedSize (const void* data, size_t numBytes);

    /** Sets target to the value tree read from its binary stream form and returns whether it is
        valid. Bytes whose counts cannot fit in the data give an invalid tree without reading.
    */
    bool readValueTree (const void* data, size_t numBytes, juce::ValueTree& target);

    /** Throws zstd's error name when code is a zstd error code. */
    void checkResult (size_t code);

    /** The byte form of each kind of object. */
    juce::Result toBytes (const juce::ValueTree& source, juce::MemoryBlock& bytes);
    juce::Result toBytes (const juce::String& source, juce::MemoryBlock& bytes);
    juce::Result toBytes (const juce::File& source, juce::MemoryBlock& bytes);
    juce::Result toBytes (const juce::MemoryBlock& source, juce::MemoryBlock& bytes);

    /** Makes each kind of object from its byte form. */
    juce::Result fromBytes (const juce::MemoryBlock& bytes, juce::ValueTree& target);
    juce::Result fromBytes (const juce::MemoryBlock& bytes, juce::String& target);
    juce::Result fromBytes (const juce::MemoryBlock& bytes, juce::File& target);
    juce::Result fromBytes (const juce::MemoryBlock& bytes, juce::MemoryBlock& target);

    /** The same from bytes that stay where they are, so that content need not be copied into a
        block of its own first.
    */
    juce::Result fromBytes (const void* data, size_t numBytes, juce::ValueTree& target);
    juce::Result fromBytes (const void* data, size_t numBytes, juce::String& target);
    juce::Result fromBytes (const void* data, size_t numBytes, juce::File& target);

    template <typename T>
    constexpr bool isObjectKind = std::is_same_v<T, juce::ValueTree> || std::is_same_v<T, juce::String>
                               || std::is_same_v<T, juce::File> || std::is_same_v<T, juce::MemoryBlock>;

    template <typename T>
    constexpr bool isCompressedForm = std::is_same_v<T, juce::File> || std::is_same_v<T, juce::MemoryBlock>;

    /** The dictionaries of one provider, prepared once per process on first use and shared by
        every compressor of that provider.
    */
    template <typename ProviderType>
    struct PreparedDictionaries
    {
        using Ptr = ZDictionary<juce::MemoryBlock>::Ptr;

        static const PreparedDictionaries& get()
        {
            static const PreparedDictionaries dictionaries;
            return dictionaries;
        }

        PreparedDictionaries()
        {
            const ProviderType provider;
            const auto bytes = provider.getDictionaryData();
            forCompression = new ZDictionary<juce::MemoryBlock> (bytes, ZDictionary<juce::MemoryBlock>::Use::compression);
            forDecompression = new ZDictionary<juce::MemoryBlock> (bytes, ZDictionary<juce::MemoryBlock>::Use::decompression);
        }

        Ptr forCompression, forDecompression;
    };
} // namespace helpers

/** Compresses value trees, texts, files and memory blocks into single zstd frames and expands
    them again, with the dictionary of ProviderType (a `DictionaryProviderBase<void>` subclass) or
    without one (`NoDictionaryProvider<void>`).

    A frame records its content size and, when made with a dictionary, the dictionary's id; it
    carries no checksum. Data compressed with a dictionary expands only with the same dictionary.

    Made where it is needed, usually as a local object for one task. Each compressor owns its zstd
    contexts and a working buffer, so it serves one thread at a time; separate compressors may run
    on different threads at once. Failures come back as results with fixed texts; the compressor
    stays usable after one.
*/
template <typename ProviderType>
class ZCompressor : public ZCompressorBase
{
public:
    static constexpr bool usesDictionary = std::is_base_of_v<DictionaryProviderBase<void>, ProviderType>;

    static_assert (usesDictionary || std::is_same_v<ProviderType, NoDictionaryProvider<void>>,
                   "the provider must be NoDictionaryProvider<void> or derive from DictionaryProviderBase<void>");

    ZCompressor()
    {
        if constexpr (usesDictionary)
        {
            const auto& dictionaries = helpers::PreparedDictionaries<ProviderType>::get();
            compressionDictionary = dictionaries.forCompression;
            decompressionDictionary = dictionaries.forDecompression;
        }

        compressionContext = ZSTD_createCCtx();
        decompressionContext = ZSTD_createDCtx();

        if (compressionContext == nullptr || decompressionContext == nullptr)
        {
            freeContexts();
            throw std::bad_alloc();
        }
    }

    ~ZCompressor() override    { freeContexts(); }

    /** Compresses source (any of the four kinds) into target (a memory block or a file). */
    template <typename SourceType, typename TargetType>
    juce::Result compress (const SourceType& source, TargetType& target)
    {
        static_assert (helpers::isObjectKind<SourceType>, "unsupported source");
        static_assert (helpers::isCompressedForm<TargetType>, "the target must be a memory block or a file");

        juce::MemoryBlock bytes;

        if (auto r = helpers::toBytes (source, bytes); r.failed())
            return r;

        try
        {
            return helpers::fromBytes (compressRaw (bytes), target);
        }
        catch (const juce::String& message)
        {
            return juce::Result::fail (message);
        }
    }

    /** Expands the frame in source (a memory block or a file) into target (any of the four kinds).
        A frame in memory is read where it is, and the content is made in the working buffer and
        read from there, so a memory-block target costs no copy beyond zstd's own output. A
        target is left as it was when the frame cannot be expanded.
    */
    template <typename SourceType, typename TargetType>
    juce::Result expand (const SourceType& source, TargetType& target)
    {
        static_assert (helpers::isCompressedForm<SourceType>, "the source must be a memory block or a file");
        static_assert (helpers::isObjectKind<TargetType>, "unsupported target");

        if constexpr (std::is_same_v<SourceType, juce::MemoryBlock>)
        {
            return expandFrame (source, target);
        }
        else
        {
            juce::MemoryBlock frame;

            if (auto r = helpers::toBytes (source, frame); r.failed())
                return r;

            return expandFrame (frame, target);
        }
    }

    juce::Result expandToString (const juce::MemoryBlock& source, juce::String& target)
    {
        return expand (source, target);
    }

    /** Moves an object of one kind into another through the byte forms, without compression.
        Objects of the same kind are assigned: a file target then names the same file.
    */
    template <typename SourceType, typename TargetType>
    static juce::Result convert (const SourceType& source, TargetType& target)
    {
        static_assert (helpers::isObjectKind<SourceType> && helpers::isObjectKind<TargetType>, "unsupported kind");

        if constexpr (std::is_same_v<SourceType, TargetType>)
        {
            target = source;
            return juce::Result::ok();
        }
        else
        {
            juce::MemoryBlock bytes;

            if (auto r = helpers::toBytes (source, bytes); r.failed())
                return r;

            return helpers::fromBytes (bytes, target);
        }
    }

    /** One frame holding the bytes; throws the failure text as a `juce::String`. */
    juce::MemoryBlock compressRaw (const juce::MemoryBlock& bytes)
    {
        const auto* dictionary = compressionDictionary != nullptr ? compressionDictionary->getCompressionDictionary() : nullptr;
        const auto size = helpers::compressBlock (compressionContext, buffer, bytes, dictionary, compressionLevel);
        buffer.setSize (size);
        return buffer;
    }

    /** The bytes held in a frame; throws the failure text as a `juce::String`. */
    juce::MemoryBlock expandRaw (const juce::MemoryBlock& frame)
    {
        const auto size = expandIntoBuffer (frame);
        return { buffer.getData(), size };
    }

private:
    /** Expands the frame into the start of the working buffer and returns the content size;
        throws the failure text as a `juce::String`.
    */
    size_t expandIntoBuffer (const juce::MemoryBlock& frame)
    {
        const auto* dictionary = decompressionDictionary != nullptr ? decompressionDictionary->getDecompressionDictionary() : nullptr;
        return helpers::decompressBlock (frame, buffer, decompressionContext, dictionary);
    }

    template <typename TargetType>
    juce::Result expandFrame (const juce::MemoryBlock& frame, TargetType& target)
    {
        try
        {
            const auto size = expandIntoBuffer (frame);

            if constexpr (std::is_same_v<TargetType, juce::MemoryBlock>)
            {
                // The content changes hands instead of being copied; the buffer goes on with the
                // target's old block, so expanding into the same target again allocates nothing.
                buffer.setSize (size);
                target.swapWith (buffer);
                return juce::Result::ok();
            }
            else
            {
                return helpers::fromBytes (buffer.getData(), size, target);
            }
        }
        catch (const juce::String& message)
        {
            return juce::Result::fail (message);
        }
    }

    void freeContexts()
    {
        ZSTD_freeCCtx (compressionContext);
        ZSTD_freeDCtx (decompressionContext);
    }

    int compressionLevel = 19;
    juce::MemoryBlock buffer;
    ZSTD_CCtx* compressionContext = nullptr;
    ZSTD_DCtx* decompressionContext = nullptr;
    ZDictionary<juce::MemoryBlock>::Ptr compressionDictionary;
    ZDictionary<juce::MemoryBlock>::Ptr decompressionDictionary;

    JUCE_DECLARE_NON_COPYABLE (ZCompressor)
};

} // namespace zstd
