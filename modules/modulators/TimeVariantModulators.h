#pragma once

#include "core/modulation/BufferedChain.h"
#include "core/module_model/LookupTableProcessor.h"
#include "modules/modulators/GlobalModulator.h"

namespace quor
{

/** The time-variant modulator types as far as their factory fixes them: construction with
    (controller, id, mode), the LFO's two internal chains, and the x-axis texts of their tables.
    Their attributes and signals belong to the modulator modules; until then each gives the
    neutral value 1. Built on the message thread; blocks computed on the audio thread.
*/
class PartialTimeVariantModulator : public TimeVariantModulator
{
public:
    using TimeVariantModulator::TimeVariantModulator;

    float getAttribute (int) const override                         { return 0.0f; }
    void setInternalAttribute (int, float) override                 {}
    void handleQuorEvent (const QuorEvent&) override                {}
    void calculateBlock (int startSample, int numSamples) override;
};

/** Two internal chains in `GainMode`, "LFO Intensity Mod" then "LFO Frequency Mod"; until the
    LFO is added to a chain their factories exclude the global envelopes. One table whose x axis
    shows MIDI values.
*/
class LfoModulator : public PartialTimeVariantModulator,
                     public LookupTableProcessor
{
public:
    enum InternalChains
    {
        IntensityChain = 0,
        FrequencyChain = 1
    };

    LfoModulator (MainController* mc, const juce::String& id, Mode m);
    ~LfoModulator() override;

    juce::Identifier getType() const override                       { return "LFO"; }
    juce::String getDescription() const override                    { return "LFO Modulator"; }
    int getNumInternalChains() const override                       { return chains.size(); }
    int getNumChildProcessors() const override                      { return chains.size(); }
    Processor* getChildProcessor (int index) override;
    const Processor* getChildProcessor (int index) const override;

private:
    ModulatorChain::BufferedChainArray chains;
};

class ControlModulator : public PartialTimeVariantModulator,
                         public LookupTableProcessor
{
public:
    ControlModulator (MainController* mc, const juce::String& id, Mode m);
    juce::Identifier getType() const override                       { return "MidiController"; }
    juce::String getDescription() const override                    { return "Midi Controller"; }
};

class PitchwheelModulator : public PartialTimeVariantModulator,
                            public LookupTableProcessor
{
public:
    PitchwheelModulator (MainController* mc, const juce::String& id, Mode m);
    juce::Identifier getType() const override                       { return "PitchWheel"; }
    juce::String getDescription() const override                    { return "Pitch Wheel Modulator"; }
};

class MacroModulator : public PartialTimeVariantModulator
{
public:
    MacroModulator (MainController* mc, const juce::String& id, Mode m);
    juce::Identifier getType() const override                       { return "MacroModulator"; }
    juce::String getDescription() const override                    { return "Macro Control Modulator"; }
};

class GlobalTimeVariantModulator : public PartialTimeVariantModulator,
                                   public GlobalModulator
{
public:
    GlobalTimeVariantModulator (MainController* mc, const juce::String& id, Mode m);
    juce::Identifier getType() const override                       { return "GlobalTimeVariantModulator"; }
    juce::String getDescription() const override                    { return "Global Time Variant Modulator"; }

    /** Restores the modulator base, then the stored connection to its source. */
    void restoreFromValueTree (const juce::ValueTree& v) override;
};

class JavascriptTimeVariantModulator : public PartialTimeVariantModulator
{
public:
    JavascriptTimeVariantModulator (MainController* mc, const juce::String& id, Mode m);
    juce::Identifier getType() const override                       { return "ScriptTimeVariantModulator"; }
    juce::String getDescription() const override                    { return "Script Time Variant Modulator"; }
};

class HardcodedTimeVariantModulator : public PartialTimeVariantModulator
{
public:
    HardcodedTimeVariantModulator (MainController* mc, const juce::String& id, Mode m);
    juce::Identifier getType() const override                       { return "Hardcoded Timevariant Modulator"; }
    juce::String getDescription() const override                    { return "HardcodedTimeVariantModulator"; }
};

} // namespace quor
