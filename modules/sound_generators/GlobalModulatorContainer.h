#pragma once

#include "core/module_model/Chain.h"
#include "core/module_model/FactoryType.h"
#include "modules/sound_generators/PartialSoundGenerators.h"

namespace quor
{

/** The constrainer of the global modulator container's chain. Every modulator type may be put
    there, the global ones included; it only names the chain's rule. Stateless; any thread.
*/
class NoGlobalsConstrainer : public FactoryType::Constrainer
{
public:
    bool allowType (const juce::Identifier&) override           { return true; }
    juce::String getDescription() const override                { return "No global modulators"; }
};

class GlobalModulatorContainerVoice : public PartialSynthVoice
{
public:
    using PartialSynthVoice::PartialSynthVoice;
};

class GlobalModulatorContainerSound : public PartialSynthSound
{
};

/** A generator without audio whose gain chain, "Global Modulators", holds the modulators that
    other parts of the module tree use as shared modulation sources. Its pitch and effect chains
    are switched off, and its voices start without a gain envelope, so it gets no default one.

    The voice-start modulators of its chain forget their note-on value once a voice has taken
    it. The chain's record reports every polyphonic envelope block and the chain every event a
    modulator has seen to the container, which is where it will publish their values.

    Owned by the chain of its container. Built and edited on the message thread; the chain hooks
    are called on the audio thread and never allocate or wait.
*/
class GlobalModulatorContainer : public PartialSoundGenerator,
                                 public Chain::Handler::Listener
{
public:
    GlobalModulatorContainer (MainController* mc, const juce::String& id, int numVoicesToUse);
    ~GlobalModulatorContainer() override;

    juce::String getName() const override                       { return "Global Modulator Container"; }
    juce::Identifier getType() const override                   { return "GlobalModulatorContainer"; }
    juce::String getDescription() const override                { return "A container that processes Modulator instances that can be used at different locations."; }

    void addDefaultGainEnvelope() override                      {}
    bool needsGainEnvelope() const override                     { return false; }

    /** Marks the voice-start modulators of the chain after each change of it. */
    void processorChanged (EventType t, Processor* p) override;

private:
    /** Called by the gain chain's record after it computed an envelope's block for a voice. */
    void storeEnvelopeValues (int voiceIndex, EnvelopeModulator* env, const float* values, int startSample, int numSamples);

    /** Called by the gain chain after one of its modulators handled an event. */
    void sendVoiceStartValue (Modulator* m, const QuorEvent& e);
};

} // namespace quor
