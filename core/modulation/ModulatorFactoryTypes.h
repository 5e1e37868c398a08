#pragma once

#include "core/modulation/Modulation.h"
#include "core/module_model/FactoryType.h"

#include <memory>

namespace quor
{

/** Creates the voice-start modulators (one value per voice at note-on) with the voice count and
    mode of the chain that owns the factory. Message thread.
*/
class VoiceStartModulatorFactoryType : public FactoryType
{
public:
    VoiceStartModulatorFactoryType (int numVoices, Modulation::Mode m, Processor* ownerModule);

    Processor* createProcessor (int typeIndex, const juce::String& id) override;
    const juce::Array<ProcessorEntry>& getTypeNames() const override    { return typeNames; }

private:
    juce::Array<ProcessorEntry> typeNames;
    const Modulation::Mode mode;
    const int numVoices;
};

/** Creates the time-variant modulators (one block-rate signal for all voices) with the mode of
    the chain that owns the factory. Message thread.
*/
class TimeVariantModulatorFactoryType : public FactoryType
{
public:
    TimeVariantModulatorFactoryType (Modulation::Mode m, Processor* ownerModule);

    Processor* createProcessor (int typeIndex, const juce::String& id) override;
    const juce::Array<ProcessorEntry>& getTypeNames() const override    { return typeNames; }

private:
    juce::Array<ProcessorEntry> typeNames;
    const Modulation::Mode mode;
};

/** Creates the envelope modulators (a block-rate signal per voice) with the voice count and mode
    of the chain that owns the factory. Message thread.
*/
class EnvelopeModulatorFactoryType : public FactoryType
{
public:
    EnvelopeModulatorFactoryType (int numVoices, Modulation::Mode m, Processor* ownerModule);

    Processor* createProcessor (int typeIndex, const juce::String& id) override;
    const juce::Array<ProcessorEntry>& getTypeNames() const override    { return typeNames; }

private:
    juce::Array<ProcessorEntry> typeNames;
    const Modulation::Mode mode;
    const int numVoices;
};

/** The factory of an ordinary modulator chain: the voice-start, time-variant and envelope types
    joined into one table of 24 rows, in that order. A constrainer set on it is handed to the
    three partial factories as well. Message thread.
*/
class ModulatorChainFactoryType : public FactoryType
{
public:
    ModulatorChainFactoryType (int numVoices, Modulation::Mode m, Processor* ownerModule);
    ~ModulatorChainFactoryType() override;

    Processor* createProcessor (int typeIndex, const juce::String& id) override;
    const juce::Array<ProcessorEntry>& getTypeNames() const override    { return typeNames; }
    void setConstrainer (Constrainer* newConstrainer, bool takeOwnership = true) override;

    /** Three sub-menus, "VoiceStart", "TimeVariant" and "Envelopes", with consecutive item ids. */
    int fillPopupMenu (juce::PopupMenu& m, int startIndex = 1) override;

private:
    juce::Array<ProcessorEntry> typeNames;
    std::unique_ptr<VoiceStartModulatorFactoryType> voiceStartFactory;
    std::unique_ptr<TimeVariantModulatorFactoryType> timeVariantFactory;
    std::unique_ptr<EnvelopeModulatorFactoryType> envelopeFactory;
};

//==============================================================================
/** Excludes the modulators and effects that need per-voice MIDI input: the envelopes, the
    voice-start modulators and three polyphonic effects. Used by containers without voices.
*/
class NoMidiInputConstrainer : public FactoryType::Constrainer
{
public:
    NoMidiInputConstrainer();

    bool allowType (const juce::Identifier& typeId) override;
    juce::String getDescription() const override            { return "No voice modulators"; }

    juce::Array<FactoryType::ProcessorEntry> excludedTypes;
};

/** Excludes the global envelope modulators. */
class NoGlobalEnvelopeConstrainer : public FactoryType::Constrainer
{
public:
    bool allowType (const juce::Identifier& typeId) override;
    juce::String getDescription() const override            { return "No global modulators"; }
};

} // namespace quor
