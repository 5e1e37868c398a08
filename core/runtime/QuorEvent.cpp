#include "core/runtime/QuorEvent.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace quor
{

namespace
{
    /** Time stamps arrive as doubles; they are truncated and limited in floating point, because
        converting an out-of-range double to an integer is undefined.
    */
    juce::uint32 timestampFromSamples (double samples) noexcept
    {
        constexpr auto limit = static_cast<double> (QuorEvent::maxWritableTimestamp);

        if (! (samples > 0.0))
            return 0;

        return static_cast<juce::uint32> (samples < limit ? samples : limit);
    }

    /** Base status byte plus channel: channels 1-16 as 0-15, channel 0 (system) as the bare base,
        anything above 16 as channel 16.
    */
    int statusByte (int base, int channel) noexcept
    {
        if (channel == 0)
            return base;

        return base | (channel <= 16 ? channel - 1 : 15);
    }
}

QuorEvent::QuorEvent (const juce::MidiMessage& message) noexcept
{
    const auto* data = message.getRawData();
    const auto size = message.getRawDataSize();

    // Short messages keep their bytes in uninitialised inline storage, so bytes beyond the
    // message's size read as 0 rather than whatever lies there.
    const auto byteAt = [data, size] (int index) -> juce::uint8 { return index < size ? data[index] : 0; };

    const auto status = byteAt (0);
    const auto firstData = byteAt (1);
    const auto secondData = byteAt (2);
    const auto kind = status & 0xF0;

    if (kind == 0x90 && secondData != 0)
        type = Type::NoteOn;
    else if (kind == 0x80 || kind == 0x90)
        type = Type::NoteOff;
    else if (kind == 0xB0 && (firstData == 123 || firstData == 120))
        type = Type::AllNotesOff;
    else if (kind == 0xE0)
        type = Type::PitchBend;
    else if (kind == 0xB0)
        type = Type::Controller;
    else if (kind == 0xD0 || kind == 0xA0)
        type = Type::Aftertouch;
    else if (kind == 0xC0)
        type = Type::ProgramChange;
    else
        return;

    channel = static_cast<juce::uint8> ((status & 0x0F) + 1);
    number = firstData;
    value = kind == 0xD0 ? firstData : secondData;
    timestamp = timestampFromSamples (message.getTimeStamp());
}

juce::MidiMessage QuorEvent::toMidiMessage() const noexcept
{
    const auto sentNote = static_cast<juce::uint8> (number + transposeAmount) & 127;

    switch (type)
    {
        case Type::NoteOn:
            return { statusByte (0x90, channel), sentNote, juce::jmin<int> (value, 127), 0.0 };

        case Type::NoteOff:
            return { statusByte (0x80, channel), sentNote, 0, 0.0 };

        case Type::Controller:
            return { statusByte (0xB0, channel), number & 127, value & 127, 0.0 };

        case Type::PitchBend:
        {
            const auto position = (value << 7) | number;
            return { statusByte (0xE0, channel), position & 127, (position >> 7) & 127, 0.0 };
        }

        case Type::Aftertouch:
            return { statusByte (0xA0, channel), number & 127, value & 127, 0.0 };

        case Type::AllNotesOff:
            return { statusByte (0xB0, channel), 123, 0, 0.0 };

        case Type::ProgramChange:
            return { statusByte (0xC0, channel), number & 127, 0.0 };

        case Type::Empty:
        case Type::SongPosition:
        case Type::MidiStart:
        case Type::MidiStop:
        case Type::VolumeFade:
        case Type::PitchFade:
        case Type::TimerEvent:
        default:
            break;
    }

    return { 0xF0, 0xF7, 0.0 };
}

} // namespace quor
