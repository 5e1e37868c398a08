#include "modules/sound_generators/NoiseSynth.h"

namespace quor
{

NoiseVoice::NoiseVoice (ModulatorSynth* owner, int voiceIndexToUse)
    : ModulatorSynthVoice (owner, voiceIndexToUse)
{
    voiceBuffer.setSize (2, 0);

    // Different voices and generators start at different points of the sequence; a zero state
    // would stay zero for ever.
    const auto seed = (std::uint64_t) (std::uintptr_t) owner * 0x9e3779b97f4a7c15ull
                    + (std::uint64_t) (voiceIndexToUse + 1) * 0xbf58476d1ce4e5b9ull;
    randomState = (std::uint32_t) (seed ^ (seed >> 32));

    if (randomState == 0)
        randomState = 0x6d2b79f5u;
}

void NoiseVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* s, int wheel)
{
    ModulatorSynthVoice::startNote (midiNoteNumber, velocity, s, wheel);

    voiceUptime = 0.0;
    pitchDelta = 1.0;
}

void NoiseVoice::calculateBlock (int startSample, int numSamples)
{
    auto* left = voiceBuffer.getWritePointer (0, startSample);

    // The top 24 bits times 2^-23 are exact floats in [0, 2), so the result never leaves [-1, 1].
    constexpr auto scale = 1.0f / 8388608.0f;

    for (int n = 0; n < numSamples; ++n)
        left[n] = (float) (nextRandom() >> 8) * scale - 1.0f;

    voiceUptime += pitchDelta * numSamples;

    const auto& gain = getOwnerSynth()->getModChains()[0];

    if (gain.output != nullptr)
        juce::FloatVectorOperations::multiply (left, gain.output + startSample, numSamples);
    else
        juce::FloatVectorOperations::multiply (left, gain.constantValue, numSamples);

    voiceBuffer.copyFrom (1, startSample, voiceBuffer, 0, startSample, numSamples);

    getOwnerSynth()->getEffectChain()->renderVoice (voiceIndex, voiceBuffer, startSample, numSamples);
}

//==============================================================================
NoiseSynth::NoiseSynth (MainController* mc, const juce::String& id, int numVoicesToUse)
    : PartialSoundGenerator (mc, id, numVoicesToUse)
{
    addVoicesOfType<NoiseVoice>();
    addSound (new NoiseSound());
    finaliseGenerator();

    getPitchChain()->setBypassed (true, dispatch::DispatchType::notSpecified);
}

} // namespace quor
