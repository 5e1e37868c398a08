#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace quor
{

/** A bounded queue of records with any number of producers and one consumer, written in place.

    The debug logger keeps one for each kind of record that producers on any thread may make.
    A producer claims the next free cell with a compare-and-swap on the shared write position,
    fills the record in the cell and publishes it; it never waits, never allocates and fails
    instead when every cell is in use, so the audio thread can be one of the producers. The
    consumer takes the published records in the order in which their cells were claimed and
    resets each cell, so whatever a record refers to (strings, weak references) is released on
    the consumer's thread and never on a producer's.

    A cell that has been claimed but not yet published ends the consumer's pass; it and the cells
    behind it are taken in the next pass, so the order is kept.

    Every cell is allocated at construction; the capacity is rounded up to a power of two. `push`
    may be called from any thread, `popAll` and `hasPublishedRecord` from the one consumer only.

    @code
    PendingRecordQueue<Entry> queue (256);

    // producer, any thread:
    if (! queue.push ([&] (Entry& e) { e.value = 42; }))
        ++numDropped;

    // consumer:
    queue.popAll ([] (Entry& e) { write (e); });
    @endcode
*/
template <typename RecordType>
class PendingRecordQueue
{
public:
    explicit PendingRecordQueue (int minimumCapacity)
        : capacity (static_cast<size_t> (juce::nextPowerOfTwo (juce::jmax (2, minimumCapacity)))),
          cells (new Cell[capacity])
    {
        for (size_t i = 0; i < capacity; ++i)
            cells[i].sequence.store (i, std::memory_order_relaxed);
    }

    int getCapacity() const noexcept    { return static_cast<int> (capacity); }

    /** Claims a cell, lets the function fill its record (a reset one) and publishes it. Returns
        false, without calling the function, when every cell is in use.
    */
    template <typename FillFunction>
    bool push (FillFunction&& fill) noexcept
    {
        auto position = writePosition.load (std::memory_order_relaxed);

        for (;;)
        {
            auto& cell = cells[position & (capacity - 1)];
            const auto sequence = cell.sequence.load (std::memory_order_acquire);
            const auto difference = static_cast<std::intptr_t> (sequence) - static_cast<std::intptr_t> (position);

            if (difference == 0)
            {
                // On failure the exchange loads the current position and the loop tries that one.
                if (writePosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
                {
                    fill (cell.record);
                    cell.sequence.store (position + 1, std::memory_order_release);
                    return true;
                }
            }
            else if (difference < 0)
            {
                // The cell still holds a record of the previous round that the consumer has not taken.
                return false;
            }
            else
            {
                // Another producer has claimed this cell since the position was read.
                position = writePosition.load (std::memory_order_relaxed);
            }
        }
    }

    /** Consumer only: hands every published record to the function in order, resets its cell and
        returns how many there were.
    */
    template <typename Function>
    int popAll (Function&& f)
    {
        int numTaken = 0;

        while (hasPublishedRecord())
        {
            auto& cell = cells[readPosition & (capacity - 1)];

            f (cell.record);
            cell.record = RecordType();
            cell.sequence.store (readPosition + capacity, std::memory_order_release);

            ++readPosition;
            ++numTaken;
        }

        return numTaken;
    }

    /** Consumer only: true when the next record in order has been published. */
    bool hasPublishedRecord() const noexcept
    {
        const auto& cell = cells[readPosition & (capacity - 1)];
        return cell.sequence.load (std::memory_order_acquire) == readPosition + 1;
    }

private:
    struct Cell
    {
        std::atomic<size_t> sequence { 0 };
        RecordType record;
    };

    const size_t capacity;
    const std::unique_ptr<Cell[]> cells;

    alignas (64) std::atomic<size_t> writePosition { 0 };
    alignas (64) size_t readPosition = 0;

    JUCE_DECLARE_NON_COPYABLE (PendingRecordQueue)
};

} // namespace quor
