#pragma once

#include "core/effects/EffectProcessor.h"

#include <array>

namespace quor
{

/** The base of polyphonic effects: each voice's signal is processed on its own before the voices
    are summed, with that voice's modulation, in pieces of at most 64 samples.

    Concrete voice effects carry out the per-voice suspension on silence with the voice records
    kept here, and define how they render on a summed buffer (`renderNextBlock`), which an owner
    without voices of its own uses (`renderVoiceEffectsMonophonically`).

    Owned by an effect chain. The render and voice calls run on the audio thread and never
    allocate, lock or throw; `renderVoiceEffectsMonophonically` is set by the chain while it adds
    the effect.
*/
class VoiceEffectProcessor : public EffectProcessor
{
public:
    static constexpr int maxPieceSize = 64;
    static constexpr int maxVoices = 256;

    /** The silence bookkeeping of one voice. */
    struct VoiceSilenceState
    {
        int numSilentCallbacks = 0;
        bool suspended = false;

        /** The voice was started and not reset since. */
        bool active = false;
    };

    VoiceEffectProcessor (MainController* mc, const juce::String& id, int numVoices);
    ~VoiceEffectProcessor() override;

    juce::Path getSymbol() const override;

    /** True, for a suspendable effect, unless some started voice is not suspended. */
    bool isCurrentlySuspended() const override;

    //==============================================================================
    /** Evaluates the monophonic modulation of the range, and voice 0's as well when the owner
        renders voice effects on its summed buffer. Audio thread.
    */
    virtual void preRenderCallback (int startSample, int numSamples);

    /** The effect's processing of a piece of one voice's buffer, in place. Audio thread. */
    virtual void applyEffect (int voiceIndex, juce::AudioSampleBuffer& voiceBuffer, int startSample, int numSamples) = 0;

    /** Evaluates the voice's modulation for the range, lets chains that ask for it collapse a
        steady range to a constant, then hands the range to `applyEffect` in pieces of 64 samples
        and a remainder. Audio thread.
    */
    virtual void renderVoice (int voiceIndex, juce::AudioSampleBuffer& voiceBuffer, int startSample, int numSamples);

    virtual void startVoice (int voiceIndex, const QuorEvent& noteOn);
    virtual void stopVoice (int voiceIndex);
    virtual void reset (int voiceIndex);

    //==============================================================================
    void setRenderVoiceEffectsMonophonically (bool shouldRenderMonophonically) noexcept { renderVoiceEffectsMonophonically = shouldRenderMonophonically; }
    bool isRenderingVoiceEffectsMonophonically() const noexcept { return renderVoiceEffectsMonophonically; }

    const VoiceSilenceState& getVoiceState (int voiceIndex) const noexcept  { return voiceStates[(size_t) juce::jlimit (0, maxVoices - 1, voiceIndex)]; }

protected:
    bool renderVoiceEffectsMonophonically = false;
    std::array<VoiceSilenceState, maxVoices> voiceStates {};

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (VoiceEffectProcessor)
};

} // namespace quor
