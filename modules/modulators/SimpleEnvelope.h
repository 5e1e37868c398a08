#pragma once

#include "core/modulation/ModulatorChain.h"

#include <atomic>
#include <memory>

namespace quor
{

/** The attack/release envelope: every voice rises from its current value to 1 when it starts,
    holds 1 while the key is down and falls to 0 after the key is released. Each stage is either
    a straight line or an exponential curve aimed past its end point, so that it ends after
    exactly the set time. The attack time of each voice can be scaled by the internal voice-start
    chain "Attack Time Modulation".

    Owned by the modulator chain it sits in (usually the gain chain of a sound generator); it owns
    its attack-time chain. `startVoice`, `stopVoice`, `calculateBlock`, `handleQuorEvent`,
    `isPlaying` and `reset` run on the audio thread and never allocate, lock or wait. Attributes
    may be set from the message or script thread: each is a single atomic field that the audio
    thread picks up at its next block, and a voice keeps the attack curve it was started with.
*/
class SimpleEnvelope : public EnvelopeModulator
{
public:
    enum SpecialParameters
    {
        Attack = EnvelopeModulator::Retrigger + 1,
        Release,
        LinearMode
    };

    enum EnvelopeState
    {
        ATTACK = 0,
        SUSTAIN,
        RETRIGGER,
        RELEASE,
        IDLE
    };

    /** One voice's envelope, or the shared one in monophonic mode (voice index -1). Written on
        the audio thread only.
    */
    struct SimpleEnvelopeState : public ModulatorState
    {
        explicit SimpleEnvelopeState (int voice) : ModulatorState (voice) {}

        float value = 0.0f;
        float linearAttackStep = 1.0f;
        float attackCoefficient = 0.0f;
        float attackOffset = 0.0f;
        int state = IDLE;
    };

    SimpleEnvelope (MainController* mc, const juce::String& id, int voiceCount, Mode m);
    ~SimpleEnvelope() override;

    //==============================================================================
    ProcessorEditorBody* createEditor() override                    { return nullptr; }
    juce::ValueTree exportAsValueTree() const override;

    /** Times missing from the tree read as 0 ms, a missing "LinearMode" as linear. */
    void restoreFromValueTree (const juce::ValueTree& v) override;

    juce::Identifier getType() const override                       { return "SimpleEnvelope"; }
    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override;

    /** The attack-time chain, whatever the index. */
    Processor* getChildProcessor (int) override                     { return attackChain.get(); }
    const Processor* getChildProcessor (int) const override         { return attackChain.get(); }
    int getNumChildProcessors() const override                      { return 1; }
    juce::String getDescription() const override                    { return "The most simple envelope (only attack and release)."; }
    int getNumInternalChains() const override                       { return 1; }
    juce::String getName() const override                           { return "Simple Envelope"; }

    /** Recomputes every time-dependent quantity for the new rate and prepares the attack-time
        chain. Not on the audio thread.
    */
    void prepareToPlay (double newSampleRate, int samplesPerBlock) override;

    /** Negative (and NaN) times become 0; switches are on above 0.5. */
    void setInternalAttribute (int index, float newValue) override;

    /** Tracks the held keys in monophonic mode, then passes the event to the attack-time chain. */
    void handleQuorEvent (const QuorEvent& e) override;

    //==============================================================================
    /** Always true in monophonic mode; otherwise false once the voice's release has ended. */
    bool isPlaying (int voiceIndex) const override;

    /** Silences a voice at once (polyphonic mode only). */
    void reset (int voiceIndex) override;

    /** Starts the attack and returns the voice's first value: 0, or 1 when the attack time is 0.
        In monophonic mode without Retrigger a key pressed while another is held changes nothing
        and returns the current value.
    */
    float startVoice (int voiceIndex) override;

    /** Starts the release; in monophonic mode only once no key is held any more. */
    void stopVoice (int voiceIndex) override;

    ModulatorState* createSubclassedState (int voiceIndex) const override;

    /** Renders the state of the current voice (or the monophonic state) from `startSample`. */
    void calculateBlock (int startSample, int numSamples) override;

private:
    SimpleEnvelopeState* getStateForVoice (int voiceIndex) const noexcept;

    /** Step, coefficient and offset of the release for the current time and rate. */
    void updateReleaseQuantities() noexcept;

    std::atomic<float> attack { 5.0f };
    std::atomic<float> release { 10.0f };
    std::atomic<bool> linearMode { true };

    // Both the linear and the exponential release are kept up to date, so that a mode change
    // that skips the recomputation (a restored state, a switch during a release) never leaves a
    // voice with a curve that does not end.
    std::atomic<float> releaseStep { -1.0f };
    std::atomic<float> releaseCoefficient { 0.0f };
    std::atomic<float> releaseOffset { 1.0f };

    std::unique_ptr<ModulatorChain> attackChain;
};

} // namespace quor
