#pragma once

#include "modules/sound_generators/PartialSoundGenerators.h"

namespace quor
{

class SineSynthVoice : public PartialSynthVoice
{
public:
    using PartialSynthVoice::PartialSynthVoice;
};

class SineWaveSound : public PartialSynthSound
{
};

/** The sine generator: one sine voice per voice and one sound, no extra chains, and the
    attributes "OctaveTranspose", "SemiTones", "UseFreqRatio", "CoarseFreqRatio",
    "FineFreqRatio" and "SaturationAmount" behind the generator's own.

    Owned by the chain of its container. Built on the message thread; rendered on the audio thread.
*/
class SineSynth : public PartialSoundGenerator
{
public:
    SineSynth (MainController* mc, const juce::String& id, int numVoicesToUse);

    juce::String getName() const override                       { return "Sine Wave Generator"; }
    juce::Identifier getType() const override                   { return "SineSynth"; }
    juce::String getDescription() const override                { return "A sine wave generator"; }
};

//==============================================================================
class NoiseVoice : public PartialSynthVoice
{
public:
    using PartialSynthVoice::PartialSynthVoice;
};

class NoiseSound : public PartialSynthSound
{
};

/** The noise generator: one noise voice per voice and one sound, no extra chains.

    Owned by the chain of its container. Built on the message thread; rendered on the audio thread.
*/
class NoiseSynth : public PartialSoundGenerator
{
public:
    NoiseSynth (MainController* mc, const juce::String& id, int numVoicesToUse);

    juce::String getName() const override                       { return "Noise Generator"; }
    juce::Identifier getType() const override                   { return "Noise"; }
    juce::String getDescription() const override                { return "A simple noise generator."; }
};

//==============================================================================
class SilentVoice : public PartialSynthVoice
{
public:
    using PartialSynthVoice::PartialSynthVoice;
};

class SilentSound : public PartialSynthSound
{
};

/** The generator whose voices sound only through the voice effects of its effect chain: its
    gain and pitch chains are bypassed from the start, and its voices start without a gain
    envelope, so it gets no default one.

    Owned by the chain of its container. Built on the message thread; rendered on the audio thread.
*/
class SilentSynth : public PartialSoundGenerator
{
public:
    SilentSynth (MainController* mc, const juce::String& id, int numVoicesToUse);

    juce::String getName() const override                       { return "Silent Synth"; }
    juce::Identifier getType() const override                   { return "SilentSynth"; }
    juce::String getDescription() const override                { return "A sound generator that produces silence."; }

    void addDefaultGainEnvelope() override                      {}
    bool needsGainEnvelope() const override                     { return false; }
};

//==============================================================================
class WaveSynthVoice : public PartialSynthVoice
{
public:
    using PartialSynthVoice::PartialSynthVoice;
};

class WaveSound : public PartialSynthSound
{
};

/** The two-oscillator waveform generator: extra chains "Mix Modulation" (gain mode) and
    "Osc2 Pitch Modulation" (pitch mode), thirteen oscillator attributes behind the generator's
    own, one wave voice per voice and one sound.

    Owned by the chain of its container. Built on the message thread; rendered on the audio thread.
*/
class WaveSynth : public PartialSoundGenerator
{
public:
    enum ExtraChains
    {
        MixModulation = 0,
        Osc2PitchModulation
    };

    WaveSynth (MainController* mc, const juce::String& id, int numVoicesToUse);

    juce::String getName() const override                       { return "Waveform Generator"; }
    juce::Identifier getType() const override                   { return "WaveSynth"; }
    juce::String getDescription() const override                { return "A waveform generator based on BLIP synthesis of common synthesiser waveforms."; }
};

} // namespace quor
