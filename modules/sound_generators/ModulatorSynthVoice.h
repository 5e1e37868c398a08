#pragma once

#include "core/runtime/QuorEvent.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <limits>

namespace quor
{

class ModulatorSynth;

/** A sound of a sound generator: JUCE's sound with one more test, the velocity range.

    Reference counted; owned by the generator's sound list and by the voices that play it.
    Queried on the audio thread.
*/
class ModulatorSynthSound : public juce::SynthesiserSound
{
public:
    /** Whether the sound plays at this velocity (0 ... 127). */
    virtual bool appliesToVelocity (int velocity) = 0;
};

//==============================================================================
/** The base of every voice of a `ModulatorSynth`.

    A concrete voice renders its samples in `calculateBlock`; this base mixes them into the
    generator's buffer with the event gain, the volume fade started by fade events and the kill
    fade of voice stealing, and decides in `checkRelease` when the voice is free again: once the
    kill fade is down, or once the generator's gain envelopes and voice effects have finished.

    Owned by its generator; created and prepared outside the audio thread, rendered on it. Nothing
    here allocates or waits except `prepareToPlay`.
*/
class ModulatorSynthVoice : public juce::SynthesiserVoice
{
public:
    ModulatorSynthVoice (ModulatorSynth* ownerSynth, int voiceIndexToUse);
    ~ModulatorSynthVoice() override;

    //==============================================================================
    bool canPlaySound (juce::SynthesiserSound* s) override         { return s != nullptr; }

    /** Clears the kill and tailing flags, the pitch deltas and the uptime and marks the voice
        active; concrete voices compute their pitch delta after calling this. The generator sets
        the voice's sustain-pedal state after this returns.
    */
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* s,
                    int currentPitchWheelPosition) override;

    /** The voice starts its tail: the generator's envelopes and voice effects are told, then
        `checkRelease` runs.
    */
    void stopNote (float velocity, bool allowTailOff) override;

    void pitchWheelMoved (int) override                             {}
    void controllerMoved (int, int) override                        {}

    /** Renders the range into the voice buffer, applies the gains and fades and adds the buffer
        to the output's channels of the same index.
    */
    void renderNextBlock (juce::AudioSampleBuffer& outputBuffer, int startSample, int numSamples) override;
    using juce::SynthesiserVoice::renderNextBlock;

    /** Renders the range into the voice buffer, reading the pitch delta and the generator's
        modulation values for this voice.
    */
    virtual void calculateBlock (int startSample, int numSamples) = 0;

    /** Stores the sample rate and grows the voice buffer to the block size. Not on the audio
        thread.
    */
    virtual void prepareToPlay (int blockSize, double newSampleRate);

    /** Silences the voice without resetting it. */
    virtual void deactivate();

    /** Makes the voice free: its note, its envelopes and voice effects, its fades and flags are
        reset, and it joins the generator's pending-removal list.
    */
    virtual void resetVoice();

    /** Resets the voice when its kill fade is down, or when neither the gain envelopes nor the
        voice effects keep it sounding.
    */
    virtual void checkRelease();

    //==============================================================================
    int getVoiceIndex() const noexcept                              { return voiceIndex; }
    ModulatorSynth* getOwnerSynth() const noexcept                  { return ownerSynth; }

    bool isActive() const noexcept                                 { return active; }
    bool isTailing() const noexcept                                 { return tailing; }
    bool isBeingKilled() const noexcept                             { return killThisVoice; }

    /** Starts the kill fade: the output fades by the kill-fade factor per sample. */
    void killVoice() noexcept                                       { killThisVoice = true; }

    float getKillFadeLevel() const noexcept                         { return killFadeLevel; }
    void setKillFadeFactor (float newFactor) noexcept               { killFadeFactor = newFactor; }
    float getKillFadeFactor() const noexcept                        { return killFadeFactor; }

    const QuorEvent& getCurrentQuorEvent() const noexcept           { return currentEvent; }
    double getVoiceStartTime() const noexcept                       { return startTime; }
    double getVoiceUptime() const noexcept                          { return voiceUptime; }
    int getTransposeAmount() const noexcept                         { return transposeAmount; }
    float getEventGain() const noexcept                             { return eventGain; }
    double getEventPitchFactor() const noexcept                     { return eventPitchFactor; }

    double getPitchDelta() const noexcept                           { return pitchDelta; }
    void setPitchDelta (double newDelta) noexcept                   { pitchDelta = newDelta; }
    double getBasePitchDelta() const noexcept                       { return basePitchDelta; }

    juce::AudioSampleBuffer& getVoiceBuffer() noexcept              { return voiceBuffer; }

    /** The fade towards a target gain or pitch factor that fade events start; one step per
        sample, landing exactly on the target at the last step.
    */
    template <typename ValueType>
    struct Fade
    {
        /** Steps once and returns the new value; with no steps left the value is the target. */
        ValueType tick() noexcept
        {
            if (remainingSteps >= 1)
            {
                --remainingSteps;
                current = remainingSteps == 0 ? target : current + step;
            }
            else
            {
                current = target;
            }

            return current;
        }

        bool isActive() const noexcept                              { return remainingSteps > 0; }

        /** Jumps to the value at once. */
        void setImmediately (ValueType v) noexcept
        {
            current = target = v;
            remainingSteps = 0;
            step = {};
        }

        /** Aims at `newTarget` over `numSteps` samples; a new target or a changed length restarts
            the steps from the current value.
        */
        void startFade (ValueType newTarget, int numSteps) noexcept;

        ValueType current { 1 };
        ValueType target { 1 };
        int remainingSteps = 0;
        ValueType step {};
        int totalSteps = 0;
    };

    Fade<float>& getVolumeFade() noexcept                           { return volumeFade; }
    Fade<double>& getPitchFade() noexcept                           { return pitchFade; }

protected:
    /** Called by the generator when it starts this voice for an event. */
    void setStartState (const QuorEvent& e, double startTimeSeconds) noexcept;

    ModulatorSynth* const ownerSynth;
    const int voiceIndex;

    juce::AudioSampleBuffer voiceBuffer;
    double pitchDelta = 0.0;
    double basePitchDelta = 0.0;
    double voiceUptime = 0.0;

private:
    friend class ModulatorSynth;
    friend class ModulatorSynthGroupVoice;

    void applyEventGain (int startSample, int numSamples) noexcept;
    void applyKillFade (int startSample, int numSamples) noexcept;

    int transposeAmount = 0;
    double eventPitchFactor = 1.0;
    float eventGain = 1.0f;
    bool active = false;
    float killFadeLevel = 1.0f;
    float killFadeFactor = 0.5f;
    bool killThisVoice = false;
    QuorEvent currentEvent;
    Fade<double> pitchFade;
    Fade<float> volumeFade;
    bool tailing = false;
    bool holdsUniformSlot = false;
    double startTime = std::numeric_limits<double>::max();

    JUCE_DECLARE_NON_COPYABLE (ModulatorSynthVoice)
};

} // namespace quor
