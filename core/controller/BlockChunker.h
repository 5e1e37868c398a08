#pragma once

#include "core/controller/MainController.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace quor
{

/** The entry for every host block: cuts a block longer than the chunk limit (the smaller of the
    maximum block size and the host block size) into consecutive chunks, gives each a view of its
    part of the audio and its own MIDI buffer with the events moved to the chunk's start, and has
    the controller process each chunk. The outgoing MIDI of the chunks goes back into the host's
    MIDI buffer at the chunks' offsets.

    Owned by the main controller; called by the frontend on the audio thread, once per host
    block. It copies no sample data and allocates only for blocks of 32 channels or more; its
    MIDI buffers are reused and keep their capacity.
*/
class MainController::BlockChunker
{
public:
    explicit BlockChunker (MainController* mainController);
    virtual ~BlockChunker() = default;

    /** Processes one host block in place: on return the buffer holds the rendered audio and the
        MIDI buffer the outgoing MIDI. A block that arrives before the controller was prepared
        is cleared and not processed.
    */
    void process (juce::AudioSampleBuffer& buffer, juce::MidiBuffer& midiMessages);

    MainController* getMainController() const noexcept   { return mc; }

protected:
    /** Hands one chunk to the controller. */
    virtual void processChunk (juce::AudioSampleBuffer& chunk, juce::MidiBuffer& chunkMidi);

private:
    /** Bytes of MIDI reserved up front, so that ordinary blocks never grow the buffers. */
    static constexpr int reservedMidiBytes = 8192;

    /** Channel pointers kept on the stack; more channels need a heap copy. */
    static constexpr int maxStackChannels = 32;

    void processInChunks (juce::AudioSampleBuffer& buffer, juce::MidiBuffer& midiMessages, int chunkLimit);

    MainController* mc;
    juce::MidiBuffer chunkMidi, outputMidi;

    JUCE_DECLARE_NON_COPYABLE (BlockChunker)
};

} // namespace quor
