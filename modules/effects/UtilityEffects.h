#pragma once

#include "core/module_model/ProcessorWithExternalData.h"
#include "modules/effects/PartialEffects.h"

namespace quor
{

/** The effect that does nothing; the effect slot holds one while it holds nothing else.

    Owned by an effect chain or an effect slot. Built on the message thread; the render calls run
    on the audio thread and never allocate or wait.
*/
class EmptyFX : public PartialMasterEffect
{
public:
    EmptyFX (MainController* mc, const juce::String& id);

    juce::Identifier getType() const override                   { return "EmptyFX"; }
    juce::String getName() const override                       { return "Empty"; }
    juce::String getDescription() const override                { return "Empty"; }
};

/** The analyser, as far as its factory fixes it: one display buffer of two channels of 8192
    samples that the interface's analyser reads. Filling it belongs to the effect module; until
    then the effect passes its signal through.

    Owned by an effect chain. Built on the message thread; the render calls run on the audio
    thread and never allocate or wait.
*/
class AnalyserEffect : public PartialMasterEffect,
                       public ProcessorWithStaticExternalData
{
public:
    static constexpr int displayChannels = 2;
    static constexpr int displaySamples = 8192;

    AnalyserEffect (MainController* mc, const juce::String& id);

    juce::Identifier getType() const override                   { return "Analyser"; }
    juce::String getName() const override                       { return "Analyser"; }
    juce::String getDescription() const override                { return "Analyser"; }
};

/** The metronome that clicks along with the host's beats. Its clicks belong to the effect
    module; until then it passes its signal through.

    Owned by an effect chain. Built on the message thread; the render calls run on the audio
    thread and never allocate or wait.
*/
class MidiMetronome : public PartialMasterEffect
{
public:
    MidiMetronome (MainController* mc, const juce::String& id);

    juce::Identifier getType() const override                   { return "MidiMetronome"; }
    juce::String getName() const override                       { return "MidiMetronome"; }
    juce::String getDescription() const override                { return "MidiMetronome"; }
};

} // namespace quor
