#include "sampler/lossless/QlacArchiver.h"

namespace qlac
{

namespace
{
    // The flags around the metadata block belong to the archive format.
    constexpr juce::int32 beginOfMetadata = 0;
    constexpr juce::int32 endOfMetadata = 1;

    void setProgress (double* target, double value)
    {
        if (target != nullptr)
            *target = value;
    }
}

QlacArchiver::QlacArchiver (Listener* listenerToUse, ExitRequest threadShouldExit)
    : listener (listenerToUse),
      exitRequest (std::move (threadShouldExit))
{
}

juce::Result QlacArchiver::readMetadataBlock (juce::InputStream& input, juce::String& jsonText, juce::var& metadata)
{
    jsonText = {};
    metadata = juce::var();

    if (input.getNumBytesRemaining() < 4 || input.readInt() != beginOfMetadata)
        return juce::Result::fail ("The archive does not start with a metadata block");

    juce::MemoryOutputStream text;
    bool terminated = false;

    while (! input.isExhausted())
    {
        const auto c = input.readByte();

        if (c == 0)
        {
            terminated = true;
            break;
        }

        text.writeByte (c);
    }

    if (! terminated)
        return juce::Result::fail ("The archive's metadata text is not terminated");

    if (input.getNumBytesRemaining() < 4 || input.readInt() != endOfMetadata)
        return juce::Result::fail ("The archive's metadata block is not closed");

    const auto parsedText = text.toUTF8();
    juce::var parsed;

    if (const auto r = juce::JSON::parse (parsedText, parsed); r.failed())
        return juce::Result::fail ("The archive's metadata is not valid JSON: " + r.getErrorMessage());

    jsonText = parsedText;
    metadata = parsed;
    return juce::Result::ok();
}

juce::var QlacArchiver::readMetadata (const juce::File& archive)
{
    juce::FileInputStream input (archive);

    if (! input.openedOk())
        return {};

    juce::BufferedInputStream buffered (input, 4096);
    juce::String text;
    juce::var metadata;

    readMetadataBlock (buffered, text, metadata);
    return metadata;
}

juce::Result QlacArchiver::extractSampleData (const ExtractionData& data)
{
    if (shouldExit())
        return fail ("The extraction was cancelled");

    juce::FileInputStream input (data.sourceFile);

    if (! input.openedOk())
        return fail ("Can't open the archive " + data.sourceFile.getFullPathName());

    if (listener != nullptr)
        listener->archiveStatus ("Reading " + data.sourceFile.getFileName());

    juce::String header;
    juce::var metadata;

    {
        juce::BufferedInputStream buffered (input, 4096);

        if (const auto r = readMetadataBlock (buffered, header, metadata); r.failed())
            return fail (r.getErrorMessage());
    }

    if (shouldExit())
        return fail ("The extraction was cancelled");

    if (! data.targetDirectory.createDirectory() || ! data.targetDirectory.isDirectory())
        return fail ("Can't create the folder " + data.targetDirectory.getFullPathName());

    const auto headerFile = data.targetDirectory.getChildFile (headerFileName);

    if (! headerFile.replaceWithText (header, false, false, nullptr))
        return fail ("Can't write " + headerFile.getFullPathName());

    if (listener != nullptr)
        listener->archiveDetail ("Wrote " + headerFile.getFileName());

    setProgress (data.progress, 1.0);
    setProgress (data.partProgress, 1.0);
    setProgress (data.totalProgress, 1.0);

    return juce::Result::ok();
}

juce::Result QlacArchiver::fail (const juce::String& text)
{
    if (listener != nullptr)
        listener->archiveError (text);

    return juce::Result::fail (text);
}

bool QlacArchiver::shouldExit() const
{
    return exitRequest != nullptr && exitRequest();
}

} // namespace qlac
