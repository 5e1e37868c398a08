#pragma once

#include "core/midi/MidiProcessor.h"

namespace quor
{

/** The MIDI processor that transposes the notes of its sound generator ("Transposer"). Its
    attributes and processing are still to come; until then it passes every event unchanged.

    Owned by a MIDI processor chain; `processQuorEvent` runs on the audio thread.
*/
class Transposer : public MidiProcessor
{
public:
    Transposer (MainController* mc, const juce::String& id) : MidiProcessor (mc, id) {}

    juce::Identifier getType() const override                   { return "Transposer"; }
    juce::String getName() const override                       { return "Transposer"; }
    juce::String getDescription() const override                { return "Transposer"; }

    float getAttribute (int) const override                     { return 0.0f; }
    void setInternalAttribute (int, float) override             {}

    void processQuorEvent (QuorEvent&) override                 {}
};

} // namespace quor
