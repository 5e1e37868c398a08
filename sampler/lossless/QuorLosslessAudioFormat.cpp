#include "sampler/lossless/QuorLosslessAudioFormat.h"

namespace qlac
{

QuorLosslessAudioFormat::QuorLosslessAudioFormat()
    : juce::AudioFormat ("QLAC", ".qlac")
{
}

QuorLosslessAudioFormat::~QuorLosslessAudioFormat() = default;

juce::Array<int> QuorLosslessAudioFormat::getPossibleSampleRates()     { return { 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000 }; }
juce::Array<int> QuorLosslessAudioFormat::getPossibleBitDepths()       { return { 16, 24 }; }
bool QuorLosslessAudioFormat::canDoStereo()                            { return true; }
bool QuorLosslessAudioFormat::canDoMono()                              { return true; }
bool QuorLosslessAudioFormat::isCompressed()                           { return true; }

juce::AudioFormatReader* QuorLosslessAudioFormat::createReaderFor (juce::InputStream* sourceStream, bool deleteStreamIfOpeningFails)
{
    // Opening failed: the contract of AudioFormat says who owns the stream now.
    if (deleteStreamIfOpeningFails)
        delete sourceStream;

    return nullptr;
}

juce::AudioFormatWriter* QuorLosslessAudioFormat::createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                                                   const juce::StringPairArray&, int)
{
    return nullptr;
}

} // namespace qlac
