#include "core/midi/MidiProcessorChain.h"
#include "core/controller/MainController.h"
#include "BenchHelpers.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
using namespace quor;
using namespace quor::bench;

/** Delays every second note-on by one and a half blocks, as a humaniser or arpeggiator would. */
struct DelayingProcessor : public MidiProcessor
{
    DelayingProcessor (MainController* mc, MidiProcessorChain& c) : MidiProcessor (mc, "Delay"), chain (c) {}

    juce::Identifier getType() const override           { return "Delay"; }
    juce::String getDescription() const override        { return "delay"; }
    float getAttribute (int) const override             { return 0.0f; }
    void setInternalAttribute (int, float) override     {}

    void processQuorEvent (QuorEvent& e) override
    {
        if (e.isNoteOn() && ! e.isArtificial() && (e.getEventId() & 1) != 0)
        {
            auto delayed = e;
            delayed.addToTimestamp (192);
            delayed.setArtificial();
            e.ignoreEvent (true);
            chain.addArtificialEvent (delayed);
        }
    }

    MidiProcessorChain& chain;
};

/** Reverses the block's order, so that the stage has to sort. */
struct ReversingProcessor : public MidiProcessor
{
    explicit ReversingProcessor (MainController* mc) : MidiProcessor (mc, "Reverse") {}

    juce::Identifier getType() const override           { return "Reverse"; }
    juce::String getDescription() const override        { return "reverse"; }
    float getAttribute (int) const override             { return 0.0f; }
    void setInternalAttribute (int, float) override     {}
    bool isProcessingWholeBuffer() const override       { return true; }
    void processQuorEvent (QuorEvent&) override         {}

    void preprocessBuffer (EventBuffer& buffer, int numSamples) override
    {
        EventBuffer::Iterator it (buffer);

        while (auto* e = it.getNextEventPointer (false))
            e->setTimestamp (numSamples - e->getTimestamp());
    }
};

/** The chain's stage of a 128-sample block with 96 notes, attachments, whole-buffer processing,
    delayed note-ons and the fix mode: the audio thread's side must not allocate.
*/
void BM_MidiProcessorChainBlockStage (benchmark::State& state)
{
    constexpr int blockSize = 128;

    BenchController mc;
    MidiProcessorChain chain { &mc, "Midi Processor" };
    chain.prepareToPlay (44100.0, blockSize);
    chain.setFixNoteOnAfterNoteOff (true);
    chain.getHandler()->add (new DelayingProcessor (&mc, chain), nullptr);
    chain.getHandler()->add (new ReversingProcessor (&mc), nullptr);

    std::vector<QuorEvent> block;

    for (int i = 0; i < 96; ++i)
    {
        QuorEvent e (i % 3 == 2 ? QuorEvent::Type::NoteOff : QuorEvent::Type::NoteOn, 60, 100, 1);
        e.setEventId (i + 1);
        e.setTimestamp ((i * 37) % (blockSize + 16));
        block.push_back (e);
    }

    EventBuffer buffer;
    const quor::bench::AllocationCounter allocationCounter;

    for (auto _ : state)
    {
        chain.getAttachmentTable()->attachNote (3, 1000);

        buffer.clear();

        for (const auto& e : block)
            buffer.addEvent (e);

        chain.processEventBuffer (buffer, blockSize);

        benchmark::DoNotOptimize (buffer);
        benchmark::ClobberMemory();
    }

    // Read before the counter map allocates its entry.
    const auto allocations = allocationCounter.getNumAllocations();

    state.counters["allocations"] = benchmark::Counter (static_cast<double> (allocations));
    state.SetItemsProcessed (state.iterations() * (long long) block.size());

    if (allocations != 0)
        state.SkipWithError ("the MIDI block stage allocated");

    chain.getHandler()->clear();
}

} // namespace

BENCHMARK (BM_MidiProcessorChainBlockStage);
