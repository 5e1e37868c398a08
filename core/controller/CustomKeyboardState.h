#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace quor
{

/** The keyboard state of a plug-in instance: the keys that are down, for the on-screen keyboard.
    Owned by the main controller; JUCE's keyboard state is safe to update from the audio thread.
*/
class CustomKeyboardState : public juce::MidiKeyboardState
{
public:
    CustomKeyboardState() = default;
};

} // namespace quor
