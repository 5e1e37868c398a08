#pragma once

#include "core/modulation/BufferedChain.h"
#include "core/module_model/LookupTableProcessor.h"
#include "modules/modulators/GlobalModulator.h"
#include "modules/modulators/SimpleEnvelope.h"

#include <memory>

namespace quor
{

/** The envelope types as far as their factory fixes them: construction with (controller, id,
    voice count, mode, and the table envelope's times), their voice-start internal chains, and the
    x-axis texts of their tables. Their attributes and curves belong to the modulator modules;
    until then each holds the neutral value 1 and plays no voice. Built on the message thread;
    blocks computed on the audio thread. (`SimpleEnvelope` is complete in its own header, included
    above so that this header still names every envelope type.)
*/
class PartialEnvelopeModulator : public EnvelopeModulator
{
public:
    PartialEnvelopeModulator (MainController* mc, const juce::String& id, int voiceCount, Mode m);

    bool isPlaying (int) const override                             { return false; }
    ModulatorState* createSubclassedState (int voiceIndex) const override  { return new ModulatorState (voiceIndex); }
    void calculateBlock (int startSample, int numSamples) override;

    int getNumInternalChains() const override                       { return ownChains.size(); }
    int getNumChildProcessors() const override                      { return ownChains.size(); }
    Processor* getChildProcessor (int index) override               { return ownChains[index]; }
    const Processor* getChildProcessor (int index) const override   { return ownChains[index]; }

protected:
    /** Makes a `GainMode` chain with this envelope's voice count and this envelope as parent, and
        turns it into a voice-start chain.
    */
    void addVoiceStartChain (const juce::String& chainId);

    juce::Array<ModulatorChain*> ownChains;

private:
    juce::OwnedArray<ModulatorChain> madeChains;
};

/** Five voice-start chains in `GainMode`: "Attack Time", "Attack Level", "Decay Time",
    "Sustain Level", "Release Time".
*/
class AhdsrEnvelope : public PartialEnvelopeModulator
{
public:
    AhdsrEnvelope (MainController* mc, const juce::String& id, int voiceCount, Mode m);
    juce::Identifier getType() const override                       { return "AHDSR"; }
    juce::String getDescription() const override                    { return "AHDSR Envelope"; }

private:
    ModulatorChain::BufferedChainArray declaredChains;
};

/** Internal chains "AttackTime Modulation" and "ReleaseTime Modulation". */
class TableEnvelope : public PartialEnvelopeModulator
{
public:
    TableEnvelope (MainController* mc, const juce::String& id, int voiceCount, Mode m,
                   float attackTimeMs, float releaseTimeMs);
    juce::Identifier getType() const override                       { return "TableEnvelope"; }
    juce::String getDescription() const override                    { return "Table Envelope"; }

    float getAttackTime() const noexcept                            { return attackTime; }
    float getReleaseTime() const noexcept                           { return releaseTime; }

private:
    const float attackTime;
    const float releaseTime;
};

class JavascriptEnvelopeModulator : public PartialEnvelopeModulator
{
public:
    JavascriptEnvelopeModulator (MainController* mc, const juce::String& id, int voiceCount, Mode m);
    juce::Identifier getType() const override                       { return "ScriptEnvelopeModulator"; }
    juce::String getDescription() const override                    { return "Script Envelope Modulator"; }
};

/** One table whose x axis shows MIDI values. */
class MPEModulator : public PartialEnvelopeModulator,
                     public LookupTableProcessor
{
public:
    MPEModulator (MainController* mc, const juce::String& id, int voiceCount, Mode m);
    juce::Identifier getType() const override                       { return "MPEModulator"; }
    juce::String getDescription() const override                    { return "MPE Modulator"; }
};

/** Always in `GainMode`, whatever the chain's mode. */
class DravixVoiceKiller : public PartialEnvelopeModulator
{
public:
    DravixVoiceKiller (MainController* mc, const juce::String& id, int voiceCount);
    juce::Identifier getType() const override                       { return "DravixVoiceKiller"; }
    juce::String getDescription() const override                    { return "Dravix Voice Killer"; }
};

class GlobalEnvelopeModulator : public PartialEnvelopeModulator,
                                public GlobalModulator
{
public:
    GlobalEnvelopeModulator (MainController* mc, const juce::String& id, int voiceCount, Mode m);
    juce::Identifier getType() const override                       { return "GlobalEnvelopeModulator"; }
    juce::String getDescription() const override                    { return "Global Envelope Modulator"; }

    /** Restores the modulator base, then the stored connection to its source. */
    void restoreFromValueTree (const juce::ValueTree& v) override;
};

class EventDataEnvelope : public PartialEnvelopeModulator
{
public:
    EventDataEnvelope (MainController* mc, const juce::String& id, int voiceCount, Mode m);
    juce::Identifier getType() const override                       { return "EventDataEnvelope"; }
    juce::String getDescription() const override                    { return "EventData Envelope"; }
};

} // namespace quor
