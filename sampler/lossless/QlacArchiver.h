#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace qlac
{

/** Unpacks a sample archive (a ".qr1" file, continued in ".qr2", ".qr3", ... part files): its
    metadata, its header file ("header.dat"), its additional files and its monolith sample files,
    which the archive stores as FLAC and the extraction writes in the system's lossless format.

    Layout (integers little-endian; a flag is a 32-bit `Flag`, a length 64 bits, a string UTF-8
    up to a zero byte): BeginMetadata, the metadata JSON string, EndMetadata; optionally
    BeginHeaderFile, length, bytes, EndHeaderFile; any number of BeginAdditionalFile, length,
    name, bytes, EndAdditionalFile; any number of monolith entries (BeginName, name, EndName,
    BeginTime, ISO 8601 time, EndTime, BeginMonolithLength, length, EndMonolithLength,
    BeginMonolith, FLAC bytes, EndMonolith, where SplitMonolith ends a piece that the next part
    file continues with BeginMonolithLength, length, EndMonolithLength, ResumeMonolith, bytes);
    then EndOfArchive.

    This build has no lossless writer yet, so a monolith entry that is to be written fails the
    extraction with a write error; archives without monoliths extract completely.

    Made on the stack of the thread that extracts (a worker thread), which it polls for a stop
    request; its listener is told on that thread. The static metadata readers may be used on any
    thread but the audio thread.
*/
class QlacArchiver
{
public:
    /** Receives the texts of an extraction, on the extracting thread. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** A short status line for the user. */
        virtual void statusMessage (const juce::String& message) = 0;

        /** A line for the extraction log. */
        virtual void detailMessage (const juce::String& message) = 0;

        /** An error that ends the extraction. */
        virtual void criticalError (const juce::String& message) = 0;
    };

    /** The section flags of an archive. */
    enum Flag
    {
        BeginMetadata = 0,
        EndMetadata,
        BeginName,
        EndName,
        BeginTime,
        EndTime,
        BeginMonolithLength,
        EndMonolithLength,
        BeginMonolith,
        EndMonolith,
        SplitMonolith,
        ResumeMonolith,
        EndOfArchive,
        BeginHeaderFile,
        EndHeaderFile,
        BeginAdditionalFile,
        EndAdditionalFile,
        numFlags
    };

    /** What happens to monolith files that exist already. */
    enum OverwriteMode
    {
        OverwriteIfNewer = 0,
        LeaveExistingFiles,
        ForceOverwrite
    };

    /** One extraction. The progress values are written on the extracting thread and may be
        polled by an interface; each may be null.
    */
    struct ExtractionOptions
    {
        int overwriteMode = OverwriteIfNewer;
        bool supportFullDynamics = false;
        juce::File sourceFile;
        juce::File targetDirectory;
        double* progress = nullptr;
        double* partProgress = nullptr;
        double* totalProgress = nullptr;
        bool skipDecoding = false;
    };

    /** Answers whether the extracting thread was asked to stop. */
    using StopRequest = std::function<bool()>;

    /** The listener may be null; an empty stop request never asks to stop. */
    QlacArchiver (Listener* listenerToUse, StopRequest threadShouldExit);

    /** Runs the whole extraction on the calling thread; true when the archive was read to its
        end without an error or a stop request.
    */
    bool extractSampleData (const ExtractionOptions& options);

    /** Reads one flag and logs its name. */
    int readFlag (juce::InputStream& input);

    /** Logs the expected flag's name, then reads one flag and tells whether it was that one; a
        null stream gives false.
    */
    static bool checkFlag (Listener* listener, juce::InputStream* input, int expectedFlag);

    /** The part file of the archive with the index ("Piano.qr1", 2 gives "Piano.qr2"). */
    juce::File getPartFile (const juce::File& archive, int partIndex) const;

    /** The name of a flag in the extraction log; "Undefined" for flags without one. */
    static juce::String getFlagName (int flag);

    /** Reads the metadata block at the stream's position: BeginMetadata, the JSON string and
        EndMetadata. On success the text and its parsed value; otherwise a failure saying what is
        wrong, and both outputs are empty.
    */
    static juce::Result readMetadataBlock (juce::InputStream& input, juce::String& jsonText, juce::var& metadata);

    /** The parsed metadata of the archive file; a void value when the file cannot be read or its
        metadata block is malformed.
    */
    static juce::var readMetadata (const juce::File& archive);

    /** The name of the extracted header file. */
    static constexpr const char* headerFileName = "header.dat";

    /** The last flag read; 17 before the first one. */
    int getCurrentFlag() const noexcept      { return currentFlag; }

private:
    enum class EntryResult { ok, failed };

    bool fail (const juce::String& criticalMessage);
    bool shouldStop() const;
    void status (const juce::String& message);
    void detail (const juce::String& message);

    static bool copyBytes (juce::InputStream& input, juce::OutputStream& output, juce::int64 numBytes);
    static bool skipBytes (juce::InputStream& input, juce::int64 numBytes);
    bool extractFile (juce::InputStream& input, const juce::File& target, juce::int64 numBytes);
    EntryResult extractMonolith (std::unique_ptr<juce::InputStream>& input, const ExtractionOptions& options, int& partIndex, int numParts);

    Listener* listener;
    StopRequest stopRequest;
    int currentFlag = 17;

    JUCE_DECLARE_NON_COPYABLE (QlacArchiver)
};

} // namespace qlac
