#pragma once

#include <juce_core/juce_core.h>

namespace quor::test
{

/** Writes a sample archive as the archiver expects it: begin flag, the zero-terminated text,
    end flag, then the payload bytes. Flags other than 0 and 1 make a malformed block.
*/
inline void writeTestArchive (const juce::File& file, const juce::String& metadataText,
                              juce::int32 beginFlag = 0, juce::int32 endFlag = 1,
                              const juce::String& payload = "payload")
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    out.writeInt (beginFlag);
    out.write (metadataText.toRawUTF8(), metadataText.getNumBytesAsUTF8());
    out.writeByte (0);
    out.writeInt (endFlag);
    out.writeText (payload, false, false, nullptr);
}

} // namespace quor::test
