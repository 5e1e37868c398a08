#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <type_traits>

namespace juce
{
class MidiMessage;
}

namespace quor
{

/** The one event record of the framework: every note, controller, fade and timer message travels
    as a QuorEvent, from MIDI input through the MIDI processors, synths, voices, modulators and
    scripts to the DSP graph.

    It is a 16-byte value with no virtual functions, copied by value and block-copied as raw bytes
    (event buffers, lock-free queues), so the field order and widths below are part of its contract
    and must not change.

    The last word holds the timestamp (in samples from the start of the current block) in bits 0-29,
    the ignored flag in bit 30 and the artificial flag in bit 31. Readers see only bits 0-27;
    writers clamp to the full 30 bits and never touch the flags.

    Events are plain values owned by whoever holds them; any thread may create and copy them.
    Nothing here allocates, locks or throws, so every member can be used on the audio thread.
*/
class QuorEvent
{
public:
    /** The event kinds; the numbers are stored in the record and must not change. */
    enum class Type : juce::uint8
    {
        Empty = 0,
        NoteOn,
        NoteOff,
        Controller,
        PitchBend,
        Aftertouch,
        AllNotesOff,
        SongPosition,
        MidiStart,
        MidiStop,
        VolumeFade,
        PitchFade,
        TimerEvent,
        ProgramChange
    };

    /** Creates an all-zero "Empty" event. */
    QuorEvent() noexcept = default;

    /** Creates an event of the given kind; every field not given here is zero. */
    QuorEvent (Type eventType, juce::uint8 eventNumber, juce::uint8 eventValue, juce::uint8 eventChannel) noexcept
        : type (eventType), channel (eventChannel), number (eventNumber), value (eventValue)
    {
    }

    /** Converts a MIDI message. Messages without a matching event kind (system messages, data
        without a status byte) give an all-zero "Empty" event. The timestamp is the message's time
        stamp in samples, truncated and limited to 0 ... 0x3FFFFFFF.
    */
    explicit QuorEvent (const juce::MidiMessage& message) noexcept;

    /** Converts the event into a MIDI message with time stamp 0. Kinds that have no MIDI form give
        the empty system-exclusive message (0xF0 0xF7). Aftertouch always goes out as polyphonic
        pressure.
    */
    juce::MidiMessage toMidiMessage() const noexcept;

    //==============================================================================
    static QuorEvent createTimerEvent (juce::uint8 timerIndex, int offset) noexcept
    {
        QuorEvent e (Type::TimerEvent, 0, 0, timerIndex);
        e.setTimestamp (offset);
        e.setArtificial();
        return e;
    }

    static QuorEvent createVolumeFade (juce::uint16 eventId, int fadeTime, juce::int8 targetGain) noexcept
    {
        QuorEvent e (Type::VolumeFade, 0, 0, 1);
        e.eventId = eventId;
        e.setGain (targetGain);
        e.setFadeTime (fadeTime);
        e.setArtificial();
        return e;
    }

    static QuorEvent createPitchFade (juce::uint16 eventId, int fadeTime,
                                      juce::int8 targetCoarseDetune, juce::int8 targetFineDetune) noexcept
    {
        QuorEvent e (Type::PitchFade, 0, 0, 1);
        e.eventId = eventId;
        e.coarseDetune = targetCoarseDetune;
        e.fineDetune = targetFineDetune;
        e.setFadeTime (fadeTime);
        e.setArtificial();
        return e;
    }

    //==============================================================================
    Type getType() const noexcept                           { return type; }
    void setType (Type newType) noexcept                    { type = newType; }

    /** The name of the kind ("NoteOn", ...), or "Undefined" for a code that names no kind. */
    const char* getTypeAsString() const noexcept
    {
        static constexpr const char* names[] = { "Empty", "NoteOn", "NoteOff", "Controller", "PitchBend",
                                                 "Aftertouch", "AllNotesOff", "SongPosition", "MidiStart",
                                                 "MidiStop", "VolumeFade", "PitchFade", "TimerEvent",
                                                 "ProgramChange" };

        const auto code = static_cast<size_t> (type);
        return code < std::size (names) ? names[code] : "Undefined";
    }

    bool isNoteOn() const noexcept                          { return type == Type::NoteOn; }
    bool isNoteOff() const noexcept                         { return type == Type::NoteOff; }

    /** Pitch wheel and aftertouch count as controllers (numbers 128 and 129). */
    bool isController() const noexcept
    {
        return type == Type::Controller || type == Type::PitchBend || type == Type::Aftertouch;
    }

    bool isProgramChange() const noexcept                   { return type == Type::ProgramChange; }

    /** Channel and polyphonic pressure share one kind, so these two tests always agree. */
    bool isMonophonicAfterTouch() const noexcept            { return type == Type::Aftertouch; }
    bool isPolyAftertouch() const noexcept                  { return type == Type::Aftertouch; }

    //==============================================================================
    int getChannel() const noexcept                         { return channel; }
    void setChannel (int newChannel) noexcept               { channel = static_cast<juce::uint8> (newChannel); }

    int getNoteNumber() const noexcept                      { return number; }

    /** Takes the low byte and limits it to 127, so 200 and -1 both become 127. */
    void setNoteNumber (int newNoteNumber) noexcept
    {
        number = juce::jmin (static_cast<juce::uint8> (newNoteNumber), static_cast<juce::uint8> (127));
    }

    int getVelocity() const noexcept                        { return value; }

    /** Stores the low byte as it is; note-ons are limited to 127 only when sent out as MIDI. */
    void setVelocity (int newVelocity) noexcept             { value = static_cast<juce::uint8> (newVelocity); }

    /** The controller number, with 128 for the pitch wheel and 129 for aftertouch. */
    int getControllerNumber() const noexcept
    {
        switch (type)
        {
            case Type::PitchBend:   return 128;
            case Type::Aftertouch:  return 129;
            default:                return number;
        }
    }

    /** 128 turns the event into a pitch-wheel event and 129 into aftertouch, leaving the number as
        it was; any other value is stored as the controller number.
    */
    void setControllerNumber (int newControllerNumber) noexcept
    {
        if (newControllerNumber == 128)
            type = Type::PitchBend;
        else if (newControllerNumber == 129)
            type = Type::Aftertouch;
        else
            number = static_cast<juce::uint8> (newControllerNumber);
    }

    /** The controller value; for the pitch wheel the 14-bit position 0 ... 16383. */
    int getControllerValue() const noexcept
    {
        if (type == Type::PitchBend)
            return (value << 7) | number;

        return value;
    }

    void setControllerValue (int newControllerValue) noexcept
    {
        if (type == Type::PitchBend)
            setFourteenBitValue (newControllerValue);
        else
            value = static_cast<juce::uint8> (newControllerValue);
    }

    int getProgramChangeNumber() const noexcept             { return type == Type::ProgramChange ? number : -1; }

    //==============================================================================
    int getTransposeAmount() const noexcept                 { return transposeAmount; }
    void setTransposeAmount (int semitones) noexcept        { transposeAmount = static_cast<juce::int8> (semitones); }

    /** Gain in decibels, always within -100 ... 36. */
    int getGain() const noexcept                            { return gain; }
    void setGain (int decibels) noexcept                    { gain = static_cast<juce::int8> (juce::jlimit (-100, 36, decibels)); }

    int getCoarseDetune() const noexcept                    { return coarseDetune; }
    void setCoarseDetune (int semitones) noexcept           { coarseDetune = static_cast<juce::int8> (semitones); }

    int getFineDetune() const noexcept                      { return fineDetune; }
    void setFineDetune (int cents) noexcept                 { fineDetune = static_cast<juce::int8> (cents); }

    /** The frequency ratio of the coarse and fine detune (1.0 when both are 0). */
    double getPitchFactor() const noexcept
    {
        if (coarseDetune == 0 && fineDetune == 0)
            return 1.0;

        return std::pow (2.0, (coarseDetune + fineDetune / 100.0) / 12.0);
    }

    /** The fade time in milliseconds of a VolumeFade or PitchFade event (14 bits, note number
        low, velocity high).
    */
    int getFadeTime() const noexcept                        { return (int) (number & 127) | ((int) (value & 127) << 7); }

    int getEventId() const noexcept                         { return eventId; }
    void setEventId (int newEventId) noexcept               { eventId = static_cast<juce::uint16> (newEventId); }

    int getStartOffset() const noexcept                     { return startOffset; }
    void setStartOffset (int newStartOffset) noexcept       { startOffset = static_cast<juce::uint16> (newStartOffset); }

    //==============================================================================
    /** The timestamp in samples: bits 0-27 of the timestamp word, without the flags. */
    int getTimestamp() const noexcept                       { return static_cast<int> (timestamp & timestampReadMask); }

    /** Stores the timestamp limited to 0 ... 0x3FFFFFFF; the flags are kept. */
    void setTimestamp (int newTimestamp) noexcept           { writeTimestamp (newTimestamp); }

    /** Moves the event by delta samples, limited to 0 ... 0x3FFFFFFF; the flags are kept. */
    void addToTimestamp (int delta) noexcept                { writeTimestamp (static_cast<juce::int64> (getTimestamp()) + delta); }

    /** An ignored event stays in its buffer, but iterators can be told to step over it. */
    void ignoreEvent (bool shouldBeIgnored) noexcept
    {
        if (shouldBeIgnored)
            timestamp |= ignoredFlag;
        else
            timestamp &= ~ignoredFlag;
    }

    bool isIgnored() const noexcept                         { return (timestamp & ignoredFlag) != 0; }

    /** Marks an event made by the framework or a script rather than received as MIDI. The mark is
        permanent.
    */
    void setArtificial() noexcept                           { timestamp |= artificialFlag; }
    bool isArtificial() const noexcept                      { return (timestamp & artificialFlag) != 0; }

    //==============================================================================
    /** Events are equal when all 16 bytes are. */
    bool operator== (const QuorEvent& other) const noexcept { return std::memcmp (this, &other, sizeof (QuorEvent)) == 0; }
    bool operator!= (const QuorEvent& other) const noexcept { return ! operator== (other); }

    /** The largest timestamp a writer stores. */
    static constexpr int maxWritableTimestamp = 0x3FFFFFFF;

private:
    static constexpr juce::uint32 timestampReadMask  = 0x0FFFFFFFu;
    static constexpr juce::uint32 timestampWriteMask = 0x3FFFFFFFu;
    static constexpr juce::uint32 ignoredFlag        = 0x40000000u;
    static constexpr juce::uint32 artificialFlag     = 0x80000000u;

    void writeTimestamp (juce::int64 newTimestamp) noexcept
    {
        const auto limited = static_cast<juce::uint32> (juce::jlimit<juce::int64> (0, maxWritableTimestamp, newTimestamp));
        timestamp = (timestamp & ~timestampWriteMask) | limited;
    }

    void setFourteenBitValue (int fourteenBits) noexcept
    {
        const auto bits = static_cast<juce::uint32> (fourteenBits);
        number = static_cast<juce::uint8> (bits & 127);
        value = static_cast<juce::uint8> ((bits >> 7) & 127);
    }

    void setFadeTime (int fadeTime) noexcept                { setFourteenBitValue (fadeTime); }

    Type type = Type::Empty;
    juce::uint8 channel = 0;
    juce::uint8 number = 0;
    juce::uint8 value = 0;
    juce::int8 transposeAmount = 0;
    juce::int8 gain = 0;
    juce::int8 coarseDetune = 0;
    juce::int8 fineDetune = 0;
    juce::uint16 eventId = 0;
    juce::uint16 startOffset = 0;
    juce::uint32 timestamp = 0;
};

static_assert (sizeof (QuorEvent) == 16, "QuorEvent is copied as one 16-byte block");
static_assert (std::is_trivially_copyable_v<QuorEvent>, "QuorEvent must be copyable as raw bytes");
static_assert (std::is_standard_layout_v<QuorEvent>, "QuorEvent's fields must lie in declaration order");

} // namespace quor
