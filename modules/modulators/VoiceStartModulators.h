#pragma once

#include "core/modulation/Modulator.h"
#include "modules/modulators/GlobalModulator.h"
#include "core/module_model/LookupTableProcessor.h"

namespace quor
{

/** The voice-start modulator types as far as their factory fixes them: construction with
    (controller, id, voice count, mode), no internal chains, and the x-axis texts of their tables.
    Their attributes and values belong to the modulator modules; until then each gives the
    neutral start value 1. Built on the message thread; values computed on the audio thread.
*/
class PartialVoiceStartModulator : public VoiceStartModulator
{
public:
    using VoiceStartModulator::VoiceStartModulator;

    float getAttribute (int) const override                         { return 0.0f; }
    void setInternalAttribute (int, float) override                 {}
    float calculateVoiceStartValue (const QuorEvent&) override      { return 1.0f; }
};

class ConstantModulator : public PartialVoiceStartModulator
{
public:
    ConstantModulator (MainController* mc, const juce::String& id, int voiceCount, Mode m);
    juce::Identifier getType() const override                       { return "Constant"; }
    juce::String getDescription() const override                    { return "Constant"; }
};

/** Holds one table whose x axis shows MIDI values. */
class VelocityModulator : public PartialVoiceStartModulator,
                          public LookupTableProcessor
{
public:
    VelocityModulator (MainController* mc, const juce::String& id, int voiceCount, Mode m);
    juce::Identifier getType() const override                       { return "Velocity"; }
    juce::String getDescription() const override                    { return "Velocity Modulator"; }
};

/** Holds one table whose x axis shows note names. */
class KeyModulator : public PartialVoiceStartModulator,
                     public LookupTableProcessor
{
public:
    KeyModulator (MainController* mc, const juce::String& id, int voiceCount, Mode m);
    juce::Identifier getType() const override                       { return "KeyNumber"; }
    juce::String getDescription() const override                    { return "Notenumber Modulator"; }
};

class RandomModulator : public PartialVoiceStartModulator
{
public:
    RandomModulator (MainController* mc, const juce::String& id, int voiceCount, Mode m);
    juce::Identifier getType() const override                       { return "Random"; }
    juce::String getDescription() const override                    { return "Random Modulator"; }
};

class GlobalVoiceStartModulator : public PartialVoiceStartModulator,
                                  public GlobalModulator
{
public:
    GlobalVoiceStartModulator (MainController* mc, const juce::String& id, int voiceCount, Mode m);
    juce::Identifier getType() const override                       { return "GlobalVoiceStartModulator"; }
    juce::String getDescription() const override                    { return "Global Voice Start Modulator"; }

    /** Restores the modulator base, then the stored connection to its source. */
    void restoreFromValueTree (const juce::ValueTree& v) override;
};

class GlobalStaticTimeVariantModulator : public PartialVoiceStartModulator,
                                         public GlobalModulator
{
public:
    GlobalStaticTimeVariantModulator (MainController* mc, const juce::String& id, int voiceCount, Mode m);
    juce::Identifier getType() const override                       { return "GlobalStaticTimeVariantModulator"; }
    juce::String getDescription() const override                    { return "Global Static Time Variant Modulator"; }

    /** Restores the modulator base, then the stored connection to its source. */
    void restoreFromValueTree (const juce::ValueTree& v) override;
};

class ArrayModulator : public PartialVoiceStartModulator
{
public:
    ArrayModulator (MainController* mc, const juce::String& id, int voiceCount, Mode m);
    juce::Identifier getType() const override                       { return "ArrayModulator"; }
    juce::String getDescription() const override                    { return "Array Modulator"; }
};

class JavascriptVoiceStartModulator : public PartialVoiceStartModulator
{
public:
    JavascriptVoiceStartModulator (MainController* mc, const juce::String& id, int voiceCount, Mode m);
    juce::Identifier getType() const override                       { return "ScriptVoiceStartModulator"; }
    juce::String getDescription() const override                    { return "Script Voice Start Modulator"; }
};

class EventDataModulator : public PartialVoiceStartModulator
{
public:
    EventDataModulator (MainController* mc, const juce::String& id, int voiceCount, Mode m);
    juce::Identifier getType() const override                       { return "EventDataModulator"; }
    juce::String getDescription() const override                    { return "Event Data Modulator"; }
};

} // namespace quor
