#include "core/controller/BlockChunker.h"

namespace quor
{

MainController::BlockChunker::BlockChunker (MainController* mainController)
    : mc (mainController)
{
    chunkMidi.ensureSize (reservedMidiBytes);
    outputMidi.ensureSize (reservedMidiBytes);
}

void MainController::BlockChunker::process (juce::AudioSampleBuffer& buffer, juce::MidiBuffer& midiMessages)
{
    const auto chunkLimit = mc->getChunkLimit();

    // Without a preparation there is no limit to cut by, and the module tree is not ready.
    if (chunkLimit <= 0)
    {
        buffer.clear();
        midiMessages.clear();
        return;
    }

    if (buffer.getNumSamples() <= chunkLimit)
    {
        processChunk (buffer, midiMessages);
        return;
    }

    processInChunks (buffer, midiMessages, chunkLimit);
}

void MainController::BlockChunker::processChunk (juce::AudioSampleBuffer& chunk, juce::MidiBuffer& midi)
{
    mc->processChunk (chunk, midi);
}

void MainController::BlockChunker::processInChunks (juce::AudioSampleBuffer& buffer, juce::MidiBuffer& midiMessages, int chunkLimit)
{
    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();

    float* stackChannels[maxStackChannels] = {};
    juce::HeapBlock<float*> heapChannels;
    float** channels = stackChannels;

    if (numChannels > maxStackChannels)
    {
        heapChannels.malloc ((size_t) numChannels);
        channels = heapChannels.get();
    }

    auto* const* hostChannels = buffer.getArrayOfWritePointers();

    for (int c = 0; c < numChannels; ++c)
        channels[c] = hostChannels[c];

    // The chunks write into the host's memory through views that the buffer knows nothing of.
    buffer.setNotClear();

    outputMidi.clear();

    for (int offset = 0; offset < numSamples;)
    {
        const auto length = juce::jmin (chunkLimit, numSamples - offset);
        mc->chunkOffset = offset;

        juce::AudioSampleBuffer chunk (channels, numChannels, length);

        chunkMidi.clear();

        for (const auto m : midiMessages)
        {
            if (m.samplePosition < offset)
                continue;

            if (m.samplePosition >= offset + length)
                break;

            chunkMidi.addEvent (m.data, m.numBytes, m.samplePosition - offset);
        }

        for (int c = 0; c < numChannels; ++c)
            channels[c] += length;

        processChunk (chunk, chunkMidi);

        for (const auto m : chunkMidi)
            outputMidi.addEvent (m.data, m.numBytes, m.samplePosition + offset);

        offset += length;
    }

    mc->chunkOffset = 0;

    // Copied rather than swapped, so that the reserved capacity stays with the chunker.
    midiMessages.clear();
    midiMessages.addEvents (outputMidi, 0, -1, 0);
    outputMidi.clear();
}

} // namespace quor
