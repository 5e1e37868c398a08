#pragma once

#include "core/midi/MidiProcessor.h"

namespace quor
{

/** The base of the MIDI processors that run a script. Its script callbacks, content and
    attributes belong to the script processors; here it is the MIDI processor module that they
    stand on.

    Owned by a MIDI processor chain; used like every MIDI processor.
*/
class ScriptBaseMidiProcessor : public MidiProcessor
{
public:
    ScriptBaseMidiProcessor (MainController* mc, const juce::String& id)
        : MidiProcessor (mc, id)
    {
    }
};

} // namespace quor
