#include "modules/sound_generators/SimpleGenerators.h"

namespace quor
{

SineSynth::SineSynth (MainController* mc, const juce::String& id, int numVoicesToUse)
    : PartialSoundGenerator (mc, id, numVoicesToUse)
{
    for (auto name : { "OctaveTranspose", "SemiTones", "UseFreqRatio", "CoarseFreqRatio", "FineFreqRatio", "SaturationAmount" })
        parameterNames.add (name);

    addVoicesOfType<SineSynthVoice>();
    addSound (new SineWaveSound());
    finaliseGenerator();
}

//==============================================================================
NoiseSynth::NoiseSynth (MainController* mc, const juce::String& id, int numVoicesToUse)
    : PartialSoundGenerator (mc, id, numVoicesToUse)
{
    addVoicesOfType<NoiseVoice>();
    addSound (new NoiseSound());
    finaliseGenerator();
}

//==============================================================================
SilentSynth::SilentSynth (MainController* mc, const juce::String& id, int numVoicesToUse)
    : PartialSoundGenerator (mc, id, numVoicesToUse)
{
    addVoicesOfType<SilentVoice>();
    addSound (new SilentSound());
    finaliseGenerator();

    getGainChain()->setBypassed (true, dispatch::DispatchType::notSpecified);
    getPitchChain()->setBypassed (true, dispatch::DispatchType::notSpecified);
}

//==============================================================================
WaveSynth::WaveSynth (MainController* mc, const juce::String& id, int numVoicesToUse)
    : PartialSoundGenerator (mc, id, numVoicesToUse)
{
    modChains.addChain (this, "Mix Modulation", ModulatorChain::BufferedChain::Normal, Modulation::GainMode);
    modChains.addChain (this, "Osc2 Pitch Modulation", ModulatorChain::BufferedChain::Normal, Modulation::PitchMode);

    for (auto name : { "OctaveTranspose1", "WaveForm1", "Detune1", "Pan1", "OctaveTranspose2", "WaveForm2", "Detune2",
                       "Pan2", "Mix", "EnableSecondOscillator", "PulseWidth1", "PulseWidth2", "HardSync" })
        parameterNames.add (name);

    editorStateIdentifiers.add ("MixChainShown");

    addVoicesOfType<WaveSynthVoice>();
    addSound (new WaveSound());
    finaliseGenerator();
}

} // namespace quor
