#include "modules/sound_generators/WaveSynth.h"

namespace quor
{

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
