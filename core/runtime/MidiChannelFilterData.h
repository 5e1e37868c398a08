#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <limits>

namespace quor
{

/** Which of the 16 MIDI channels may reach the instrument: one flag per channel and an
    all-channels flag that lets every channel pass while it is on.

    The root synth chain holds one and applies it to every block's events; the settings and the
    plug-in state keep it as one packed integer (bit 0 all channels, bit n MIDI channel n). The
    flags are written on the message thread and read on the audio thread, so each is atomic.
*/
class MidiChannelFilterData
{
public:
    static constexpr int numChannels = 16;

    MidiChannelFilterData() = default;

    /** Index 0 is MIDI channel 1. */
    bool isChannelOn (int index) const noexcept
    {
        jassert (juce::isPositiveAndBelow (index, numChannels));
        return channels[(size_t) index].load (std::memory_order_relaxed);
    }

    void setChannelOn (int index, bool shouldBeOn) noexcept
    {
        jassert (juce::isPositiveAndBelow (index, numChannels));
        channels[(size_t) index].store (shouldBeOn, std::memory_order_relaxed);
    }

    bool allChannelsOn() const noexcept                     { return allChannels.load (std::memory_order_relaxed); }
    void setAllChannelsOn (bool shouldBeOn) noexcept        { allChannels.store (shouldBeOn, std::memory_order_relaxed); }

    /** Whether an event of this MIDI channel (1 ... 16) passes. Channels outside that range pass. */
    bool passes (int midiChannel) const noexcept
    {
        if (allChannelsOn() || ! juce::isPositiveAndBelow (midiChannel - 1, numChannels))
            return true;

        return isChannelOn (midiChannel - 1);
    }

    /** Bit 0 the all-channels flag, bit n MIDI channel n; never negative. */
    int toPackedInt() const noexcept
    {
        auto packed = allChannelsOn() ? 1 : 0;

        for (int i = 0; i < numChannels; ++i)
            if (isChannelOn (i))
                packed |= 1 << (i + 1);

        return packed;
    }

    /** Sets every flag from a packed integer; the sign and bits above 16 are ignored. */
    void restoreFromData (int packed) noexcept
    {
        const auto m = packed == std::numeric_limits<int>::min() ? 0 : std::abs (packed);

        setAllChannelsOn ((m & 1) != 0);

        for (int i = 0; i < numChannels; ++i)
            setChannelOn (i, (m & (1 << (i + 1))) != 0);
    }

private:
    std::array<std::atomic<bool>, numChannels> channels {};
    std::atomic<bool> allChannels { true };

    JUCE_DECLARE_NON_COPYABLE (MidiChannelFilterData)
};

} // namespace quor
