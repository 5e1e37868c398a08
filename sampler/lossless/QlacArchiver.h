#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace qlac
{

/** The reader of the system's sample archives (".qr1" files), as far as this build supports
    them: it reads the metadata block at the start of an archive and hands the archive's header
    to the expansion installation. The sample payload is not decoded yet, so extracting writes
    the header and no samples.

    Archive metadata block, at the start of the file: a 32-bit little-endian flag 0 (begin of
    metadata), a zero-terminated UTF-8 JSON text, a 32-bit little-endian flag 1 (end of
    metadata).

    One archiver per extraction, owned by whoever extracts (the expansion handler during an
    installation). It runs on the calling thread (the sample loading thread in the product) and
    tells its listener from there; the static metadata reader may be used on any thread but the
    audio thread.
*/
class QlacArchiver
{
public:
    /** Receives the texts of an extraction, on the extracting thread. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** What the extraction is doing now. */
        virtual void archiveStatus (const juce::String& text) = 0;

        /** A finer detail of the current step. */
        virtual void archiveDetail (const juce::String& text) = 0;

        /** Why the extraction failed. */
        virtual void archiveError (const juce::String& text) = 0;
    };

    /** One extraction: what to read, where to write and where to report the progress (each
        output may be null; each ends at 1 after a successful extraction).
    */
    struct ExtractionData
    {
        int option = 0;
        bool supportFullDynamics = false;
        juce::File sourceFile;
        juce::File targetDirectory;
        double* progress = nullptr;
        double* partProgress = nullptr;
        double* totalProgress = nullptr;
    };

    /** Answers whether the thread that the extraction watches was asked to exit. */
    using ExitRequest = std::function<bool()>;

    /** The listener may be null; an empty exit request never asks to stop. */
    QlacArchiver (Listener* listenerToUse, ExitRequest threadShouldExit);

    /** Reads the archive's metadata block and writes its JSON text as "header.dat" into the
        target folder (created when missing). A malformed block, a header that cannot be written
        or an exit request of the watched thread fails the extraction: the listener gets
        `archiveError` and the result carries the same text.
    */
    juce::Result extractSampleData (const ExtractionData& data);

    /** Reads the metadata block at the stream's position: on success the JSON text and its
        parsed value; otherwise a failure saying what is wrong, and both outputs are left empty.
    */
    static juce::Result readMetadataBlock (juce::InputStream& input, juce::String& jsonText, juce::var& metadata);

    /** The parsed metadata of the archive file; a void value when the file cannot be read or its
        metadata block is malformed.
    */
    static juce::var readMetadata (const juce::File& archive);

    /** The name of the extracted header file. */
    static constexpr const char* headerFileName = "header.dat";

private:
    juce::Result fail (const juce::String& text);
    bool shouldExit() const;

    Listener* listener;
    ExitRequest exitRequest;

    JUCE_DECLARE_NON_COPYABLE (QlacArchiver)
};

} // namespace qlac
