#pragma once

#include "modules/sound_generators/ModulatorSynth.h"

namespace quor
{

/** The sound generator that receives the signal of send effects; effects inside it render
    without their dry signal while they fade.

    Owned by the chain of its container; built and edited outside the audio thread.
*/
class SendContainer : public ModulatorSynth
{
public:
    SendContainer (MainController* mc, const juce::String& id)
        : ModulatorSynth (mc, id, 1)
    {
    }
};

} // namespace quor
