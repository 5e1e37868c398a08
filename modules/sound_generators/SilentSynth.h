#pragma once

#include "modules/sound_generators/PartialSoundGenerators.h"

namespace quor
{

/** A voice of the silent generator: hands a cleared buffer with one channel per source channel
    of its generator's routing matrix to the voice effects, and lives only as long as one of them
    reports an active tail.

    Owned by its `SilentSynth`. `prepareToPlay` resizes the buffer outside the audio thread (the
    generator holds the audio lock when the channel count changes); `calculateBlock` and
    `checkRelease` run on the audio thread and never allocate or wait.
*/
class SilentVoice : public ModulatorSynthVoice
{
public:
    SilentVoice (ModulatorSynth* owner, int voiceIndexToUse);

    bool canPlaySound (juce::SynthesiserSound*) override        { return true; }
    void calculateBlock (int startSample, int numSamples) override;
    void prepareToPlay (int blockSize, double newSampleRate) override;

    /** Frees the voice after its kill fade, or as soon as no voice effect tails any more; the
        gain chain's envelopes do not count.
    */
    void checkRelease() override;
};

class SilentSound : public PartialSynthSound
{
};

//==============================================================================
/** The generator whose voices sound only through the voice effects of its effect chain: its
    gain and pitch chains are bypassed from the start, its voices start without a gain envelope
    (so it gets no default one), and its voices carry as many channels as its routing matrix has
    source channels.

    Owned by the chain of its container. Built on the message thread; channel-count changes
    resize the voice and internal buffers under the controller's audio lock; rendered on the
    audio thread.
*/
class SilentSynth : public PartialSoundGenerator
{
public:
    SilentSynth (MainController* mc, const juce::String& id, int numVoicesToUse);

    juce::String getName() const override                       { return "Silent Synth"; }
    juce::Identifier getType() const override                   { return "SilentSynth"; }
    juce::String getDescription() const override                { return "A sound generator that produces silence."; }

    /** Only the voice effects' pre-render calls: the bypassed chains have nothing to compute. */
    void preVoiceRendering (int startSample, int numSamples) override;

    void numSourceChannelsChanged() override;
    void numDestinationChannelsChanged() override               {}
    void connectionChanged() override                           {}

    bool soundCanBePlayed (ModulatorSynthSound*, int, int, float) override { return true; }
    void addDefaultGainEnvelope() override                      {}
    bool needsGainEnvelope() const override                     { return false; }
};

} // namespace quor
