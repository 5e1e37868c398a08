#pragma once

#include "modules/sound_generators/PartialSoundGenerators.h"

#include <cstdint>

namespace quor
{

/** A voice of the noise generator: uniform white noise in [-1, 1], the same on both channels,
    shaped only by the gain chain and the voice effects.

    Each voice draws from its own generator (seeded from its owner and voice index), because the
    C library's process-wide `rand()` may take a lock. Owned by its `NoiseSynth`;
    `calculateBlock` runs on the audio thread and never allocates or waits.
*/
class NoiseVoice : public ModulatorSynthVoice
{
public:
    NoiseVoice (ModulatorSynth* owner, int voiceIndexToUse);

    bool canPlaySound (juce::SynthesiserSound*) override        { return true; }
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* s,
                    int currentPitchWheelPosition) override;
    void calculateBlock (int startSample, int numSamples) override;

private:
    /** xorshift32: one value per sample, no lock, never zero once seeded non-zero. */
    std::uint32_t nextRandom() noexcept
    {
        randomState ^= randomState << 13;
        randomState ^= randomState >> 17;
        randomState ^= randomState << 5;
        return randomState;
    }

    std::uint32_t randomState;
};

class NoiseSound : public PartialSynthSound
{
};

//==============================================================================
/** The noise generator: one noise voice per voice and one sound, no extra chains. Its pitch
    chain starts bypassed, since pitch means nothing to noise.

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

} // namespace quor
