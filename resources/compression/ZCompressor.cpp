#include "resources/compression/ZCompressor.h"

#include <cstring>

namespace zstd::helpers
{
namespace
{
    const char* const writingFailed = "Writing to memory failed";
    const char* const creationFailed = "Creation from memory failed";

    /** Byte forms are collected in a stream that starts with room for 256 bytes. */
    constexpr size_t initialStreamSize = 256;

    /** Walks the binary stream form of a value tree without building it and tells whether every
        count in it can be met by the bytes that follow. JUCE's reader trusts the counts (it
        reserves room for the number of children the data claims), so corrupt data is refused
        here before it gets there.
    */
    class ValueTreeStreamCheck
    {
    public:
        ValueTreeStreamCheck (const void* data, size_t numBytes)
            : position (static_cast<const juce::uint8*> (data)), end (position + numBytes)
        {
        }

        bool isPlausible()
        {
            return numBytesLeft() > 0 && tree (0);
        }

    private:
        /** Real trees are a few dozen levels deep at most; the limit keeps the recursion of the
            check and of JUCE's reader off the end of the stack.
        */
        static constexpr int maximumDepth = 256;

        size_t numBytesLeft() const noexcept    { return static_cast<size_t> (end - position); }

        bool skip (size_t numBytes)
        {
            if (numBytes > numBytesLeft())
                return false;

            position += numBytes;
            return true;
        }

        bool text (bool& isEmpty)
        {
            const auto* zero = static_cast<const juce::uint8*> (std::memchr (position, 0, numBytesLeft()));

            if (zero == nullptr)
                return false;

            isEmpty = zero == position;
            position = zero + 1;
            return true;
        }

        bool count (int& value)
        {
            if (numBytesLeft() == 0)
                return false;

            const auto head = *position++;
            const auto numBytes = static_cast<size_t> (head & 0x7f);

            if (numBytes > 4 || numBytes > numBytesLeft())
                return false;

            juce::uint32 magnitude = 0;

            for (size_t i = 0; i < numBytes; ++i)
                magnitude |= static_cast<juce::uint32> (position[i]) << (8 * i);

            position += numBytes;

            // A count is never negative, and every item it counts takes at least one byte.
            if ((head & 0x80) != 0 || magnitude > numBytesLeft())
                return false;

            value = static_cast<int> (magnitude);
            return true;
        }

        bool var (int depth)
        {
            int numBytes = 0;

            if (! count (numBytes))
                return false;

            if (numBytes == 0)
                return true;

            constexpr juce::uint8 arrayMarker = 7;

            if (numBytesLeft() == 0 || depth > maximumDepth)
                return false;

            if (*position++ != arrayMarker)
                return skip (static_cast<size_t> (numBytes - 1));

            int numElements = 0;

            if (! count (numElements))
                return false;

            for (int i = 0; i < numElements; ++i)
                if (! var (depth + 1))
                    return false;

            return true;
        }

        bool tree (int depth)
        {
            bool typeIsEmpty = false;

            if (depth > maximumDepth || ! text (typeIsEmpty))
                return false;

            // JUCE's reader stops at a tree without a type and ignores what follows.
            if (typeIsEmpty)
            {
                finished = true;
                return true;
            }

            int numProperties = 0;

            if (! count (numProperties))
                return false;

            for (int i = 0; i < numProperties; ++i)
            {
                bool nameIsEmpty = false;

                if (! text (nameIsEmpty) || ! var (depth))
                    return false;
            }

            int numChildren = 0;

            if (! count (numChildren))
                return false;

            for (int i = 0; i < numChildren && ! finished; ++i)
                if (! tree (depth + 1))
                    return false;

            return true;
        }

        const juce::uint8* position;
        const juce::uint8* const end;
        bool finished = false;
    };

    juce::Result collect (juce::MemoryOutputStream& stream, bool written, juce::MemoryBlock& bytes)
    {
        if (! written)
            return juce::Result::fail (writingFailed);

        bytes = stream.getMemoryBlock();
        return juce::Result::ok();
    }
} // namespace

size_t compressBlock (ZSTD_CCtx* context, juce::MemoryBlock& target, const juce::MemoryBlock& source,
                      const ZSTD_CDict* dictionary, int compressionLevel)
{
    // The worst-case bound, so that incompressible data still fits.
    const auto capacity = ZSTD_compressBound (source.getSize());

    if (target.getSize() < capacity)
        target.setSize (capacity, true);

    const auto result = dictionary != nullptr
        ? ZSTD_compress_usingCDict (context, target.getData(), target.getSize(), source.getData(), source.getSize(), dictionary)
        : ZSTD_compressCCtx (context, target.getData(), target.getSize(), source.getData(), source.getSize(), compressionLevel);

    checkResult (result);
    return result;
}

size_t decompressBlock (const juce::MemoryBlock& source, juce::MemoryBlock& target, ZSTD_DCtx* context,
                        const ZSTD_DDict* dictionary)
{
    const auto contentSize = getDecompressedSize (source.getData(), source.getSize());

    if (target.getSize() < contentSize)
        target.setSize (contentSize);

    const auto result = ZSTD_decompress_usingDDict (context, target.getData(), contentSize,
                                                    source.getData(), source.getSize(), dictionary);
    checkResult (result);
    return result;
}

size_t getDecompressedSize (const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes == 0)
        throw juce::String ("Can't resolve content size");

    const auto contentSize = ZSTD_getFrameContentSize (data, numBytes);

    if (contentSize == ZSTD_CONTENTSIZE_ERROR || contentSize == ZSTD_CONTENTSIZE_UNKNOWN)
        throw juce::String ("Can't resolve content size");

    if (contentSize > maximumContentSize)
        throw juce::String ("Content size too large");

    return static_cast<size_t> (contentSize);
}

bool readValueTree (const void* data, size_t numBytes, juce::ValueTree& target)
{
    if (ValueTreeStreamCheck (data, numBytes).isPlausible())
        target = juce::ValueTree::readFromData (data, numBytes);
    else
        target = {};

    return target.isValid();
}

void checkResult (size_t code)
{
    if (ZSTD_isError (code))
        throw juce::String (ZSTD_getErrorName (code));
}

juce::Result toBytes (const juce::ValueTree& source, juce::MemoryBlock& bytes)
{
    juce::MemoryOutputStream stream (initialStreamSize);
    source.writeToStream (stream);
    return collect (stream, true, bytes);
}

juce::Result toBytes (const juce::String& source, juce::MemoryBlock& bytes)
{
    juce::MemoryOutputStream stream (initialStreamSize);
    const auto written = stream.writeString (source);
    return collect (stream, written, bytes);
}

juce::Result toBytes (const juce::File& source, juce::MemoryBlock& bytes)
{
    juce::MemoryOutputStream stream (initialStreamSize);
    juce::FileInputStream input (source);

    const auto numCopied = input.openedOk() ? stream.writeFromInputStream (input, source.getSize()) : 0;

    // The size is taken again: a file that changes while it is read is refused.
    return collect (stream, numCopied == source.getSize(), bytes);
}

juce::Result toBytes (const juce::MemoryBlock& source, juce::MemoryBlock& bytes)
{
    juce::MemoryOutputStream stream (initialStreamSize);
    const auto written = stream.write (source.getData(), source.getSize());
    return collect (stream, written, bytes);
}

juce::Result fromBytes (const juce::MemoryBlock& bytes, juce::ValueTree& target)
{
    return fromBytes (bytes.getData(), bytes.getSize(), target);
}

juce::Result fromBytes (const juce::MemoryBlock& bytes, juce::String& target)
{
    return fromBytes (bytes.getData(), bytes.getSize(), target);
}

juce::Result fromBytes (const juce::MemoryBlock& bytes, juce::File& target)
{
    return fromBytes (bytes.getData(), bytes.getSize(), target);
}

juce::Result fromBytes (const juce::MemoryBlock& bytes, juce::MemoryBlock& target)
{
    target = bytes;
    return juce::Result::ok();
}

juce::Result fromBytes (const void* data, size_t numBytes, juce::ValueTree& target)
{
    if (! readValueTree (data, numBytes, target))
        return juce::Result::fail (creationFailed);

    return juce::Result::ok();
}

juce::Result fromBytes (const void* data, size_t numBytes, juce::String& target)
{
    const auto* text = static_cast<const char*> (data);
    const auto* zero = text != nullptr ? static_cast<const char*> (std::memchr (text, 0, numBytes)) : nullptr;
    const auto length = zero != nullptr ? static_cast<size_t> (zero - text) : numBytes;

    target = {};

    if (length == 0 || ! juce::CharPointer_UTF8::isValidString (text, static_cast<int> (length)))
        return juce::Result::fail (creationFailed);

    target = juce::String::fromUTF8 (text, static_cast<int> (length));
    return juce::Result::ok();
}

juce::Result fromBytes (const void* data, size_t numBytes, juce::File& target)
{
    if (! target.existsAsFile())
        target.create();

    if (! target.replaceWithData (data, numBytes))
        return juce::Result::fail (creationFailed);

    return juce::Result::ok();
}

} // namespace zstd::helpers
