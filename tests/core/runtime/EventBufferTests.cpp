#include "core/runtime/EventBuffer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace quor
{
[[maybe_unused]] static void PrintTo (const QuorEvent& e, std::ostream* os)
{
    *os << e.getTypeAsString() << " number " << e.getNoteNumber() << " timestamp " << e.getTimestamp()
        << (e.isIgnored() ? " ignored" : "") << (e.isArtificial() ? " artificial" : "");
}
} // namespace quor

namespace
{
using quor::EventBuffer;
using quor::QuorEvent;

/** A note-on whose note number tags it, so tests can follow single events through the buffer. */
QuorEvent note (int timestamp, int tag)
{
    QuorEvent e (QuorEvent::Type::NoteOn, static_cast<juce::uint8> (tag), 100, 1);
    e.setTimestamp (timestamp);
    return e;
}

QuorEvent ignored (QuorEvent e)
{
    e.ignoreEvent (true);
    return e;
}

QuorEvent artificial (QuorEvent e)
{
    e.setArtificial();
    return e;
}

void addAll (EventBuffer& buffer, std::initializer_list<QuorEvent> events)
{
    for (const auto& e : events)
        buffer.addEvent (e);
}

/** The used slots, in order. */
std::vector<QuorEvent> eventsOf (const EventBuffer& buffer)
{
    std::vector<QuorEvent> events;

    for (int i = 0; i < buffer.getNumUsed(); ++i)
        events.push_back (buffer.getEvent (i));

    return events;
}

std::vector<QuorEvent> allSlotsOf (const EventBuffer& buffer)
{
    std::vector<QuorEvent> slots;

    for (int i = 0; i < EventBuffer::capacity; ++i)
        slots.push_back (buffer.getEvent (i));

    return slots;
}

void expectSlotsZeroFrom (const EventBuffer& buffer, int firstIndex)
{
    for (int i = firstIndex; i < EventBuffer::capacity; ++i)
        ASSERT_EQ (buffer.getEvent (i), QuorEvent()) << "slot " << i;
}

/** A buffer holding events stamped 0, 63, 64 and 100; 63 is ignored and 64 artificial. */
struct EventBufferAroundABlockBorder : testing::Test
{
    EventBufferAroundABlockBorder()
    {
        addAll (source, { e0, e63, e64, e100 });
    }

    const QuorEvent e0 = note (0, 1);
    const QuorEvent e63 = ignored (note (63, 2));
    const QuorEvent e64 = artificial (note (64, 3));
    const QuorEvent e100 = note (100, 4);

    EventBuffer source, target;
};

EventBuffer fullBuffer()
{
    EventBuffer buffer;

    for (int i = 0; i < EventBuffer::capacity; ++i)
        buffer.addEvent (note (i, i % 128));

    return buffer;
}

TEST (EventBuffer, StartsEmptyWithEverySlotZero)
{
    const EventBuffer buffer;

    EXPECT_EQ (buffer.getNumUsed(), 0);
    expectSlotsZeroFrom (buffer, 0);
}

TEST (EventBuffer, KeepsArrivalOrderForEqualTimestamps)
{
    EventBuffer buffer;
    addAll (buffer, { note (10, 1), note (5, 2), note (10, 3), note (0, 4) });

    EXPECT_EQ (eventsOf (buffer), (std::vector<QuorEvent> { note (0, 4), note (5, 2), note (10, 1), note (10, 3) }));
}

TEST (EventBuffer, OrdersByTheReadableTimestampIgnoringFlagsAndHighBits)
{
    EventBuffer buffer;

    // 0x10000002 reads as 2; the artificial flag makes the word negative as a signed number.
    const auto highBits = note (0x10000002, 1);
    const auto flagged = artificial (ignored (note (5, 2)));
    addAll (buffer, { flagged, note (3, 3), highBits, note (7, 4) });

    EXPECT_EQ (eventsOf (buffer), (std::vector<QuorEvent> { highBits, note (3, 3), flagged, note (7, 4) }));
}

TEST (EventBuffer, DropsEventsWhenFull)
{
    auto buffer = fullBuffer();
    const auto before = allSlotsOf (buffer);

    buffer.addEvent (note (0, 127));

    EXPECT_EQ (buffer.getNumUsed(), EventBuffer::capacity);
    EXPECT_EQ (allSlotsOf (buffer), before);
}

TEST (EventBuffer, GetEventOutsideTheSlotsIsEmptyEvenWhenFull)
{
    const auto buffer = fullBuffer();

    EXPECT_EQ (buffer.getEvent (300), QuorEvent());
    EXPECT_EQ (buffer.getEvent (256), QuorEvent());
    EXPECT_EQ (buffer.getEvent (-1), QuorEvent());
    EXPECT_EQ (buffer.getEvent (255), note (255, 127));
}

TEST (EventBuffer, ClearZeroesTheUsedSlots)
{
    EventBuffer buffer;
    addAll (buffer, { note (1, 1), note (2, 2), artificial (note (3, 3)) });

    buffer.clear();

    EXPECT_EQ (buffer.getNumUsed(), 0);
    expectSlotsZeroFrom (buffer, 0);
}

TEST (EventBuffer, CopiesEventsAndCount)
{
    const auto full = fullBuffer();
    EventBuffer small;
    addAll (small, { note (1, 1), ignored (note (2, 2)) });

    const EventBuffer copied (small);
    EXPECT_EQ (eventsOf (copied), eventsOf (small));
    expectSlotsZeroFrom (copied, 2);

    EventBuffer assigned;
    assigned.addEvent (note (9, 9));
    assigned = full;
    EXPECT_EQ (allSlotsOf (assigned), allSlotsOf (full));
    EXPECT_EQ (assigned.getNumUsed(), EventBuffer::capacity);

    assigned = small;
    EXPECT_EQ (eventsOf (assigned), eventsOf (small));
}

TEST_F (EventBufferAroundABlockBorder, MoveEventsBelowMovesLeadingEventsAndShiftsTheRestDown)
{
    source.moveEventsBelow (target, 64);

    EXPECT_EQ (eventsOf (target), (std::vector<QuorEvent> { e0, e63 }));
    EXPECT_EQ (eventsOf (source), (std::vector<QuorEvent> { e64, e100 }));
    expectSlotsZeroFrom (source, 2);
}

TEST_F (EventBufferAroundABlockBorder, MoveEventsBelowInsertsAfterTargetEventsOfEqualTime)
{
    addAll (target, { note (0, 9), note (63, 10) });

    source.moveEventsBelow (target, 64);

    EXPECT_EQ (eventsOf (target), (std::vector<QuorEvent> { note (0, 9), e0, note (63, 10), e63 }));
}

TEST_F (EventBufferAroundABlockBorder, MoveEventsBelowLosesWhatAFullTargetCannotTake)
{
    target = fullBuffer();
    const auto targetBefore = allSlotsOf (target);

    source.moveEventsBelow (target, 64);

    EXPECT_EQ (allSlotsOf (target), targetBefore);
    EXPECT_EQ (eventsOf (source), (std::vector<QuorEvent> { e64, e100 }));
}

TEST_F (EventBufferAroundABlockBorder, MoveEventsBelowTheFirstTimestampMovesNothing)
{
    source.moveEventsBelow (target, 0);

    EXPECT_EQ (target.getNumUsed(), 0);
    EXPECT_EQ (eventsOf (source), (std::vector<QuorEvent> { e0, e63, e64, e100 }));
}

TEST_F (EventBufferAroundABlockBorder, MoveEventsAtOrAfterMovesTheTailAndZeroesItsSlots)
{
    source.moveEventsAtOrAfter (target, 64);

    EXPECT_EQ (eventsOf (target), (std::vector<QuorEvent> { e64, e100 }));
    EXPECT_EQ (eventsOf (source), (std::vector<QuorEvent> { e0, e63 }));
    expectSlotsZeroFrom (source, 2);
}

TEST_F (EventBufferAroundABlockBorder, MoveEventsAtOrAfterHandlesBothEnds)
{
    source.moveEventsAtOrAfter (target, 101);
    EXPECT_EQ (target.getNumUsed(), 0);
    EXPECT_EQ (source.getNumUsed(), 4);

    source.moveEventsAtOrAfter (target, 0);
    EXPECT_EQ (eventsOf (target), (std::vector<QuorEvent> { e0, e63, e64, e100 }));
    EXPECT_EQ (source.getNumUsed(), 0);
    expectSlotsZeroFrom (source, 0);
}

TEST_F (EventBufferAroundABlockBorder, MovingIntoItselfChangesNothing)
{
    const auto before = allSlotsOf (source);

    source.moveEventsBelow (source, 64);
    source.moveEventsAtOrAfter (source, 64);

    EXPECT_EQ (source.getNumUsed(), 4);
    EXPECT_EQ (allSlotsOf (source), before);
}

TEST (EventBuffer, SubtractFromTimestampsStopsAtZeroAndKeepsFlags)
{
    EventBuffer buffer;
    addAll (buffer, { ignored (note (10, 1)), artificial (note (100, 2)) });

    buffer.subtractFromTimestamps (64);

    EXPECT_EQ (eventsOf (buffer), (std::vector<QuorEvent> { ignored (note (0, 1)), artificial (note (36, 2)) }));

    buffer.subtractFromTimestamps (-0x7FFFFFFF);
    EXPECT_EQ (buffer.getEvent (1), artificial (note (0x3FFFFFFF, 2)));
    EXPECT_TRUE (buffer.getEvent (0).isIgnored());
}

TEST (EventBuffer, MultiplyTimestampsScalesWithinLimitsAndKeepsFlags)
{
    EventBuffer buffer;
    addAll (buffer, { note (0, 1), ignored (note (3, 2)), artificial (note (100, 3)), note (0x0FFFFFFF, 4) });

    buffer.multiplyTimestamps (4);

    EXPECT_EQ (eventsOf (buffer), (std::vector<QuorEvent> { note (0, 1), ignored (note (12, 2)),
                                                            artificial (note (400, 3)), note (0x3FFFFFFC, 4) }));

    // The product starts from the 28-bit reading, 0x0FFFFFFC, and is limited to 30 bits.
    buffer.multiplyTimestamps (5);
    EXPECT_EQ (buffer.getEvent (3), note (0x3FFFFFFF, 4));
    EXPECT_EQ (buffer.getEvent (2), artificial (note (2000, 3)));

    buffer.multiplyTimestamps (-1);
    for (const auto& e : eventsOf (buffer))
        EXPECT_EQ (e.getTimestamp(), 0);
}

TEST (EventBuffer, SortByTimestampRestoresOrderAfterInPlaceChanges)
{
    EventBuffer pair;
    addAll (pair, { note (1, 1), note (2, 2) });
    EventBuffer::Iterator (pair).getNextEventPointer (false)->setTimestamp (9);
    pair.sortByTimestamp();
    EXPECT_EQ (eventsOf (pair), (std::vector<QuorEvent> { note (2, 2), note (9, 1) }));

    EventBuffer buffer;
    for (int i = 0; i < 50; ++i)
        buffer.addEvent (note (i, i));

    EventBuffer::Iterator it (buffer);
    while (auto* e = it.getNextEventPointer (false))
        e->setTimestamp ((e->getTimestamp() * 37) % 50);

    buffer.sortByTimestamp();

    const auto sorted = eventsOf (buffer);
    ASSERT_EQ (sorted.size(), 50u);

    for (int i = 0; i < 50; ++i)
        EXPECT_EQ (sorted[(size_t) i].getTimestamp(), i);
}

TEST (EventBuffer, IteratorSkipsIgnoredEventsOnlyWhenAsked)
{
    EventBuffer buffer;
    addAll (buffer, { note (0, 1), ignored (note (1, 2)), note (2, 3) });

    const auto collectPointers = [&buffer] (bool skipIgnored)
    {
        std::vector<QuorEvent> seen;
        EventBuffer::Iterator it (buffer);

        while (const auto* e = it.getNextEventPointer (skipIgnored))
            seen.push_back (*e);

        return seen;
    };

    EXPECT_EQ (collectPointers (false), (std::vector<QuorEvent> { note (0, 1), ignored (note (1, 2)), note (2, 3) }));
    EXPECT_EQ (collectPointers (true), (std::vector<QuorEvent> { note (0, 1), note (2, 3) }));

    EventBuffer::Iterator it (buffer);
    QuorEvent e;
    int samplePosition = -1;
    std::vector<std::pair<int, int>> seen;

    while (it.getNextEvent (e, samplePosition))
        seen.emplace_back (e.getNoteNumber(), samplePosition);

    EXPECT_EQ (seen, (std::vector<std::pair<int, int>> { { 1, 0 }, { 3, 2 } }));
}

TEST (EventBuffer, IteratorGivesWriteAccessToTheEvents)
{
    EventBuffer buffer;
    addAll (buffer, { note (0, 1), note (1, 2) });

    EventBuffer::Iterator it (buffer);
    it.getNextEventPointer (false)->ignoreEvent (true);

    EXPECT_TRUE (buffer.getEvent (0).isIgnored());
    EXPECT_FALSE (buffer.getEvent (1).isIgnored());
}

} // namespace
