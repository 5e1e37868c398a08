#include "sampler/lossless/QlacArchiver.h"

#include "sampler/lossless/QuorLosslessAudioFormat.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace qlac
{

namespace
{
constexpr int streamBufferSize = 16384;
constexpr int decodeBlockSize = 262144;
const juce::String readError ("Read error");

void setProgress (double* target, double value)
{
    if (target != nullptr)
        *target = value;
}

/** An output file that holds exactly what is written to it, whatever was there before. */
std::unique_ptr<juce::FileOutputStream> createEmptyOutput (const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    auto out = std::make_unique<juce::FileOutputStream> (file, streamBufferSize);

    if (! out->openedOk() || ! out->setPosition (0) || out->truncate().failed())
        return nullptr;

    return out;
}

/** The file that an archive names relative to the target folder, or none when the name would
    lead outside it.
*/
juce::File resolveInside (const juce::File& targetDirectory, const juce::String& relativeName)
{
    if (relativeName.isEmpty() || juce::File::isAbsolutePath (relativeName) || relativeName.startsWithChar ('~'))
        return {};

    const auto file = targetDirectory.getChildFile (relativeName);
    return file.isAChildOf (targetDirectory) ? file : juce::File();
}
} // namespace

QlacArchiver::QlacArchiver (Listener* listenerToUse, StopRequest threadShouldExit)
    : listener (listenerToUse),
      stopRequest (std::move (threadShouldExit))
{
}

//==============================================================================
juce::String QlacArchiver::getFlagName (int flag)
{
    static const char* const names[] = { "BeginMetadata", "EndMetadata", "BeginName", "EndName", "BeginTime", "EndTime",
                                         "BeginMonolithLength", "EndMonolithLength", "BeginMonolith", "EndMonolith",
                                         "SplitMonolith", "ResumeMonolith", "EndOfArchive" };

    return juce::isPositiveAndBelow (flag, (int) juce::numElementsInArray (names)) ? names[flag] : "Undefined";
}

int QlacArchiver::readFlag (juce::InputStream& input)
{
    const auto flag = input.readInt();
    detail ("    R " + getFlagName (flag));
    return flag;
}

bool QlacArchiver::checkFlag (Listener* l, juce::InputStream* input, int expectedFlag)
{
    if (l != nullptr)
        l->detailMessage ("    R " + getFlagName (expectedFlag));

    return input != nullptr && input->readInt() == expectedFlag;
}

juce::File QlacArchiver::getPartFile (const juce::File& archive, int partIndex) const
{
    const auto part = archive.getSiblingFile (archive.getFileNameWithoutExtension() + ".qr" + juce::String (partIndex));

    if (listener != nullptr)
        listener->detailMessage ("New Part " + part.getFileName());

    return part;
}

//==============================================================================
juce::Result QlacArchiver::readMetadataBlock (juce::InputStream& input, juce::String& jsonText, juce::var& metadata)
{
    jsonText = {};
    metadata = juce::var();

    if (input.getNumBytesRemaining() < 4 || input.readInt() != BeginMetadata)
        return juce::Result::fail ("The archive does not start with a metadata block");

    const auto text = input.readString();

    if (input.getNumBytesRemaining() < 4 || input.readInt() != EndMetadata)
        return juce::Result::fail ("The archive's metadata block is not closed");

    juce::var parsed;

    if (const auto r = juce::JSON::parse (text, parsed); r.failed())
        return juce::Result::fail ("The archive's metadata is not valid JSON: " + r.getErrorMessage());

    jsonText = text;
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

//==============================================================================
bool QlacArchiver::extractSampleData (const ExtractionOptions& options)
{
    if (! options.targetDirectory.isDirectory() && options.targetDirectory.createDirectory().failed())
        status ("Can't create target directory");

    const auto numParts = juce::jmax (1, options.sourceFile.getParentDirectory()
                                                .getNumberOfChildFiles (juce::File::findFiles, options.sourceFile.getFileNameWithoutExtension() + ".*"));

    // A source that does not open reads as zeros, which fails at the end of the metadata.
    std::unique_ptr<juce::InputStream> input = std::make_unique<juce::FileInputStream> (options.sourceFile);

    if (! checkFlag (listener, input.get(), BeginMetadata))
        return fail (readError);

    const auto metadataText = input->readString();

    if (! checkFlag (listener, input.get(), EndMetadata))
        return fail (readError);

    detail (metadataText);
    currentFlag = readFlag (*input);

    if (currentFlag == BeginHeaderFile)
    {
        detail ("    Read Header file");
        const auto numBytes = input->readInt64();
        detail (juce::String (numBytes) + " bytes");

        if (! extractFile (*input, options.targetDirectory.getChildFile (headerFileName), numBytes)
            || ! checkFlag (listener, input.get(), EndHeaderFile))
            return fail (readError);

        currentFlag = readFlag (*input);
    }

    while (currentFlag == BeginAdditionalFile)
    {
        detail ("    Read Additional file");
        const auto numBytes = input->readInt64();
        detail (juce::String (numBytes) + " bytes");

        const auto name = input->readString();
        const auto target = resolveInside (options.targetDirectory, name);

        if (target == juce::File())
            return fail ("Invalid file name in the archive: " + name);

        if (! extractFile (*input, target, numBytes) || ! checkFlag (listener, input.get(), EndAdditionalFile))
            return fail (readError);

        currentFlag = readFlag (*input);
    }

    int partIndex = 1;

    while (currentFlag == BeginName)
        if (extractMonolith (input, options, partIndex, numParts) == EntryResult::failed)
            return false;

    return true;
}

QlacArchiver::EntryResult QlacArchiver::extractMonolith (std::unique_ptr<juce::InputStream>& input, const ExtractionOptions& options,
                                                         int& partIndex, int numParts)
{
    const auto failRead = [this] { fail (readError); return EntryResult::failed; };

    const auto name = input->readString();

    if (! checkFlag (listener, input.get(), EndName))
        return failRead();

    detail ("  Reading Monolith " + name);
    status ("Extracting " + name);

    const auto partProgress = input->getTotalLength() > 0 ? (double) input->getPosition() / (double) input->getTotalLength() : 0.0;
    setProgress (options.partProgress, partProgress);
    setProgress (options.totalProgress, (double) (partIndex - 1) / numParts + partProgress / numParts);

    if (! checkFlag (listener, input.get(), BeginTime))
        return failRead();

    const auto archivedTime = juce::Time::fromISO8601 (input->readString()).toMilliseconds();

    if (! checkFlag (listener, input.get(), EndTime))
        return failRead();

    if (shouldStop())
        return EntryResult::failed;

    const auto target = resolveInside (options.targetDirectory, name);

    if (target == juce::File())
    {
        fail ("Invalid file name in the archive: " + name);
        return EntryResult::failed;
    }

    bool shouldWrite = ! target.existsAsFile() || options.overwriteMode != LeaveExistingFiles;

    if (target.existsAsFile() && options.overwriteMode == ForceOverwrite)
    {
        target.deleteFile();
    }
    else if (target.existsAsFile() && options.overwriteMode == OverwriteIfNewer)
    {
        shouldWrite = archivedTime > target.getCreationTime().toMilliseconds();

        if (shouldWrite)
            target.deleteFile();
    }

    if (shouldStop())
        return EntryResult::failed;

    /** Reads the entry's data pieces across part files into `output`, or skips them. */
    const auto readPieces = [&] (juce::OutputStream* output) -> bool
    {
        if (! checkFlag (listener, input.get(), BeginMonolithLength))
            return false;

        auto numBytes = input->readInt64();

        if (! checkFlag (listener, input.get(), EndMonolithLength) || ! checkFlag (listener, input.get(), BeginMonolith))
            return false;

        while (true)
        {
            if (! (output != nullptr ? copyBytes (*input, *output, numBytes) : skipBytes (*input, numBytes)))
                return false;

            currentFlag = readFlag (*input);

            if (currentFlag != SplitMonolith)
                return true;

            input = std::make_unique<juce::FileInputStream> (getPartFile (options.sourceFile, ++partIndex));

            if (! checkFlag (listener, input.get(), BeginMonolithLength))
                return false;

            numBytes = input->readInt64();

            if (! checkFlag (listener, input.get(), EndMonolithLength) || shouldStop() || ! checkFlag (listener, input.get(), ResumeMonolith))
                return false;
        }
    };

    if (! shouldWrite && ! options.skipDecoding)
    {
        detail ("  Skipping File ");

        if (! readPieces (nullptr))
            return shouldStop() ? EntryResult::failed : failRead();

        currentFlag = readFlag (*input);
        return EntryResult::ok;
    }

    detail ("  Overwriting File ");
    target.getParentDirectory().createDirectory();
    auto tempFile = target.getSiblingFile ("TmpFlac.flac");

    if (tempFile.exists())
        tempFile = tempFile.getNonexistentSibling (false);

    {
        auto tempOutput = createEmptyOutput (tempFile);

        if (tempOutput == nullptr)
        {
            fail ("File write error for " + tempFile.getFileName());
            return EntryResult::failed;
        }

        status ("Creating temp file");

        if (! readPieces (tempOutput.get()))
        {
            tempOutput.reset();
            tempFile.deleteFile();
            return shouldStop() ? EntryResult::failed : failRead();
        }

        if (shouldStop())
        {
            tempOutput.reset();
            tempFile.deleteFile();
            return EntryResult::failed;
        }

        tempOutput->flush();
    }

    juce::FlacAudioFormat flac;
    std::unique_ptr<juce::AudioFormatReader> reader (flac.createReaderFor (new juce::FileInputStream (tempFile), true));

    if (reader == nullptr)
        return EntryResult::failed;

    const auto length = (juce::int64) reader->lengthInSamples;
    const auto numChannels = (int) reader->numChannels;

    detail ("    Samplerate: " + juce::String (reader->sampleRate, 1));
    detail ("    Channels: " + juce::String (numChannels));
    detail ("    Length: " + juce::String (length));

    const auto finishEntry = [&] (EntryResult result)
    {
        reader.reset();
        tempFile.deleteFile();
        return result;
    };

    std::unique_ptr<juce::AudioFormatWriter> writer;

    if (! options.skipDecoding)
    {
        QuorLosslessAudioFormat lossless;
        auto output = createEmptyOutput (target);

        if (output != nullptr)
        {
            writer.reset (lossless.createWriterFor (output.get(), reader->sampleRate, (unsigned int) numChannels, 16, {}, 0));

            if (writer != nullptr)
                output.release();    // the writer owns it now
        }

        status ("Decompressing " + name);

        // Without a writer there is nowhere to put the samples: that must not pass as success.
        if (writer == nullptr)
        {
            target.deleteFile();
            fail ("File write error for " + target.getFileName());
            return finishEntry (EntryResult::failed);
        }
    }

    if (shouldStop())
        return finishEntry (EntryResult::failed);

    juce::AudioBuffer<float> block (numChannels, options.skipDecoding ? 0 : decodeBlockSize);

    for (juce::int64 offset = 0; offset < length; offset += decodeBlockSize)
    {
        if (shouldStop())
            return finishEntry (EntryResult::failed);

        if (writer != nullptr)
        {
            const auto numSamples = (int) juce::jmin ((juce::int64) decodeBlockSize, length - offset);
            reader->read (&block, 0, numSamples, offset, true, true);

            if (! writer->writeFromFloatArrays (block.getArrayOfReadPointers(), numChannels, numSamples))
            {
                fail ("File write error for " + target.getFileName());
                return finishEntry (EntryResult::failed);
            }
        }

        setProgress (options.progress, (double) offset / (double) length);
    }

    if (writer != nullptr)
    {
        if (! writer->flush())
        {
            fail ("File write error: Flushing file " + target.getFileName());
            return finishEntry (EntryResult::failed);
        }

        if (shouldStop())
            return finishEntry (EntryResult::failed);

        writer.reset();
    }

    finishEntry (EntryResult::ok);
    currentFlag = readFlag (*input);
    return EntryResult::ok;
}

//==============================================================================
bool QlacArchiver::copyBytes (juce::InputStream& input, juce::OutputStream& output, juce::int64 numBytes)
{
    if (numBytes < 0 || numBytes > input.getNumBytesRemaining())
        return false;

    return output.writeFromInputStream (input, numBytes) == numBytes;
}

bool QlacArchiver::skipBytes (juce::InputStream& input, juce::int64 numBytes)
{
    if (numBytes < 0 || numBytes > input.getNumBytesRemaining())
        return false;

    input.skipNextBytes (numBytes);
    return true;
}

bool QlacArchiver::extractFile (juce::InputStream& input, const juce::File& target, juce::int64 numBytes)
{
    auto output = createEmptyOutput (target);
    return output != nullptr && copyBytes (input, *output, numBytes);
}

bool QlacArchiver::fail (const juce::String& criticalMessage)
{
    if (listener != nullptr)
        listener->criticalError (criticalMessage);

    return false;
}

bool QlacArchiver::shouldStop() const
{
    return stopRequest != nullptr && stopRequest();
}

void QlacArchiver::status (const juce::String& message)
{
    if (listener != nullptr)
        listener->statusMessage (message);
}

void QlacArchiver::detail (const juce::String& message)
{
    if (listener != nullptr)
        listener->detailMessage (message);
}

} // namespace qlac
