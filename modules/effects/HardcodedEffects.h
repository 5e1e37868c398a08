#pragma once

#include "core/module_model/RoutableProcessor.h"
#include "modules/effects/HardcodedSwappableEffect.h"
#include "modules/effects/PartialEffects.h"

namespace quor
{

/** The effects that run a compiled DSP network, as a master effect on the summed signal or as
    a voice effect, as far as their factory fixes them: both start without a network, with a
    routing matrix that takes up to 16 connections, and have refreshed their connected channels.
    Running the network belongs to the effect modules; until then they pass their signal through.

    Owned by an effect chain. Built on the message thread; the render calls run on the audio
    thread and never allocate or wait.
*/
class HardcodedMasterFX : public PartialMasterEffect,
                          public HardcodedSwappableEffect
{
public:
    HardcodedMasterFX (MainController* mc, const juce::String& id);

    juce::Identifier getType() const override                   { return "Hardcoded Master FX"; }
    juce::String getName() const override                       { return "HardcodedMasterFX"; }
    juce::String getDescription() const override                { return "HardcodedMasterFX"; }
};

/** The polyphonic wrapper keeps a routing matrix of its own beside its voice effect base. */
class HardcodedPolyphonicFX : public PartialVoiceEffect,
                              public HardcodedSwappableEffect,
                              public RoutableProcessor
{
public:
    HardcodedPolyphonicFX (MainController* mc, const juce::String& id, int numVoices);

    juce::Identifier getType() const override                   { return "HardcodedPolyphonicFX"; }
    juce::String getName() const override                       { return "Hardcoded Polyphonic FX"; }
    juce::String getDescription() const override                { return "Hardcoded Polyphonic FX"; }

    void numSourceChannelsChanged() override                    {}
    void numDestinationChannelsChanged() override               {}
};

} // namespace quor
