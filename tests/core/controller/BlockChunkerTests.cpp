#include "core/controller/BlockChunker.h"
#include "TestController.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
using quor::MainController;

/** Records what each chunk receives instead of rendering it, and answers every chunk with one
    outgoing note at its second sample whose number is the chunk's index.
*/
struct RecordingChunker : public MainController::BlockChunker
{
    using BlockChunker::BlockChunker;

    struct Chunk
    {
        int length = 0;
        int offset = 0;
        const float* firstSample = nullptr;
        std::vector<std::pair<int, int>> events;   // position, note number
    };

    void processChunk (juce::AudioSampleBuffer& chunk, juce::MidiBuffer& midi) override
    {
        Chunk c;
        c.length = chunk.getNumSamples();
        c.offset = getMainController()->getChunkOffset();
        c.firstSample = chunk.getNumChannels() > 0 ? chunk.getReadPointer (0) : nullptr;

        for (const auto m : midi)
            c.events.emplace_back (m.samplePosition, m.getMessage().getNoteNumber());

        // Marks the chunk's samples, so the test sees that the chunk wrote the host's memory.
        for (int ch = 0; ch < chunk.getNumChannels(); ++ch)
            juce::FloatVectorOperations::fill (chunk.getWritePointer (ch), (float) (chunks.size() + 1), c.length);

        midi.clear();
        midi.addEvent (juce::MidiMessage::noteOn (1, (int) chunks.size(), 1.0f), 1);

        chunks.push_back (std::move (c));
    }

    std::vector<Chunk> chunks;
};

juce::MidiBuffer makeHostMidi (std::initializer_list<int> positions)
{
    juce::MidiBuffer midi;

    for (auto p : positions)
        midi.addEvent (juce::MidiMessage::noteOn (1, 100 + (p % 20), 1.0f), p);

    return midi;
}

} // namespace

//==============================================================================
TEST (BlockChunker, CutsLongBlocksIntoChunksOfTheLimitWithRetimedEvents)
{
    struct Case
    {
        int preparedBlockSize;
        int maximumBlockSize;
        int numSamples;
        std::vector<int> lengths;
        std::vector<int> offsets;
    };

    const std::vector<Case> cases =
    {
        { 512, 512, 1300, { 512, 512, 276 }, { 0, 512, 1024 } },
        { 512, 512, 512,  { 512 },           { 0 } },
        { 512, 512, 0,    { 0 },             { 0 } },
        { 512, 256, 1300, { 256, 256, 256, 256, 256, 20 }, { 0, 256, 512, 768, 1024, 1280 } },
        { 64,  512, 100,  { 64, 36 },        { 0, 64 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.numSamples << " samples, prepared " << c.preparedBlockSize
                                         << ", maximum " << c.maximumBlockSize);
        quor::test::TestController mc;
        mc.prepareToPlay (44100.0, c.preparedBlockSize);
        mc.setMaximumBlockSize (c.maximumBlockSize);

        RecordingChunker chunker (&mc);
        juce::AudioSampleBuffer buffer (2, juce::jmax (1, c.numSamples));
        buffer.setSize (2, c.numSamples, true, false, true);
        buffer.clear();

        juce::MidiBuffer midi;
        chunker.process (buffer, midi);

        ASSERT_EQ (chunker.chunks.size(), c.lengths.size());

        for (size_t i = 0; i < c.lengths.size(); ++i)
        {
            EXPECT_EQ (chunker.chunks[i].length, c.lengths[i]) << "chunk " << i;
            EXPECT_EQ (chunker.chunks[i].offset, c.offsets[i]) << "chunk " << i;

            if (c.numSamples > 0)
            {
                EXPECT_EQ (chunker.chunks[i].firstSample, buffer.getReadPointer (0) + c.offsets[i])
                    << "a chunk is a view into the host's block, not a copy";
                EXPECT_EQ (buffer.getSample (1, c.offsets[i]), (float) (i + 1)) << "what the chunk wrote stays";
            }
        }

        EXPECT_EQ (mc.getChunkOffset(), 0) << "the offset is only set inside the chunk loop";
    }
}

TEST (BlockChunker, EachChunkGetsTheEventsOfItsRangeMovedToItsStart)
{
    quor::test::TestController mc;
    mc.prepareToPlay (44100.0, 512);

    RecordingChunker chunker (&mc);
    juce::AudioSampleBuffer buffer (2, 1300);
    auto midi = makeHostMidi ({ 0, 511, 512, 700, 1299, 1300, 1400 });

    chunker.process (buffer, midi);

    ASSERT_EQ (chunker.chunks.size(), 3u);
    using Events = std::vector<std::pair<int, int>>;
    EXPECT_EQ (chunker.chunks[0].events, (Events { { 0, 100 }, { 511, 111 } }));
    EXPECT_EQ (chunker.chunks[1].events, (Events { { 0, 112 }, { 188, 100 } }));
    EXPECT_EQ (chunker.chunks[2].events, (Events { { 275, 119 } })) << "events at or past the block's end reach no chunk";
}

TEST (BlockChunker, SplitBlocksHandTheChunksOutgoingMidiToTheHostAtTheirOffsets)
{
    quor::test::TestController mc;
    mc.prepareToPlay (44100.0, 512);

    RecordingChunker chunker (&mc);
    juce::AudioSampleBuffer buffer (2, 1300);
    auto midi = makeHostMidi ({ 5, 700 });

    chunker.process (buffer, midi);

    std::vector<std::pair<int, int>> out;

    for (const auto m : midi)
        out.emplace_back (m.samplePosition, m.getMessage().getNoteNumber());

    EXPECT_EQ (out, (std::vector<std::pair<int, int>> { { 1, 0 }, { 513, 1 }, { 1025, 2 } }))
        << "the incoming events are replaced by what the chunks sent";
}

TEST (BlockChunker, BlockBeforeTheFirstPreparationIsClearedAndNotProcessed)
{
    quor::test::TestController mc;
    RecordingChunker chunker (&mc);

    for (auto numSamples : { 0, 256 })
    {
        juce::AudioSampleBuffer buffer (2, juce::jmax (1, numSamples));
        buffer.setSize (2, numSamples, false, false, true);

        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 1.0f, numSamples);

        auto midi = makeHostMidi ({ 3 });
        chunker.process (buffer, midi);

        EXPECT_TRUE (chunker.chunks.empty());
        EXPECT_TRUE (midi.isEmpty());

        if (numSamples > 0)
        {
            EXPECT_EQ (buffer.getMagnitude (0, numSamples), 0.0f);
        }
    }
}
