#pragma once

#include "core/effects/EffectProcessor.h"
#include "core/module_model/RoutableProcessor.h"

#include <atomic>
#include <cstdint>

namespace quor
{

class EventBuffer;

/** The base of effects that process the summed signal of their sound generator once per block,
    on the channels their routing matrix connects (a stereo pair).

    Bypassing it fades between the processed and the dry signal over about 100 ms (the soft
    bypass) while the controller allows ramps, and stops processing once faded out. An effect
    that allows it skips processing while its input stays silent after 500 ms of silent output.

    Owned by an effect chain, which lends it the chain's dry scratch buffer and its generator's
    event buffer. The soft bypass may be changed from any thread: its state, gain and pending ramp
    are one atomic word that the audio thread advances once per block. `renderWholeBuffer` and
    `renderNextBlock` run on the audio thread and never allocate, lock or throw.
*/
class MasterEffectProcessor : public EffectProcessor,
                              public RoutableProcessor
{
public:
    enum class SoftBypassState
    {
        Playing = 0,
        Ramping = 1,
        SoftBypassed = 2
    };

    MasterEffectProcessor (MainController* mc, const juce::String& id);
    ~MasterEffectProcessor() override;

    juce::Path getSymbol() const override;

    /** The module's tree with the routing matrix appended as its last child. */
    juce::ValueTree exportAsValueTree() const override;

    /** Restores the module, then the matrix when the tree holds a "RoutingMatrix" child. */
    void restoreFromValueTree (const juce::ValueTree& v) override;

    /** Stores the state as every module does, then soft-bypasses or enables the effect, with a
        ramp while the controller allows ramps. Any thread.
    */
    void setBypassed (bool shouldBeBypassed, dispatch::DispatchType t) override;

    /** Also derives the ramp length (100 ms in blocks), settles the gain at its target and ends
        any suspension.
    */
    void prepareToPlay (double newSampleRate, int newBlockSize) override;

    bool isCurrentlySuspended() const override                  { return currentlySuspended.load(); }

    /** Evaluates the internal chains for the range; the audio is processed in
        `renderWholeBuffer`. Audio thread.
    */
    void renderNextBlock (juce::AudioSampleBuffer& buffer, int startSample, int numSamples) override;

    //==============================================================================
    /** True while a ramp towards the bypassed state runs. Any thread. */
    virtual bool isFadingOut() const;

    /** Soft-bypasses a bypassed effect at once and ramps an active one in. */
    virtual void updateSoftBypass();

    /** Moves the effect towards the bypassed or the playing state, faded over the ramp length
        when `useRamp` is set, else at once. Ends any suspension. Any thread; never waits.
    */
    virtual void setSoftBypass (bool shouldBeSoftBypassed, bool useRamp);

    virtual void startMonophonicVoice();
    virtual void stopMonophonicVoice();
    virtual void resetMonophonicVoice();

    /** The effect's processing of the buffer's channels, in place. Audio thread. */
    virtual void applyEffect (juce::AudioSampleBuffer& buffer, int startSample, int numSamples) = 0;

    /** The effect's block: the connected channels are processed, faded against the dry signal
        while ramping, or skipped while suspended or soft-bypassed; the matrix's peaks are
        updated. Audio thread.
    */
    virtual void renderWholeBuffer (juce::AudioSampleBuffer& buffer);

    //==============================================================================
    void numSourceChannelsChanged() override                    {}
    void numDestinationChannelsChanged() override               {}

    SoftBypassState getSoftBypassState() const noexcept         { return (SoftBypassState) softBypass.load().state; }
    float getSoftBypassGain() const noexcept                    { return softBypass.load().gain; }
    int getNumSilentCallbacks() const noexcept                  { return numSilentCallbacks.load(); }

    /** Set by the owning chain; null outside a chain. */
    void setDryBuffer (juce::AudioSampleBuffer* b) noexcept     { dryBuffer = b; }
    void setEventBuffer (EventBuffer* b) noexcept               { eventBuffer = b; }
    EventBuffer* getEventBuffer() const noexcept                { return eventBuffer; }

protected:
    juce::AudioSampleBuffer* dryBuffer = nullptr;
    EventBuffer* eventBuffer = nullptr;
    std::atomic<int> numSilentCallbacks { 0 };
    std::atomic<bool> currentlySuspended { false };

private:
    /** The soft bypass as one word: the wet gain, the blocks left of a linear ramp towards the
        target (0 or 1) and the state.
    */
    struct SoftBypassWord
    {
        float gain;
        uint16_t blocksLeft;
        uint8_t target;
        uint8_t state;
    };

    static_assert (sizeof (SoftBypassWord) == 8, "the soft bypass must fit one atomic word");

    void renderRamp (juce::AudioSampleBuffer& view, int numSamples);
    bool renderPlaying (juce::AudioSampleBuffer& view, int numSamples);
    void updateMatrixPeaks (const juce::AudioSampleBuffer& buffer);
    void sendZeroPeaks();

    std::atomic<SoftBypassWord> softBypass { SoftBypassWord { 1.0f, 0, 1, (uint8_t) SoftBypassState::Playing } };
    std::atomic<int> rampLengthInBlocks { 0 };

    static_assert (std::atomic<SoftBypassWord>::is_always_lock_free, "the soft bypass must be lock-free");

    JUCE_DECLARE_WEAK_REFERENCEABLE (MasterEffectProcessor)
};

} // namespace quor
