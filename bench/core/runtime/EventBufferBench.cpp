#include "core/runtime/EventBuffer.h"
#include "AllocationCounter.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <random>
#include <vector>

namespace
{
using quor::EventBuffer;
using quor::QuorEvent;

constexpr int numEvents = EventBuffer::capacity;
constexpr int timeRange = 512;      // two blocks of 256 samples
constexpr int blockEnd = 256;       // events below this belong to the current block
constexpr int farFuture = 384;      // events from here on are moved out again
constexpr int retimeBy = blockEnd;

/** 256 note-ons and controllers at random times in random order, the same on every run. */
std::vector<QuorEvent> randomEvents()
{
    std::mt19937 random (20240517);
    std::uniform_int_distribution<int> time (0, timeRange - 1), byte (0, 127), coin (0, 1);

    std::vector<QuorEvent> events;

    for (int i = 0; i < numEvents; ++i)
    {
        QuorEvent e (coin (random) != 0 ? QuorEvent::Type::NoteOn : QuorEvent::Type::Controller,
                     static_cast<juce::uint8> (byte (random)), static_cast<juce::uint8> (byte (random) | 1), 1);
        e.setTimestamp (time (random));
        events.push_back (e);
    }

    return events;
}


void BM_EventBufferSplitAndRetime (benchmark::State& state)
{
    const auto events = randomEvents();
    EventBuffer buffer, currentBlock, future;

    const quor::bench::AllocationCounter allocationCounter;

    for (auto _ : state)
    {
        buffer.clear();
        currentBlock.clear();
        future.clear();

        for (const auto& e : events)
            buffer.addEvent (e);

        buffer.moveEventsBelow (currentBlock, blockEnd);
        buffer.moveEventsAtOrAfter (future, farFuture);
        future.subtractFromTimestamps (retimeBy);

        benchmark::DoNotOptimize (buffer);
        benchmark::DoNotOptimize (currentBlock);
        benchmark::DoNotOptimize (future);
        benchmark::ClobberMemory();
    }

    // Read before the counter map allocates its entry.
    const auto allocations = allocationCounter.getNumAllocations();

    state.counters["allocations"] = benchmark::Counter (static_cast<double> (allocations));
    state.SetItemsProcessed (state.iterations() * numEvents);

    if (allocations != 0)
        state.SkipWithError ("EventBuffer allocated on the audio path");
}

/** The same work with JUCE's MidiBuffer, for comparison: it has no moves, so a range is copied
    into another buffer and cleared, and re-timing means copying into a third buffer.
*/
void BM_MidiBufferSplitAndRetime (benchmark::State& state)
{
    std::vector<std::pair<juce::MidiMessage, int>> messages;

    for (const auto& e : randomEvents())
        messages.emplace_back (e.toMidiMessage(), e.getTimestamp());

    juce::MidiBuffer buffer, currentBlock, future, retimed;
    const quor::bench::AllocationCounter allocationCounter;

    for (auto _ : state)
    {
        buffer.clear();
        currentBlock.clear();
        future.clear();
        retimed.clear();

        for (const auto& [message, time] : messages)
            buffer.addEvent (message, time);

        currentBlock.addEvents (buffer, 0, blockEnd, 0);
        buffer.clear (0, blockEnd);

        future.addEvents (buffer, farFuture, -1, 0);
        buffer.clear (farFuture, timeRange);

        retimed.addEvents (future, 0, -1, -retimeBy);

        benchmark::DoNotOptimize (buffer.data.getRawDataPointer());
        benchmark::DoNotOptimize (currentBlock.data.getRawDataPointer());
        benchmark::DoNotOptimize (retimed.data.getRawDataPointer());
        benchmark::ClobberMemory();
    }

    state.counters["allocations"] = benchmark::Counter (static_cast<double> (allocationCounter.getNumAllocations()));
    state.SetItemsProcessed (state.iterations() * numEvents);
}

BENCHMARK (BM_EventBufferSplitAndRetime);
BENCHMARK (BM_MidiBufferSplitAndRetime);

} // namespace
