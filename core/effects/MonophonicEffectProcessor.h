#pragma once

#include "core/effects/EffectProcessor.h"

namespace quor
{

/** The base of effects that process the summed signal of their sound generator range by range
    while it renders, with one voice's worth of modulation (voice 0), in pieces of at most 64
    samples, so that an effect may keep 64-sample scratch arrays.

    Owned by an effect chain. The render and voice calls run on the audio thread and never
    allocate, lock or throw.
*/
class MonophonicEffectProcessor : public EffectProcessor
{
public:
    /** The largest piece that `applyEffect` receives. */
    static constexpr int maxPieceSize = 64;

    MonophonicEffectProcessor (MainController* mc, const juce::String& id);
    ~MonophonicEffectProcessor() override;

    juce::Path getSymbol() const override;

    /** Evaluates the internal chains for the range, then hands it to `applyEffect` in pieces of
        64 samples and a remainder. Audio thread.
    */
    void renderNextBlock (juce::AudioSampleBuffer& buffer, int startSample, int numSamples) override;

    virtual void startMonophonicVoice (const QuorEvent& noteOn);
    virtual void stopMonophonicVoice();
    virtual void resetMonophonicVoice();

    /** The effect's processing of a piece of the buffer, in place. Audio thread. */
    virtual void applyEffect (juce::AudioSampleBuffer& buffer, int startSample, int numSamples) = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (MonophonicEffectProcessor)
};

} // namespace quor
