#pragma once

#include "core/modulation/BufferedChain.h"
#include "core/module_model/Processor.h"
#include "core/runtime/QuorEvent.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace quor
{

/** The base of every audio effect module. Effects come in three kinds, each with its own base:
    `MasterEffectProcessor` (the summed signal, once per block), `MonophonicEffectProcessor` (the
    summed signal, range by range) and `VoiceEffectProcessor` (every voice on its own).

    It holds the effect's internal modulation chains (`modChains`, declared by the concrete
    effect's constructor and made by `finaliseModChains`), the silence bookkeeping shared by the
    kinds, and the silence test.

    Owned by an effect chain. Built, prepared and edited outside the audio thread; the render and
    event calls run on the audio thread and never allocate, lock or throw.
*/
class EffectProcessor : public Processor
{
public:
    /** The linear value of -90 dB; a block whose magnitudes stay at or below it is silent. */
    static float getSilenceThreshold() noexcept;

    EffectProcessor (MainController* mc, const juce::String& id, int numVoices);
    ~EffectProcessor() override;

    juce::Colour getColour() const override;

    /** Stores the settings, derives the number of silent blocks that make up 500 ms, finds out
        whether the effect sits in a send container and prepares the internal chains.
    */
    void prepareToPlay (double newSampleRate, int newBlockSize) override;

    //==============================================================================
    /** Called when the owner killed all its voices, or when a master effect's fade-out ended. */
    virtual void voicesKilled() {}

    /** True for effects that sound after their input stopped (reverb, delay). */
    virtual bool hasTail() const = 0;

    /** True for effects that may skip processing while their input and output are silent. */
    virtual bool isSuspendedOnSilence() const                   { return false; }

    virtual bool isCurrentlySuspended() const                   { return false; }

    /** The per-range render call of the effect chain. Audio thread. */
    virtual void renderNextBlock (juce::AudioSampleBuffer& buffer, int startSample, int numSamples) = 0;

    /** Passes the event to every internal chain that is not bypassed and has an active
        modulator. Audio thread.
    */
    virtual void handleQuorEvent (const QuorEvent& e);

    //==============================================================================
    /** True when the block has no samples or channels, or when no sample of any channel rises
        above the silence threshold. Channels are examined in pairs, a lone last channel on its
        own; within a pair the larger magnitude of each position counts, and aligned runs of four
        positions are tested by the sum of their magnitudes. Never allocates.
    */
    static bool isSilent (const float* const* channels, int numChannels, int numSamples) noexcept;

    /** Sizes the attribute dispatch for the parameters, makes the declared internal chains and
        becomes their parent. Every concrete effect calls it once at the end of its constructor.
    */
    void finaliseModChains();

    bool isTailingNow() const noexcept                          { return isTailing.load(); }
    int getNumSilentCallbacksToWait() const noexcept            { return numSilentCallbacksToWait.load(); }
    bool isInSendContainerNow() const noexcept                  { return isInSendContainer.load(); }

    ModulatorChain::BufferedChainArray& getModChains() noexcept { return modChains; }

protected:
    /** Voice operations on every internal chain: start the voice, stop it in the chains with
        active voice-start modulators or envelopes, reset it in the chains with active envelopes
        (their records then forget the voice's last value). Audio thread.
    */
    void startModChainVoice (int voiceIndex);
    void stopModChainVoice (int voiceIndex);
    void resetModChainVoice (int voiceIndex);

    /** Written on the audio thread while rendering, read by the owner's voice handling. */
    std::atomic<bool> isTailing { false };
    std::atomic<int> numSilentCallbacksToWait { 86 };
    ModulatorChain::BufferedChainArray modChains;
    std::atomic<bool> isInSendContainer { false };

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (EffectProcessor)
};

} // namespace quor
