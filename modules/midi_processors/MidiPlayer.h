#pragma once

#include "core/midi/MidiProcessor.h"

namespace quor
{

/** The MIDI processor that plays and records MIDI sequences in time with the host ("MidiPlayer").
    Its sequences, transport, recording and listeners are still to come; until then it passes
    every event unchanged.

    Owned by a MIDI processor chain; `processQuorEvent` runs on the audio thread.
*/
class MidiPlayer : public MidiProcessor
{
public:
    class EventRecordProcessor;

    MidiPlayer (MainController* mc, const juce::String& id) : MidiProcessor (mc, id) {}

    juce::Identifier getType() const override                   { return "MidiPlayer"; }
    juce::String getName() const override                       { return "MIDI Player"; }
    juce::String getDescription() const override                { return "MIDI Player"; }

    float getAttribute (int) const override                     { return 0.0f; }
    void setInternalAttribute (int, float) override             {}

    void processQuorEvent (QuorEvent&) override                 {}
};

//==============================================================================
/** A hook that sees each event the player is about to record; an event that a hook marks ignored
    is not recorded. Held by the player through a weak reference; called on the audio thread, so
    it must not allocate or wait.
*/
class MidiPlayer::EventRecordProcessor
{
public:
    virtual ~EventRecordProcessor()
    {
        masterReference.clear();
    }

    virtual void onEventRecord (QuorEvent& event) = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (EventRecordProcessor)
};

} // namespace quor
