#pragma once

#include "core/runtime/LambdaBroadcaster.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace quor
{

class Processor;

/** The mode, intensity and bipolarity that every modulator shares with the chain it sits in.

    Used as a virtual base, so a module has exactly one. The mode, the intensity and the bipolar
    flag are atomic: they are set on the message or script thread and read on the audio thread.
    The intensity smoother belongs to the audio thread (`applyTimeModulation` of
    `TimeModulation`); `setIntensity` only stores the new intensity, which the smoother picks up
    at the next block, so the two threads never write the same field.
*/
class Modulation
{
public:
    enum Mode
    {
        GainMode = 0,
        PitchMode = 1,
        PanMode = 2,
        OverrideMode = 3
    };

    /** Intensity 0 and bipolar in `PitchMode`; bipolar in `PanMode`; else intensity 1, unipolar. */
    explicit Modulation (Mode m = GainMode);
    virtual ~Modulation();

    /** The module that carries this modulation. */
    virtual Processor* getProcessor() = 0;

    virtual bool appliesToCurrentVoice() const      { return true; }

    /** Stores and broadcasts the mode; bipolarity and intensity stay as they are. */
    virtual void setMode (Mode newMode, juce::NotificationType n = juce::dontSendNotification);

    Mode getMode() const noexcept                   { return (Mode) mode.load(); }
    float getIntensity() const noexcept             { return intensity.load(); }
    bool isBipolar() const noexcept                 { return bipolar.load(); }
    void setIsBipolar (bool shouldBeBipolar) noexcept   { bipolar.store (shouldBeBipolar); }

    /** Stores the intensity and tells the intensity listeners asynchronously. Any thread but the
        audio thread; before the first preparation the next rendered block uses it at once, after
        it the audio thread ramps towards it (see `prepareToModulate`).
    */
    void setIntensity (float newIntensity);

    /** 0 for `PanMode`, 1 for every other mode. */
    static float getNeutralValue (Mode m) noexcept  { return m == PanMode ? 0.0f : 1.0f; }

    LambdaBroadcaster<int> modeBroadcaster;
    LambdaBroadcaster<float> intensityBroadcaster;

protected:
    /** Sets the mode's construction defaults; the kind bases call it with the mode they are given,
        because only the most derived class constructs a virtual base.
    */
    void initialiseModulation (Mode m) noexcept;

    /** Linear ramp of the intensity, advanced by the audio thread only. A preparation sets the
        number of steps while audio processing is suspended.
    */
    struct IntensitySmoother
    {
        float current = 0.0f;
        float target = 0.0f;
        float step = 0.0f;
        int countdown = 0;
        std::atomic<int> numSteps { 0 };
        std::atomic<bool> restartRamp { false };
    };

    IntensitySmoother smoother;

private:
    std::atomic<int> mode { GainMode };
    std::atomic<float> intensity { 1.0f };
    std::atomic<bool> bipolar { false };

    JUCE_DECLARE_NON_COPYABLE (Modulation)
};

//==============================================================================
/** The per-voice part of voice-start modulators, envelopes and chains: which voice started last
    and which one is being rendered. The audio thread writes both.
*/
class VoiceModulation : public virtual Modulation
{
public:
    explicit VoiceModulation (int voiceCount);
    ~VoiceModulation() override;

    /** Starts the voice and returns its start value. */
    virtual float startVoice (int voiceIndex) = 0;
    virtual void stopVoice (int voiceIndex) = 0;

    /** `stopVoice` for every voice. */
    virtual void allNotesOff();

    int getVoiceAmount() const noexcept                         { return voiceAmount; }
    int getLastStartedVoice() const noexcept                    { return lastStartedVoice; }
    void setLastStartedVoice (int voiceIndex) noexcept          { lastStartedVoice = voiceIndex; }
    int getCurrentVoice() const noexcept                        { return currentlyRenderedVoice; }
    void setCurrentVoice (int voiceIndex) noexcept              { currentlyRenderedVoice = voiceIndex; }

private:
    int lastStartedVoice = 0;
    int currentlyRenderedVoice = -1;
    const int voiceAmount;
};

//==============================================================================
/** The block-rate part of time-variant modulators, envelopes and chains: `calculateBlock` writes
    values into the internal buffer, `applyTimeModulation` folds them into a destination.

    The evaluating chain points the internal buffer at its own scratch memory before each
    calculation, so nothing is allocated on the audio thread.
*/
class TimeModulation : public virtual Modulation
{
public:
    TimeModulation();
    ~TimeModulation() override;

    /** Writes the values of [startSample, startSample + numSamples) into the internal buffer.
        Audio thread.
    */
    virtual void calculateBlock (int startSample, int numSamples) = 0;

    virtual const float* getCalculatedValues() const    { return internalBuffer.getReadPointer (0); }

    /** Stores the rate and sets a 50 ms intensity ramp. Not on the audio thread. */
    virtual void prepareToModulate (double newSampleRate, int samplesPerBlock);

    /** True once the carrying module is prepared. */
    virtual bool isInitialized() const;

    /** Makes the internal buffer one channel referring to `data` (freeing any storage of its
        own). Never allocates.
    */
    void setScratchBuffer (float* data, int numSamples) noexcept;

    /** Folds the internal values from `startSample` into `destination` (also from `startSample`)
        by mode, intensity and bipolarity. Pitch values leave the internal buffer as factors.
        Audio thread; never allocates.
    */
    void applyTimeModulation (float* destination, int startSample, int numSamples) noexcept;

    double getModulationSampleRate() const noexcept     { return modulationSampleRate.load(); }

    float getDisplayValueOfModulation() const noexcept  { return displayValue.load(); }
    void setDisplayValueOfModulation (float v) noexcept { displayValue.store (v); }

protected:
    /** Zero steps from now on: intensity changes take effect without a ramp. */
    void switchOffIntensitySmoothing() noexcept;

    juce::AudioBuffer<float> internalBuffer;

private:
    float nextIntensity() noexcept;
    void updateRampTarget() noexcept;

    std::atomic<double> modulationSampleRate { 0.0 };
    std::atomic<float> displayValue { 1.0f };
};

} // namespace quor
