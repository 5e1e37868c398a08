#pragma once

#include "modules/midi_processors/HardcodedScriptProcessor.h"

namespace quor
{

// The built-in compiled script processors, in the order of `HardcodedScriptFactoryType`. Each is
// owned by a MIDI processor chain and behaves as its base says until its callbacks are written.

/** The legato processor with retrigger. */
class LegatoProcessor : public HardcodedScriptProcessor
{
public:
    LegatoProcessor (MainController* mc, const juce::String& id, ModulatorSynth* synth)
        : HardcodedScriptProcessor (mc, id, synth)
    {
    }

    juce::Identifier getType() const override       { return "LegatoWithRetrigger"; }
    juce::String getName() const override           { return "Legato with Retrigger"; }
    juce::String getDescription() const override    { return "Legato with Retrigger"; }
};

//==============================================================================
/** The processor that swaps MIDI controller numbers. */
class CCSwapper : public HardcodedScriptProcessor
{
public:
    CCSwapper (MainController* mc, const juce::String& id, ModulatorSynth* synth)
        : HardcodedScriptProcessor (mc, id, synth)
    {
    }

    juce::Identifier getType() const override       { return "CCSwapper"; }
    juce::String getName() const override           { return "CC Swapper"; }
    juce::String getDescription() const override    { return "CC Swapper"; }
};

//==============================================================================
/** The release trigger processor. */
class ReleaseTriggerScriptProcessor : public HardcodedScriptProcessor
{
public:
    ReleaseTriggerScriptProcessor (MainController* mc, const juce::String& id, ModulatorSynth* synth)
        : HardcodedScriptProcessor (mc, id, synth)
    {
    }

    juce::Identifier getType() const override       { return "ReleaseTrigger"; }
    juce::String getName() const override           { return "Release Trigger"; }
    juce::String getDescription() const override    { return "Release Trigger"; }
};

//==============================================================================
/** The processor that generates notes from a MIDI controller. */
class CCToNoteProcessor : public HardcodedScriptProcessor
{
public:
    CCToNoteProcessor (MainController* mc, const juce::String& id, ModulatorSynth* synth)
        : HardcodedScriptProcessor (mc, id, synth)
    {
    }

    juce::Identifier getType() const override       { return "CC2Note"; }
    juce::String getName() const override           { return "MIDI CC to Note Generator"; }
    juce::String getDescription() const override    { return "MIDI CC to Note Generator"; }
};

//==============================================================================
/** The MIDI channel filter. */
class ChannelFilterScriptProcessor : public HardcodedScriptProcessor
{
public:
    ChannelFilterScriptProcessor (MainController* mc, const juce::String& id, ModulatorSynth* synth)
        : HardcodedScriptProcessor (mc, id, synth)
    {
    }

    juce::Identifier getType() const override       { return "ChannelFilter"; }
    juce::String getName() const override           { return "MIDI Channel Filter"; }
    juce::String getDescription() const override    { return "MIDI Channel Filter"; }
};

//==============================================================================
/** The MIDI channel setter. */
class ChannelSetterScriptProcessor : public HardcodedScriptProcessor
{
public:
    ChannelSetterScriptProcessor (MainController* mc, const juce::String& id, ModulatorSynth* synth)
        : HardcodedScriptProcessor (mc, id, synth)
    {
    }

    juce::Identifier getType() const override       { return "ChannelSetter"; }
    juce::String getName() const override           { return "MIDI Channel Setter"; }
    juce::String getDescription() const override    { return "MIDI Channel Setter"; }
};

//==============================================================================
/** The MIDI muter. */
class MuteAllScriptProcessor : public HardcodedScriptProcessor
{
public:
    MuteAllScriptProcessor (MainController* mc, const juce::String& id, ModulatorSynth* synth)
        : HardcodedScriptProcessor (mc, id, synth)
    {
    }

    juce::Identifier getType() const override       { return "MidiMuter"; }
    juce::String getName() const override           { return "MidiMuter"; }
    juce::String getDescription() const override    { return "MidiMuter"; }
};

//==============================================================================
/** The arpeggiator. */
class Arpeggiator : public HardcodedScriptProcessor
{
public:
    Arpeggiator (MainController* mc, const juce::String& id, ModulatorSynth* synth)
        : HardcodedScriptProcessor (mc, id, synth)
    {
    }

    juce::Identifier getType() const override       { return "Arpeggiator"; }
    juce::String getName() const override           { return "Arpeggiator"; }
    juce::String getDescription() const override    { return "Arpeggiator"; }
};

} // namespace quor
