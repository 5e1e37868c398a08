#pragma once

#include "core/midi/TempoListener.h"
#include "core/module_model/AudioSampleProcessor.h"
#include "modules/effects/PartialEffects.h"

namespace quor
{

/** The time-based effects as far as their factory fixes them: internal chains, data objects and
    editor states. Their processing belongs to the effect modules; until then they pass their
    signal through. Reverbs and the delay report a tail, so that their generator fades them out
    when it kills its voices.

    Owned by an effect chain. Built on the message thread; the render calls run on the audio
    thread and never allocate or wait.
*/
class SimpleReverbEffect : public PartialMasterEffect
{
public:
    SimpleReverbEffect (MainController* mc, const juce::String& id);

    juce::Identifier getType() const override                   { return "SimpleReverb"; }
    juce::String getName() const override                       { return "Simple Reverb"; }
    juce::String getDescription() const override                { return "Simple Reverb"; }
    bool hasTail() const override                               { return true; }
};

/** The convolution reverb; its one audio file holds the impulse response. */
class ConvolutionEffect : public PartialMasterEffect,
                          public AudioSampleProcessor
{
public:
    ConvolutionEffect (MainController* mc, const juce::String& id);

    juce::Identifier getType() const override                   { return "Convolution"; }
    juce::String getName() const override                       { return "Convolution Reverb"; }
    juce::String getDescription() const override                { return "Convolution Reverb"; }
    bool hasTail() const override                               { return true; }
};

/** The tempo-synced delay. */
class DelayEffect : public PartialMasterEffect,
                    public TempoListener
{
public:
    DelayEffect (MainController* mc, const juce::String& id);

    juce::Identifier getType() const override                   { return "Delay"; }
    juce::String getName() const override                       { return "Delay"; }
    juce::String getDescription() const override                { return "Delay"; }
    bool hasTail() const override                               { return true; }
};

class ChorusEffect : public PartialMasterEffect
{
public:
    ChorusEffect (MainController* mc, const juce::String& id);

    juce::Identifier getType() const override                   { return "Chorus"; }
    juce::String getName() const override                       { return "Chorus"; }
    juce::String getDescription() const override                { return "Chorus"; }
};

/** The phaser, whose chain moves its frequency between two attributes. */
class PhaseFX : public PartialMasterEffect
{
public:
    enum Attributes
    {
        Frequency1 = 0,
        Frequency2 = 1
    };

    PhaseFX (MainController* mc, const juce::String& id);

    juce::Identifier getType() const override                   { return "PhaseFX"; }
    juce::String getName() const override                       { return "Phase FX"; }
    juce::String getDescription() const override                { return "Phase FX"; }

    ModulatorChain* getPhaseChain() const noexcept              { return phaseChain; }

private:
    ModulatorChain* phaseChain = nullptr;
};

} // namespace quor
