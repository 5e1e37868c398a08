#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace qlac
{

/** The system's lossless sample format (".qlac" files and monolith sample data), registered
    with the audio format managers of the audio-file pool and of every expansion after the
    platform's basic formats, without becoming their default.

    This build has no decoder or encoder for the format yet: it declares its name and file
    extension so that format managers and file filters know it, and it makes no readers or
    writers, so a format manager passes such data on to its other formats. Stateless; any thread.
*/
class QuorLosslessAudioFormat : public juce::AudioFormat
{
public:
    QuorLosslessAudioFormat();
    ~QuorLosslessAudioFormat() override;

    juce::Array<int> getPossibleSampleRates() override;
    juce::Array<int> getPossibleBitDepths() override;
    bool canDoStereo() override;
    bool canDoMono() override;
    bool isCompressed() override;

    /** No reader; the stream is deleted only when the caller asks for that on failure. */
    juce::AudioFormatReader* createReaderFor (juce::InputStream* sourceStream, bool deleteStreamIfOpeningFails) override;

    /** No writer: the stream stays with the caller. */
    juce::AudioFormatWriter* createWriterFor (juce::OutputStream* streamToWriteTo, double sampleRateToUse,
                                              unsigned int numberOfChannels, int bitsPerSample,
                                              const juce::StringPairArray& metadataValues, int qualityOptionIndex) override;

    using juce::AudioFormat::createWriterFor;

private:
    JUCE_DECLARE_NON_COPYABLE (QuorLosslessAudioFormat)
};

} // namespace qlac
