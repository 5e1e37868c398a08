#pragma once

#include "core/modulation/Modulation.h"
#include "core/module_model/Processor.h"
#include "core/runtime/QuorEvent.h"

#include <atomic>
#include <bitset>
#include <memory>
#include <vector>

namespace quor
{

/** A module that is a modulation source: a `Processor` with a colour and an event hook. The
    concrete kinds are `VoiceStartModulator`, `TimeVariantModulator` and `EnvelopeModulator`.

    Owned by its modulator chain; other objects hold it by weak reference as a modulator. Built
    and edited outside the audio thread; `handleQuorEvent` runs on the audio thread.
*/
class Modulator : public Processor,
                  public virtual Modulation
{
public:
    Modulator (MainController* mc, const juce::String& id, int voiceCount);
    ~Modulator() override;

    ProcessorEditorBody* createEditor() override                { return nullptr; }
    Processor* getChildProcessor (int) override                 { return nullptr; }
    const Processor* getChildProcessor (int) const override     { return nullptr; }
    int getNumChildProcessors() const override                  { return 0; }
    juce::Colour getColour() const override                     { return colour; }

    /** Audio thread. */
    virtual void handleQuorEvent (const QuorEvent& e) = 0;

    /** Stores the colour and hands it to every child, 0.8 times as opaque. Message thread. */
    virtual void setColour (juce::Colour newColour);

private:
    juce::Colour colour;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Modulator)
};

//==============================================================================
/** A modulator that computes one value per voice when the voice starts (velocity, key number,
    random ...). Concrete classes implement `calculateVoiceStartValue`.

    The values are written on the audio thread only: `handleQuorEvent` computes the value of a
    note-on, `startVoice` gives it to the voice.
*/
class VoiceStartModulator : public Modulator,
                            public VoiceModulation
{
public:
    VoiceStartModulator (MainController* mc, const juce::String& id, int voiceCount, Mode m);
    ~VoiceStartModulator() override;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;
    juce::Path getSymbol() const override;

    /** A note-on computes the unsaved value; other events are ignored. */
    void handleQuorEvent (const QuorEvent& e) override;

    /** Gives the unsaved value to the voice and returns it. */
    float startVoice (int voiceIndex) override;
    Processor* getProcessor() override                          { return this; }
    void stopVoice (int voiceIndex) override;

    float getVoiceStartValue (int voiceIndex) const noexcept;

    virtual float calculateVoiceStartValue (const QuorEvent& e) = 0;

    /** Set by owners that hand each value to exactly one voice. */
    void setResetAfterStart (bool shouldReset) noexcept         { resetAfterStart = shouldReset; }

private:
    float unsavedValue = 1.0f;
    bool resetAfterStart = false;
    std::vector<float> voiceValues;
};

//==============================================================================
/** A modulator with one block-rate signal for all voices (LFO, MIDI controller ...). Concrete
    classes implement `calculateBlock`. Always one voice.
*/
class TimeVariantModulator : public Modulator,
                             public TimeModulation
{
public:
    TimeVariantModulator (MainController* mc, const juce::String& id, Mode m);
    ~TimeVariantModulator() override;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;
    void prepareToPlay (double newSampleRate, int samplesPerBlock) override;
    juce::Path getSymbol() const override;

    Processor* getProcessor() override                          { return this; }
};

//==============================================================================
/** A modulator with one block-rate signal per voice. Concrete classes implement `isPlaying`,
    `calculateBlock` and `createSubclassedState`, and call `createStates` in their constructor.

    Attributes 0 "Monophonic" and 1 "Retrigger" are atomic. Setting "Monophonic" tells the bypass
    listeners at once, so that the owning chain files the envelope in the right list. The held
    keys are tracked on the audio thread.
*/
class EnvelopeModulator : public Modulator,
                          public VoiceModulation,
                          public TimeModulation
{
public:
    /** The per-voice state of an envelope; the concrete envelope derives its own. */
    struct ModulatorState
    {
        explicit ModulatorState (int voice) : voiceIndex (voice) {}
        virtual ~ModulatorState() = default;

        const int voiceIndex;
    };

    enum Parameters
    {
        Monophonic = 0,
        Retrigger = 1
    };

    EnvelopeModulator (MainController* mc, const juce::String& id, int voiceCount, Mode m);
    ~EnvelopeModulator() override;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;
    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override;
    void prepareToPlay (double newSampleRate, int samplesPerBlock) override;
    juce::Path getSymbol() const override;
    void setInternalAttribute (int index, float newValue) override;
    void handleQuorEvent (const QuorEvent& e) override;

    virtual bool isPlaying (int voiceIndex) const = 0;
    virtual void reset (int) {}
    Processor* getProcessor() override                          { return this; }

    /** The voice's start value; 1 unless the envelope says otherwise. */
    float startVoice (int) override                             { return 1.0f; }
    void stopVoice (int) override                               {}
    bool appliesToCurrentVoice() const override;
    virtual ModulatorState* createSubclassedState (int voiceIndex) const = 0;

    bool isMonophonic() const noexcept                          { return monophonic.load(); }
    bool shouldRetrigger() const noexcept                       { return retrigger.load(); }

    /** The number of keys held, counted in monophonic mode. */
    int getNumPressedKeys() const noexcept                      { return numPressedKeys; }

protected:
    /** Fills the per-voice states and the monophonic state through `createSubclassedState`. */
    void createStates();

    juce::OwnedArray<ModulatorState> states;
    std::unique_ptr<ModulatorState> monophonicState;

private:
    std::atomic<bool> monophonic { false };
    std::atomic<bool> retrigger { true };
    std::bitset<128> pressedKeys;
    juce::uint8 numPressedKeys = 0;
};

} // namespace quor
