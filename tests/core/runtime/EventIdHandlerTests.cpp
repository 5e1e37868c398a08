#include "core/runtime/EventIdHandler.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace
{
using quor::EventIdHandler;
using quor::QuorEvent;

QuorEvent artificialNote (QuorEvent::Type type, int channel, int noteNumber, int eventId = 0)
{
    QuorEvent e (type, static_cast<juce::uint8> (noteNumber), 100, static_cast<juce::uint8> (channel));
    e.setEventId (eventId);
    e.setArtificial();
    return e;
}

QuorEvent artificialNoteOn (int channel, int noteNumber)
{
    return artificialNote (QuorEvent::Type::NoteOn, channel, noteNumber);
}

QuorEvent artificialNoteOff (int channel, int noteNumber, int eventId = 0)
{
    return artificialNote (QuorEvent::Type::NoteOff, channel, noteNumber, eventId);
}

/** Registers a note-on and returns its id. */
int registerNote (EventIdHandler& handler, int channel, int noteNumber)
{
    auto e = artificialNoteOn (channel, noteNumber);
    return handler.registerArtificialNoteOn (e);
}

/** The handler is large (16384 slots), so tests keep it on the heap like its owner does. */
struct EventIdHandlerTest : testing::Test
{
    std::unique_ptr<EventIdHandler> handler = std::make_unique<EventIdHandler>();
};

} // namespace

TEST_F (EventIdHandlerTest, GivesIdsFromOneAndWrapsFrom65535ToZero)
{
    auto first = artificialNoteOn (1, 60);
    EXPECT_EQ (handler->registerArtificialNoteOn (first), 1);
    EXPECT_EQ (first.getEventId(), 1);
    EXPECT_EQ (registerNote (*handler, 1, 61), 2);

    for (int expected = 3; expected <= 65535; ++expected)
        ASSERT_EQ (registerNote (*handler, 1, expected % 128), expected);

    // 0 is given out like any other id, and the counter carries on from there.
    auto afterWrap = artificialNoteOn (2, 64);
    EXPECT_EQ (handler->registerArtificialNoteOn (afterWrap), 0);
    EXPECT_EQ (afterWrap.getEventId(), 0);
    EXPECT_EQ (handler->artificialEventFor (0), afterWrap);
    EXPECT_EQ (handler->noteOffEventId (artificialNoteOff (2, 64)), 0);

    EXPECT_EQ (registerNote (*handler, 1, 60), 1);
}

TEST_F (EventIdHandlerTest, KeepsTheWholeNoteOnWithItsIdInTheSlotOfTheId)
{
    auto e = artificialNoteOn (3, 72);
    e.setTimestamp (123);
    e.setGain (-6);
    e.setTransposeAmount (2);
    e.setStartOffset (44);

    const auto id = handler->registerArtificialNoteOn (e);

    EXPECT_EQ (handler->artificialEventFor (id), e);
    EXPECT_TRUE (handler->artificialEventFor (id).isArtificial());
    EXPECT_EQ (handler->artificialEventFor (id).getEventId(), id);

    // Unused slots read as empty.
    EXPECT_EQ (handler->artificialEventFor (static_cast<juce::uint16> (id + 1)), QuorEvent());
}

TEST_F (EventIdHandlerTest, TakingANoteOnEmptiesItsSlot)
{
    auto e = artificialNoteOn (1, 60);
    const auto id = handler->registerArtificialNoteOn (e);

    // Callers may replace the stored copy; the updated copy is what comes back.
    auto updated = e;
    updated.setCoarseDetune (7);
    handler->artificialEventFor (id) = updated;

    EXPECT_EQ (handler->takeArtificialNoteOn (id), updated);
    EXPECT_EQ (handler->takeArtificialNoteOn (id), QuorEvent());
    EXPECT_EQ (handler->artificialEventFor (id).getType(), QuorEvent::Type::Empty);
}

TEST_F (EventIdHandlerTest, ReusesASlotEvery16384Ids)
{
    const auto older = static_cast<juce::uint16> (registerNote (*handler, 1, 60));

    for (int i = 1; i < EventIdHandler::numArtificialSlots; ++i)
        registerNote (*handler, 2, i % 128);

    const auto newer = static_cast<juce::uint16> (registerNote (*handler, 5, 90));

    ASSERT_EQ (newer, older + EventIdHandler::numArtificialSlots);

    const auto& slot = handler->artificialEventFor (older);
    EXPECT_EQ (&slot, &handler->artificialEventFor (newer));
    EXPECT_EQ (slot.getEventId(), newer);
    EXPECT_EQ (slot.getChannel(), 5);
    EXPECT_EQ (slot.getNoteNumber(), 90);

    EXPECT_EQ (handler->takeArtificialNoteOn (older).getEventId(), newer);
    EXPECT_EQ (handler->takeArtificialNoteOn (newer), QuorEvent());
}

TEST_F (EventIdHandlerTest, GivesNoteOffsTheIdOfTheNoteTheyEnd)
{
    const auto firstId = registerNote (*handler, 1, 60);
    const auto laterId = registerNote (*handler, 1, 60);
    const auto otherNoteId = registerNote (*handler, 1, 62);
    const auto channelZeroId = registerNote (*handler, 0, 64);
    const auto channelSixteenId = registerNote (*handler, 16, 64);

    ASSERT_NE (firstId, laterId);
    ASSERT_NE (channelZeroId, channelSixteenId);

    QuorEvent midiNoteOff (QuorEvent::Type::NoteOff, 60, 0, 1);
    midiNoteOff.setEventId (77);

    struct Case { const char* what; QuorEvent noteOff; int expectedId; };

    const Case cases[] = {
        { "own id wins",                           artificialNoteOff (1, 60, 77), 77 },
        { "id 0 takes the later note",             artificialNoteOff (1, 60),     laterId },
        { "each note has its own entry",           artificialNoteOff (1, 62),     otherNoteId },
        { "never played",                          artificialNoteOff (1, 61),     0 },
        { "not artificial, even with an id",       midiNoteOff,                   0 },
        { "channel 16 overwrote channel 0's entry", artificialNoteOff (0, 64),    channelSixteenId },
        { "channel 16 reads row 0",                artificialNoteOff (16, 64),    channelSixteenId },
        { "channel 1 is a row of its own",         artificialNoteOff (1, 64),     0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (handler->noteOffEventId (c.noteOff), c.expectedId) << c.what;
}

TEST_F (EventIdHandlerTest, NoteNumbersAbove127DoNotOverwriteOtherNotesIds)
{
    // Row 0, column 200 would be row 1, column 72 in a flat 16 x 128 table.
    const auto channelOneId = registerNote (*handler, 1, 72);
    const auto outOfRangeId = registerNote (*handler, 0, 200);

    EXPECT_EQ (handler->noteOffEventId (artificialNoteOff (1, 72)), channelOneId);
    EXPECT_EQ (handler->noteOffEventId (artificialNoteOff (0, 200)), outOfRangeId);

    // Such numbers share the top column.
    EXPECT_EQ (handler->noteOffEventId (artificialNoteOff (0, 127)), outOfRangeId);
    EXPECT_EQ (handler->noteOffEventId (artificialNoteOff (15, 255)), 0);
}

//==============================================================================
namespace
{
/** A choke listener that writes its name into a shared log whenever it is choked. */
struct TestListener : EventIdHandler::ChokeListener
{
    TestListener (char listenerName, int group, std::vector<char>& logToUse)
        : name (listenerName), log (logToUse)
    {
        setChokeGroup (group);
    }

    void chokeMessageSent() override
    {
        log.push_back (name);

        if (throwWhenChoked)
            throw std::runtime_error ("choke failed");
    }

    using ChokeListener::setChokeGroup;

    const char name;
    std::vector<char>& log;
    bool throwWhenChoked = false;
};

/** A listener that leaves the list in its destructor, the way choke-group processors do. */
struct SelfDetachingListener : TestListener
{
    SelfDetachingListener (EventIdHandler& h, char listenerName, int group, std::vector<char>& logToUse)
        : TestListener (listenerName, group, logToUse), handler (h)
    {
        handler.attachChokeListener (this);
    }

    ~SelfDetachingListener() override  { handler.detachChokeListener (this); }

    EventIdHandler& handler;
};

QuorEvent noteOn()
{
    return QuorEvent (QuorEvent::Type::NoteOn, 60, 100, 1);
}

struct ChokeListenerTest : EventIdHandlerTest
{
    std::vector<char> log;

    /** Notifies on behalf of the sender and returns who was choked, in order. */
    std::vector<char> chokedBy (EventIdHandler::ChokeListener& sender, const QuorEvent& e = noteOn())
    {
        log.clear();
        handler->notifyChokeGroup (&sender, e);
        return log;
    }
};

using Names = std::vector<char>;

} // namespace

TEST_F (ChokeListenerTest, ChokesTheOtherListenersOfTheSendersGroupInOrderOfAttachment)
{
    TestListener a ('a', 1, log), b ('b', 2, log), c ('c', 1, log), d ('d', 0, log), e ('e', 1, log);

    for (auto* l : { &e, &a, &b, &c, &d })
        handler->attachChokeListener (l);

    EXPECT_EQ (chokedBy (a), (Names { 'e', 'c' }));
    EXPECT_EQ (chokedBy (b), Names {});

    // The group is read at the time of the call.
    d.setChokeGroup (2);
    EXPECT_EQ (chokedBy (b), Names { 'd' });
}

TEST_F (ChokeListenerTest, ChokesNobodyForAnythingButAPlayedNoteOnFromAGroup)
{
    TestListener a ('a', 1, log), b ('b', 1, log), noGroup ('n', 0, log), otherNoGroup ('o', 0, log);

    for (auto* l : { &a, &b, &noGroup, &otherNoGroup })
        handler->attachChokeListener (l);

    auto ignoredNoteOn = noteOn();
    ignoredNoteOn.ignoreEvent (true);

    auto artificialNoteOn = noteOn();
    artificialNoteOn.setArtificial();

    EXPECT_EQ (chokedBy (a, ignoredNoteOn), Names {});
    EXPECT_EQ (chokedBy (a, QuorEvent (QuorEvent::Type::NoteOff, 60, 0, 1)), Names {});
    EXPECT_EQ (chokedBy (a, QuorEvent (QuorEvent::Type::Controller, 1, 64, 1)), Names {});
    EXPECT_EQ (chokedBy (noGroup), Names {});

    EXPECT_EQ (chokedBy (a, artificialNoteOn), Names { 'b' });

    // A sender that is not attached still chokes its group.
    TestListener outsider ('x', 1, log);
    EXPECT_EQ (chokedBy (outsider), (Names { 'a', 'b' }));
}

TEST_F (ChokeListenerTest, KeepsOneEntryPerListenerAndDetachRemovesIt)
{
    TestListener sender ('s', 1, log), a ('a', 1, log), b ('b', 1, log);

    handler->attachChokeListener (&a);
    handler->attachChokeListener (&b);
    handler->attachChokeListener (&a);
    EXPECT_EQ (chokedBy (sender), (Names { 'a', 'b' }));

    handler->detachChokeListener (&a);
    EXPECT_EQ (chokedBy (sender), Names { 'b' });

    // Attaching again puts it at the end.
    handler->attachChokeListener (&a);
    EXPECT_EQ (chokedBy (sender), (Names { 'b', 'a' }));

    {
        SelfDetachingListener leaving (*handler, 'l', 1, log);
        EXPECT_EQ (chokedBy (sender), (Names { 'b', 'a', 'l' }));
    }

    EXPECT_EQ (chokedBy (sender), (Names { 'b', 'a' }));
}

TEST_F (ChokeListenerTest, SkipsDeadListenersAndDetachingNullPurgesOnlyThem)
{
    TestListener sender ('s', 1, log), a ('a', 1, log), b ('b', 1, log);
    auto dead = std::make_unique<TestListener> ('d', 1, log);

    handler->attachChokeListener (&a);
    handler->attachChokeListener (dead.get());
    handler->attachChokeListener (&b);

    dead.reset();

    // Under the address sanitizer a call through the dead entry would fail here.
    EXPECT_EQ (chokedBy (sender), (Names { 'a', 'b' }));

    handler->detachChokeListener (nullptr);
    EXPECT_EQ (chokedBy (sender), (Names { 'a', 'b' }));
}

TEST_F (ChokeListenerTest, DestroyingTheHandlerCallsNoListener)
{
    TestListener a ('a', 1, log), b ('b', 1, log);
    handler->attachChokeListener (&a);
    handler->attachChokeListener (&b);

    handler.reset();

    EXPECT_TRUE (log.empty());
}

TEST_F (ChokeListenerTest, AListenerThatThrowsEndsTheProgram)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    TestListener sender ('s', 1, log), thrower ('t', 1, log);
    thrower.throwWhenChoked = true;
    handler->attachChokeListener (&thrower);

    EXPECT_DEATH (handler->notifyChokeGroup (&sender, noteOn()), "choke failed");
}
