#pragma once

#include "core/runtime/QuorEvent.h"

#include <algorithm>
#include <cstring>

namespace quor
{

/** A fixed array of 256 events kept in timestamp order, the container in which a block's events
    travel: the main controller fills one per block, every synth copies it, splits it at block
    borders and hands it down the module tree, and MIDI chains keep their future events in one.

    Events with equal timestamps stay in the order in which they were added. Adding to a full
    buffer drops the event silently; nothing here reports anything.

    A buffer is a member of its owner and is reused every block. It never grows and never
    allocates, locks or throws, so it is made for the audio thread; it must be used by one thread
    at a time. Events from other threads arrive as copies through queues owned elsewhere.

    Cost: inserting is a linear scan plus one block move; copying moves only the used slots.
*/
class EventBuffer
{
public:
    static constexpr int capacity = 256;

    /** Creates an empty buffer with every slot zero. */
    EventBuffer() noexcept = default;

    EventBuffer (const EventBuffer& other) noexcept
        : EventBuffer()
    {
        copyFrom (other);
    }

    /** Copies the other buffer's used slots and its count. Slots above the new count keep what
        they held.
    */
    EventBuffer& operator= (const EventBuffer& other) noexcept
    {
        if (this != &other)
            copyFrom (other);

        return *this;
    }

    /** Empties the buffer, zeroing the slots that were used. */
    void clear() noexcept
    {
        if (numUsed != 0)
        {
            zeroSlots (0, numUsed);
            numUsed = 0;
        }
    }

    int getNumUsed() const noexcept                        { return numUsed; }

    /** Inserts the event after every event with a lower or equal timestamp; a full buffer drops it. */
    void addEvent (const QuorEvent& newEvent) noexcept;

    /** A copy of the given slot (0 ... 255, whether used or not); any other index gives an "Empty"
        event.
    */
    QuorEvent getEvent (int index) const noexcept
    {
        if (juce::isPositiveAndBelow (index, capacity))
            return slots[index];

        return {};
    }

    /** Moves the leading events whose timestamp is below limit into target (where they are added
        one by one, so a full target drops them) and shifts the rest down. Moving into the buffer
        itself changes nothing.
    */
    void moveEventsBelow (EventBuffer& target, int limit) noexcept;

    /** Moves the events whose timestamp is limit or later into target (a full target drops them).
        Moving into the buffer itself changes nothing.
    */
    void moveEventsAtOrAfter (EventBuffer& target, int limit) noexcept;

    /** Moves every event delta samples earlier, stopping at 0; the flags are kept. */
    void subtractFromTimestamps (int delta) noexcept;

    /** Scales every timestamp, e.g. by an oversampling factor; the flags are kept. */
    void multiplyTimestamps (int factor) noexcept;

    /** Restores the timestamp order after callers changed timestamps in place. The sort is not
        stable: events with equal timestamps may change order.
    */
    void sortByTimestamp() noexcept;

    //==============================================================================
    /** Walks a buffer's events in slot order. It reads the buffer's count on every step and gives
        write access to the events, so a MIDI processor can change or ignore them in place.
        Used on the buffer's thread only; the buffer must outlive the iterator.
    */
    class Iterator
    {
    public:
        explicit Iterator (EventBuffer& bufferToIterate) noexcept
            : buffer (bufferToIterate)
        {
        }

        /** The next event in the buffer, or nullptr at the end; ignored events are stepped over when
            skipIgnoredEvents is true.
        */
        QuorEvent* getNextEventPointer (bool skipIgnoredEvents) noexcept
        {
            while (index < buffer.numUsed)
            {
                auto* e = buffer.slots + index++;

                if (! (skipIgnoredEvents && e->isIgnored()))
                    return e;
            }

            return nullptr;
        }

        /** Copies the next event that is not ignored and gives its timestamp as the sample
            position; false at the end.
        */
        bool getNextEvent (QuorEvent& e, int& samplePosition) noexcept
        {
            if (const auto* next = getNextEventPointer (true))
            {
                e = *next;
                samplePosition = next->getTimestamp();
                return true;
            }

            return false;
        }

    private:
        EventBuffer& buffer;
        int index = 0;
    };

private:
    void copyFrom (const EventBuffer& other) noexcept
    {
        const auto numToCopy = juce::jmin (other.numUsed, capacity);
        std::copy (other.slots, other.slots + numToCopy, slots);
        numUsed = other.numUsed;
    }

    void zeroSlots (int start, int num) noexcept
    {
        std::memset (static_cast<void*> (slots + start), 0, sizeof (QuorEvent) * static_cast<size_t> (num));
    }

    QuorEvent slots[capacity];
    int numUsed = 0;
};

} // namespace quor
