#pragma once

#include "modules/sound_generators/PartialSoundGenerators.h"

namespace quor
{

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
