#pragma once

#include "core/midi/MidiProcessor.h"
#include "core/runtime/EventIdHandler.h"

namespace quor
{

/** The MIDI processor that stops its sound generator's notes when another member of its choke
    group plays one ("ChokeGroupProcessor"). Its attributes, its group membership and its
    processing are still to come; until then it passes every event unchanged and ignores choke
    messages.

    Owned by a MIDI processor chain; `processQuorEvent` and `chokeMessageSent` run on the audio
    thread.
*/
class ChokeGroupProcessor : public MidiProcessor,
                            public EventIdHandler::ChokeListener
{
public:
    ChokeGroupProcessor (MainController* mc, const juce::String& id) : MidiProcessor (mc, id) {}

    juce::Identifier getType() const override                   { return "ChokeGroupProcessor"; }
    juce::String getName() const override                       { return "Choke Group Processor"; }
    juce::String getDescription() const override                { return "Choke Group Processor"; }

    float getAttribute (int) const override                     { return 0.0f; }
    void setInternalAttribute (int, float) override             {}

    void processQuorEvent (QuorEvent&) override                 {}
    void chokeMessageSent() override                            {}
};

} // namespace quor
