#include "core/runtime/QuorEvent.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <ostream>
#include <vector>

namespace quor
{
// Lets failed comparisons show the fields instead of raw bytes.
[[maybe_unused]] static void PrintTo (const QuorEvent& e, std::ostream* os)
{
    *os << e.getTypeAsString() << " channel " << e.getChannel() << " number " << e.getNoteNumber()
        << " value " << e.getVelocity() << " transpose " << e.getTransposeAmount() << " gain " << e.getGain()
        << " coarse " << e.getCoarseDetune() << " fine " << e.getFineDetune() << " id " << e.getEventId()
        << " offset " << e.getStartOffset() << " timestamp " << e.getTimestamp()
        << (e.isIgnored() ? " ignored" : "") << (e.isArtificial() ? " artificial" : "");
}
} // namespace quor

namespace
{
using quor::QuorEvent;
using Type = QuorEvent::Type;

std::array<juce::uint8, 16> bytesOf (const QuorEvent& e)
{
    std::array<juce::uint8, 16> bytes;
    std::memcpy (bytes.data(), &e, sizeof (e));
    return bytes;
}

juce::uint32 timestampWordOf (const QuorEvent& e)
{
    juce::uint32 word;
    std::memcpy (&word, reinterpret_cast<const char*> (&e) + 12, sizeof (word));
    return word;
}

QuorEvent withTimestamp (QuorEvent e, int timestamp)
{
    e.setTimestamp (timestamp);
    return e;
}

std::vector<int> bytesOf (const juce::MidiMessage& m)
{
    return { m.getRawData(), m.getRawData() + m.getRawDataSize() };
}

TEST (QuorEvent, RecordLayoutIsFixedBitForBit)
{
    QuorEvent e (Type::NoteOn, 0x3C, 0x64, 0x02);
    e.setTransposeAmount (-1);
    e.setGain (-6);
    e.setCoarseDetune (7);
    e.setFineDetune (-50);
    e.setEventId (0x1234);
    e.setStartOffset (0x5678);
    e.setTimestamp (0x0ABCDEF);
    e.ignoreEvent (true);
    e.setArtificial();

    const std::array<juce::uint8, 16> expected { 0x01, 0x02, 0x3C, 0x64, 0xFF, 0xFA, 0x07, 0xCE,
                                                 0x34, 0x12, 0x78, 0x56, 0xEF, 0xCD, 0xAB, 0xC0 };
    EXPECT_EQ (bytesOf (e), expected);
    EXPECT_EQ (bytesOf (QuorEvent()), (std::array<juce::uint8, 16> {}));
}

TEST (QuorEvent, EqualityComparesAllSixteenBytes)
{
    const auto base = withTimestamp (QuorEvent (Type::NoteOn, 60, 100, 1), 32);

    auto ignored = base;
    ignored.ignoreEvent (true);
    auto artificial = base;
    artificial.setArtificial();
    auto otherId = base;
    otherId.setEventId (1);
    auto otherOffset = base;
    otherOffset.setStartOffset (1);

    EXPECT_EQ (base, withTimestamp (QuorEvent (Type::NoteOn, 60, 100, 1), 32));

    for (const auto& different : { ignored, artificial, otherId, otherOffset })
        EXPECT_NE (base, different);
}

TEST (QuorEvent, ConvertsMidiMessagesToEvents)
{
    struct Case
    {
        const char* name;
        juce::MidiMessage message;
        QuorEvent expected;
    };

    const Case cases[] = {
        { "note-on",                 juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100),     { Type::NoteOn, 60, 100, 1 } },
        { "note-on with velocity 0", juce::MidiMessage::noteOn (3, 64, (juce::uint8) 0),       { Type::NoteOff, 64, 0, 3 } },
        { "note-off",                juce::MidiMessage::noteOff (2, 64, (juce::uint8) 30),     { Type::NoteOff, 64, 30, 2 } },
        { "controller 123",          juce::MidiMessage::controllerEvent (1, 123, 0),           { Type::AllNotesOff, 123, 0, 1 } },
        { "controller 120",          juce::MidiMessage::controllerEvent (4, 120, 0),           { Type::AllNotesOff, 120, 0, 4 } },
        { "controller 7",            juce::MidiMessage::controllerEvent (16, 7, 99),           { Type::Controller, 7, 99, 16 } },
        { "pitch wheel",             juce::MidiMessage::pitchWheel (1, 8192 + 5),              { Type::PitchBend, 5, 64, 1 } },
        { "channel pressure",        juce::MidiMessage::channelPressureChange (1, 90),         { Type::Aftertouch, 90, 90, 1 } },
        { "polyphonic pressure",     juce::MidiMessage::aftertouchChange (5, 60, 40),          { Type::Aftertouch, 60, 40, 5 } },
        { "program change",          juce::MidiMessage::programChange (1, 5),                  { Type::ProgramChange, 5, 0, 1 } },
        { "song position",           { juce::MidiMessage::songPositionPointer (100), 50.0 },   {} },
        { "clock",                   { juce::MidiMessage::midiClock(), 50.0 },                 {} },
        { "start",                   { juce::MidiMessage::midiStart(), 50.0 },                 {} },
        { "stop",                    { juce::MidiMessage::midiStop(), 50.0 },                  {} },
        { "stamped at 5.9",          { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1), 5.9 },  withTimestamp ({ Type::NoteOn, 60, 1, 1 }, 5) },
        { "stamped at -3",           { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1), -3.0 }, { Type::NoteOn, 60, 1, 1 } },
        { "stamped far ahead",       { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1), 1.0e12 },
                                     withTimestamp ({ Type::NoteOn, 60, 1, 1 }, 0x3FFFFFFF) },
    };

    for (const auto& c : cases)
        EXPECT_EQ (QuorEvent (c.message), c.expected) << c.name;
}

TEST (QuorEvent, ConvertsEventsToMidiMessages)
{
    QuorEvent transposed (Type::NoteOn, 120, 100, 2);
    transposed.setTransposeAmount (12);

    QuorEvent transposedDown (Type::NoteOff, 5, 64, 1);
    transposedDown.setTransposeAmount (-12);

    struct Case
    {
        const char* name;
        QuorEvent event;
        std::vector<int> expected;
    };

    const Case cases[] = {
        { "note-on",                     { Type::NoteOn, 60, 100, 1 },         { 0x90, 60, 100 } },
        { "note-on velocity above 127",  { Type::NoteOn, 60, 200, 1 },         { 0x90, 60, 127 } },
        { "note-on transposed past 127", transposed,                           { 0x91, 4, 100 } },
        { "note-off",                    { Type::NoteOff, 60, 50, 3 },         { 0x82, 60, 0 } },
        { "note-off transposed below 0", transposedDown,                       { 0x80, 121, 0 } },
        { "controller",                  { Type::Controller, 7, 99, 16 },      { 0xBF, 7, 99 } },
        { "controller bytes above 127",  { Type::Controller, 200, 130, 1 },    { 0xB0, 72, 2 } },
        { "pitch wheel",                 { Type::PitchBend, 5, 64, 1 },        { 0xE0, 5, 64 } },
        { "aftertouch",                  { Type::Aftertouch, 90, 90, 1 },      { 0xA0, 90, 90 } },
        { "all notes off",               { Type::AllNotesOff, 0, 0, 5 },       { 0xB4, 123, 0 } },
        { "program change",              { Type::ProgramChange, 5, 0, 1 },     { 0xC0, 5 } },
        { "channel 0",                   { Type::NoteOn, 60, 100, 0 },         { 0x90, 60, 100 } },
        { "channel 16",                  { Type::NoteOn, 60, 100, 16 },        { 0x9F, 60, 100 } },
        { "channel 17",                  { Type::NoteOn, 60, 100, 17 },        { 0x9F, 60, 100 } },
        { "channel 255",                 { Type::Controller, 1, 2, 255 },      { 0xBF, 1, 2 } },
        { "empty",                       {},                                   { 0xF0, 0xF7 } },
        { "song position",               { Type::SongPosition, 1, 2, 0 },      { 0xF0, 0xF7 } },
        { "start",                       { Type::MidiStart, 0, 0, 0 },         { 0xF0, 0xF7 } },
        { "timer",                       QuorEvent::createTimerEvent (1, 0),   { 0xF0, 0xF7 } },
        { "volume fade",                 QuorEvent::createVolumeFade (1, 100, -6), { 0xF0, 0xF7 } },
        { "undefined type code",         { static_cast<Type> (14), 60, 100, 1 }, { 0xF0, 0xF7 } },
    };

    for (const auto& c : cases)
    {
        const auto m = withTimestamp (c.event, 100).toMidiMessage();
        EXPECT_EQ (bytesOf (m), c.expected) << c.name;
        EXPECT_EQ (m.getTimeStamp(), 0.0) << c.name;
    }
}

TEST (QuorEvent, ChannelPressureComesBackAsPolyphonicPressure)
{
    const QuorEvent e (juce::MidiMessage::channelPressureChange (3, 90));

    EXPECT_EQ (bytesOf (e.toMidiMessage()), (std::vector<int> { 0xA2, 90, 90 }));
}

TEST (QuorEvent, NamesEveryTypeCodeAndUndefinedBeyond)
{
    const char* names[] = { "Empty", "NoteOn", "NoteOff", "Controller", "PitchBend", "Aftertouch", "AllNotesOff",
                            "SongPosition", "MidiStart", "MidiStop", "VolumeFade", "PitchFade", "TimerEvent",
                            "ProgramChange" };

    for (int code = 0; code < 256; ++code)
    {
        const QuorEvent e (static_cast<Type> (code), 0, 0, 0);
        EXPECT_STREQ (e.getTypeAsString(), code < 14 ? names[code] : "Undefined") << code;
    }
}

TEST (QuorEvent, TypeTestsGroupPitchWheelAndAftertouchWithControllers)
{
    for (int code = 0; code < 16; ++code)
    {
        const QuorEvent e (static_cast<Type> (code), 0, 0, 1);

        EXPECT_EQ (e.isNoteOn(), code == 1) << code;
        EXPECT_EQ (e.isNoteOff(), code == 2) << code;
        EXPECT_EQ (e.isController(), code == 3 || code == 4 || code == 5) << code;
        EXPECT_EQ (e.isProgramChange(), code == 13) << code;
        EXPECT_EQ (e.isMonophonicAfterTouch(), code == 5) << code;
        EXPECT_EQ (e.isPolyAftertouch(), code == 5) << code;
    }
}

TEST (QuorEvent, TimestampReadsTwentyEightBitsButStoresThirty)
{
    struct Case
    {
        int written;
        juce::uint32 storedWord;
        int read;
    };

    const Case cases[] = {
        { 0,          0,          0 },
        { 480,        480,        480 },
        { 0x0FFFFFFF, 0x0FFFFFFF, 0x0FFFFFFF },
        { 0x10000005, 0x10000005, 5 },
        { 0x1FFFFFFF, 0x1FFFFFFF, 0x0FFFFFFF },
        { 0x3FFFFFFF, 0x3FFFFFFF, 0x0FFFFFFF },
        { 0x40000000, 0x3FFFFFFF, 0x0FFFFFFF },
        { INT_MAX,    0x3FFFFFFF, 0x0FFFFFFF },
        { -5,         0,          0 },
        { INT_MIN,    0,          0 },
    };

    for (const auto& c : cases)
    {
        QuorEvent e;
        e.setTimestamp (c.written);
        EXPECT_EQ (timestampWordOf (e), c.storedWord) << c.written;
        EXPECT_EQ (e.getTimestamp(), c.read) << c.written;
    }
}

TEST (QuorEvent, AddToTimestampStartsFromTheReadableTimestampAndLimits)
{
    struct Case
    {
        int start;
        int delta;
        juce::uint32 storedWord;
    };

    const Case cases[] = {
        { 100,        28,       128 },
        { 10,         -20,      0 },
        { 10,         INT_MIN,  0 },
        { 0x0FFFFFFF, 1,        0x10000000 },
        { 0x0FFFFFFF, INT_MAX,  0x3FFFFFFF },
        { 0x1FFFFFFF, 1,        0x10000000 }, // bits 28-29 are not read back, so they are lost here
    };

    for (const auto& c : cases)
    {
        QuorEvent e;
        e.setTimestamp (c.start);
        e.addToTimestamp (c.delta);
        EXPECT_EQ (timestampWordOf (e), c.storedWord) << c.start << " + " << c.delta;
    }
}

TEST (QuorEvent, TimestampWritesNeverTouchTheFlags)
{
    for (const bool ignored : { false, true })
    {
        QuorEvent e (Type::NoteOn, 60, 100, 1);
        e.ignoreEvent (ignored);
        e.setArtificial();

        for (const int t : { 0x3FFFFFFF, -1, 77, INT_MAX, INT_MIN })
        {
            e.setTimestamp (t);
            e.addToTimestamp (t);
            EXPECT_EQ (e.isIgnored(), ignored) << t;
            EXPECT_TRUE (e.isArtificial()) << t;
        }

        e.setTimestamp (77);
        EXPECT_EQ (timestampWordOf (e), 0x80000000u | (ignored ? 0x40000000u : 0u) | 77u);
    }
}

TEST (QuorEvent, IgnoredFlagTogglesAndArtificialFlagSticks)
{
    auto e = withTimestamp (QuorEvent (Type::NoteOn, 60, 100, 1), 0x3FFFFFFF);

    e.ignoreEvent (true);
    EXPECT_EQ (timestampWordOf (e), 0x7FFFFFFFu);
    EXPECT_TRUE (e.isIgnored());
    EXPECT_FALSE (e.isArtificial());

    e.setArtificial();
    e.ignoreEvent (false);
    EXPECT_EQ (timestampWordOf (e), 0xBFFFFFFFu);
    EXPECT_FALSE (e.isIgnored());
    EXPECT_TRUE (e.isArtificial());
    EXPECT_EQ (e.getTimestamp(), 0x0FFFFFFF);
}

TEST (QuorEvent, ControllerNumbers128And129SwitchToPitchWheelAndAftertouch)
{
    QuorEvent pitch (Type::Controller, 7, 99, 1);
    pitch.setControllerNumber (128);
    EXPECT_EQ (pitch.getType(), Type::PitchBend);
    EXPECT_EQ (pitch.getControllerNumber(), 128);
    EXPECT_EQ (pitch.getNoteNumber(), 7);

    QuorEvent pressure (Type::Controller, 7, 99, 1);
    pressure.setControllerNumber (129);
    EXPECT_EQ (pressure.getType(), Type::Aftertouch);
    EXPECT_EQ (pressure.getControllerNumber(), 129);
    EXPECT_EQ (pressure.getNoteNumber(), 7);

    QuorEvent controller (Type::Controller, 7, 99, 1);
    controller.setControllerNumber (300);
    EXPECT_EQ (controller.getType(), Type::Controller);
    EXPECT_EQ (controller.getControllerNumber(), 44);
}

TEST (QuorEvent, PitchWheelValueSplitsIntoTwoSevenBitHalves)
{
    QuorEvent e (Type::PitchBend, 0, 0, 1);

    e.setControllerValue (8192);
    EXPECT_EQ (e.getNoteNumber(), 0);
    EXPECT_EQ (e.getVelocity(), 64);
    EXPECT_EQ (e.getControllerValue(), 8192);

    e.setControllerValue (16383 + 16384);
    EXPECT_EQ (e.getControllerValue(), 16383);

    QuorEvent controller (Type::Controller, 1, 0, 1);
    controller.setControllerValue (300);
    EXPECT_EQ (controller.getControllerValue(), 44);
}

TEST (QuorEvent, NoteNumberIsLimitedButVelocityKeepsItsLowByte)
{
    struct Case
    {
        int written;
        int noteNumber;
        int velocity;
    };

    const Case cases[] = { { 60, 60, 60 }, { 127, 127, 127 }, { 200, 127, 200 }, { 300, 44, 44 }, { -1, 127, 255 } };

    for (const auto& c : cases)
    {
        QuorEvent e (Type::NoteOn, 0, 0, 1);
        e.setNoteNumber (c.written);
        e.setVelocity (c.written);
        EXPECT_EQ (e.getNoteNumber(), c.noteNumber) << c.written;
        EXPECT_EQ (e.getVelocity(), c.velocity) << c.written;
    }
}

TEST (QuorEvent, GainIsClampedToMinus100To36)
{
    const std::pair<int, int> cases[] = { { -120, -100 }, { 50, 36 }, { 12, 12 }, { -100, -100 }, { 36, 36 }, { 1000, 36 } };

    for (const auto& [written, stored] : cases)
    {
        QuorEvent e;
        e.setGain (written);
        EXPECT_EQ (e.getGain(), stored) << written;
    }
}

TEST (QuorEvent, ProgramChangeNumberOnlyForProgramChanges)
{
    EXPECT_EQ (QuorEvent (Type::ProgramChange, 5, 0, 1).getProgramChangeNumber(), 5);
    EXPECT_EQ (QuorEvent (Type::Controller, 5, 0, 1).getProgramChangeNumber(), -1);
}

TEST (QuorEvent, PitchFactorFollowsCoarseAndFineDetune)
{
    const auto factorFor = [] (int coarse, int fine)
    {
        QuorEvent e;
        e.setCoarseDetune (coarse);
        e.setFineDetune (fine);
        return e.getPitchFactor();
    };

    EXPECT_EQ (factorFor (0, 0), 1.0);
    EXPECT_DOUBLE_EQ (factorFor (12, 0), 2.0);
    EXPECT_DOUBLE_EQ (factorFor (-12, 0), 0.5);
    EXPECT_DOUBLE_EQ (factorFor (0, 100), std::pow (2.0, 1.0 / 12.0));
    EXPECT_DOUBLE_EQ (factorFor (7, -50), std::pow (2.0, 6.5 / 12.0));
}

TEST (QuorEvent, FactoriesFillOnlyTheirFields)
{
    auto timer = QuorEvent (Type::TimerEvent, 0, 0, 3);
    timer.setTimestamp (500);
    timer.setArtificial();
    EXPECT_EQ (QuorEvent::createTimerEvent (3, 500), timer);

    auto timerAtStart = QuorEvent (Type::TimerEvent, 0, 0, 1);
    timerAtStart.setArtificial();
    EXPECT_EQ (QuorEvent::createTimerEvent (1, -5), timerAtStart);

    // fade time 1000 = 7 * 128 + 104
    auto volumeFade = QuorEvent (Type::VolumeFade, 104, 7, 1);
    volumeFade.setEventId (77);
    volumeFade.setGain (-100);
    volumeFade.setArtificial();
    EXPECT_EQ (QuorEvent::createVolumeFade (77, 1000, -110), volumeFade);
    EXPECT_EQ (QuorEvent::createVolumeFade (77, 1000, 100).getGain(), 36);

    auto pitchFade = QuorEvent (Type::PitchFade, 44, 2, 1);
    pitchFade.setEventId (42);
    pitchFade.setCoarseDetune (-3);
    pitchFade.setFineDetune (25);
    pitchFade.setArtificial();
    EXPECT_EQ (QuorEvent::createPitchFade (42, 300, -3, 25), pitchFade);
}

} // namespace
