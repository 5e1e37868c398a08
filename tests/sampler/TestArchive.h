#pragma once

#include <juce_core/juce_core.h>

namespace quor::test
{

/** Writes sample archives for tests, section by section, in the archive layout: flags as 32-bit
    and lengths as 64-bit little-endian integers, strings as UTF-8 with a zero byte.

    @code
    TestArchive (file).metadata (R"({"QxiName":"Pack"})").header ("info").end();
    @endcode
*/
class TestArchive
{
public:
    explicit TestArchive (const juce::File& file) : archiveFile (file)
    {
        file.deleteFile();
        out = std::make_unique<juce::FileOutputStream> (file);
    }

    TestArchive& flag (int value)                      { out->writeInt (value); return *this; }
    TestArchive& string (const juce::String& text)     { out->write (text.toRawUTF8(), text.getNumBytesAsUTF8()); out->writeByte (0); return *this; }
    TestArchive& length (juce::int64 numBytes)         { out->writeInt64 (numBytes); return *this; }
    TestArchive& bytes (const juce::MemoryBlock& b)
    {
        if (! b.isEmpty())
            out->write (b.getData(), b.getSize());

        return *this;
    }

    TestArchive& metadata (const juce::String& json, int beginFlag = 0, int endFlag = 1)
    {
        return flag (beginFlag).string (json).flag (endFlag);
    }

    TestArchive& header (const juce::String& text)
    {
        return flag (13).length ((juce::int64) text.getNumBytesAsUTF8()).bytes (asBytes (text)).flag (14);
    }

    TestArchive& additionalFile (const juce::String& name, const juce::String& text)
    {
        return flag (15).length ((juce::int64) text.getNumBytesAsUTF8()).string (name).bytes (asBytes (text)).flag (16);
    }

    /** A monolith entry whose data is written in one piece. */
    TestArchive& monolith (const juce::String& name, const juce::String& isoTime, const juce::MemoryBlock& flacData)
    {
        return flag (2).string (name).flag (3).flag (4).string (isoTime).flag (5)
              .flag (6).length ((juce::int64) flacData.getSize()).flag (7).flag (8).bytes (flacData).flag (9);
    }

    /** The end of the archive; closes the file. */
    void end()
    {
        flag (12);
        out.reset();
    }

    static juce::MemoryBlock asBytes (const juce::String& text)    { return { text.toRawUTF8(), text.getNumBytesAsUTF8() }; }

private:
    juce::File archiveFile;
    std::unique_ptr<juce::FileOutputStream> out;
};

} // namespace quor::test
