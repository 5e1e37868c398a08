#pragma once

#include "core/midi/MidiProcessor.h"

namespace quor
{

/** The base of the built-in compiled script processors (legato, CC swapper, release trigger,
    arpeggiator and the others of `HardcodedScriptFactoryType`). They see the events of the sound
    generator given at construction, which becomes their owner synth. Their callbacks and
    attributes are still to come; until then every event passes unchanged.

    Owned by a MIDI processor chain; `processQuorEvent` runs on the audio thread.
*/
class HardcodedScriptProcessor : public MidiProcessor
{
public:
    HardcodedScriptProcessor (MainController* mc, const juce::String& id, ModulatorSynth* synth)
        : MidiProcessor (mc, id)
    {
        setOwnerSynth (synth);
    }

    float getAttribute (int) const override                     { return 0.0f; }
    void setInternalAttribute (int, float) override             {}

    void processQuorEvent (QuorEvent&) override                 {}
};

} // namespace quor
