#include "core/runtime/EventBuffer.h"

namespace quor
{

namespace
{
    int limitTimestamp (juce::int64 timestamp) noexcept
    {
        return static_cast<int> (juce::jlimit<juce::int64> (0, QuorEvent::maxWritableTimestamp, timestamp));
    }
}

void EventBuffer::addEvent (const QuorEvent& newEvent) noexcept
{
    if (numUsed >= capacity)
        return;

    // The event may be one of this buffer's own slots; while callers have timestamps out of order,
    // the block move below could overwrite it.
    const auto e = newEvent;

    if (numUsed == 0)
    {
        slots[0] = e;
        numUsed = 1;
        return;
    }

    const auto timestamp = static_cast<juce::uint32> (e.getTimestamp());

    int insertIndex = 0;

    while (insertIndex < numUsed && static_cast<juce::uint32> (slots[insertIndex].getTimestamp()) <= timestamp)
        ++insertIndex;

    if (insertIndex < numUsed)
        std::memmove (slots + insertIndex + 1, slots + insertIndex,
                      sizeof (QuorEvent) * static_cast<size_t> (numUsed - insertIndex));

    slots[insertIndex] = e;
    ++numUsed;
}

void EventBuffer::moveEventsBelow (EventBuffer& target, int limit) noexcept
{
    // Moving into the same buffer would re-insert the events it is walking over; it leaves the
    // buffer as it is instead.
    if (numUsed == 0 || &target == this)
        return;

    int numMoved = 0;

    while (numMoved < numUsed && slots[numMoved].getTimestamp() < limit)
        target.addEvent (slots[numMoved++]);

    if (numMoved == 0)
        return;

    const auto numLeft = numUsed - numMoved;
    std::memmove (slots, slots + numMoved, sizeof (QuorEvent) * static_cast<size_t> (numLeft));
    zeroSlots (numLeft, numMoved);
    numUsed = numLeft;
}

void EventBuffer::moveEventsAtOrAfter (EventBuffer& target, int limit) noexcept
{
    if (numUsed == 0 || &target == this || slots[numUsed - 1].getTimestamp() < limit)
        return;

    int firstMoved = 0;

    while (slots[firstMoved].getTimestamp() < limit)
        ++firstMoved;

    for (int i = firstMoved; i < numUsed; ++i)
        target.addEvent (slots[i]);

    zeroSlots (firstMoved, numUsed - firstMoved);
    numUsed = firstMoved;
}

void EventBuffer::subtractFromTimestamps (int delta) noexcept
{
    for (int i = 0; i < numUsed; ++i)
        slots[i].setTimestamp (limitTimestamp (static_cast<juce::int64> (slots[i].getTimestamp()) - delta));
}

void EventBuffer::multiplyTimestamps (int factor) noexcept
{
    for (int i = 0; i < numUsed; ++i)
        slots[i].setTimestamp (limitTimestamp (static_cast<juce::int64> (slots[i].getTimestamp()) * factor));
}

void EventBuffer::sortByTimestamp() noexcept
{
    if (numUsed < 2)
        return;

    std::sort (slots, slots + numUsed, [] (const QuorEvent& a, const QuorEvent& b)
    {
        return a.getTimestamp() < b.getTimestamp();
    });
}

} // namespace quor
