#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <array>
#include <atomic>

namespace quor
{

/** The keyboard state of a plug-in instance: the keys that are down, a colour for each of the
    keys 0 ... 126 and the lowest key to display, for the on-screen keyboard.

    Owned by the main controller. JUCE's keyboard state is safe to update from the audio thread;
    the colours and the lowest key may be written from any thread but the audio thread, and a
    colour change tells the keyboard views through an asynchronous change message, so they
    repaint on the message thread.
*/
class CustomKeyboardState : public juce::MidiKeyboardState,
                            public juce::ChangeBroadcaster
{
public:
    static constexpr int numColouredKeys = 127;

    CustomKeyboardState()
    {
        for (auto& c : keyColours)
            c.store (0);

        for (int i = 0; i < numColouredKeys; ++i)
            sendChangeMessage();
    }

    ~CustomKeyboardState() override
    {
        removeAllChangeListeners();
    }

    /** Keys outside 0 ... 126 are ignored. */
    void setColourForSingleKey (int key, juce::Colour c)
    {
        if (! juce::isPositiveAndBelow (key, numColouredKeys))
            return;

        keyColours[(size_t) key].store (c.getARGB());
        sendChangeMessage();
    }

    juce::Colour getColourForSingleKey (int key) const noexcept
    {
        return juce::isPositiveAndBelow (key, numColouredKeys) ? juce::Colour (keyColours[(size_t) key].load())
                                                               : juce::Colour();
    }

    void setLowestKeyToDisplay (int key) noexcept           { lowestKey.store (key); }
    int getLowestKeyToDisplay() const noexcept              { return lowestKey.load(); }

private:
    std::array<std::atomic<juce::uint32>, numColouredKeys> keyColours;
    std::atomic<int> lowestKey { 40 };
};

} // namespace quor
