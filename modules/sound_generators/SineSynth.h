#pragma once

#include "modules/sound_generators/PartialSoundGenerators.h"
#include "ui/panels/WaveformComponent.h"

#include <array>
#include <atomic>

namespace quor
{

/** The one 2048-point sine cycle that every sine voice of the process reads.

    The first user allocates and fills it, the last one frees it; the use count and the pointer
    change only under a process-wide spin lock, so voices may be built and destroyed on any
    thread. Reading the table needs no lock: a user keeps it alive.
*/
class SharedSineTable
{
public:
    static constexpr int size = 2048;

    SharedSineTable();
    ~SharedSineTable();

    const float* get() const noexcept                           { return table; }

    /** How many users hold the process's table (0 when none exists). */
    static int getNumUsers();

private:
    const float* table = nullptr;

    JUCE_DECLARE_NON_COPYABLE (SharedSineTable)
};

//==============================================================================
/** A voice of the sine generator: reads the shared sine table with linear interpolation, bends
    it with the generator's wave shaper and applies the gain chain.

    Owned by its `SineSynth`. `frequencyRatio` is written by the generator from any thread and
    read at note start; `calculateBlock` runs on the audio thread and never allocates or waits.
*/
class SineSynthVoice : public ModulatorSynthVoice
{
public:
    SineSynthVoice (ModulatorSynth* owner, int voiceIndexToUse);

    bool canPlaySound (juce::SynthesiserSound*) override        { return true; }
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* s,
                    int currentPitchWheelPosition) override;
    void calculateBlock (int startSample, int numSamples) override;

    /** Takes effect at the next note start. */
    void setFrequencyRatio (double newRatio) noexcept           { frequencyRatio.store (newRatio); }
    double getFrequencyRatio() const noexcept                   { return frequencyRatio.load(); }

    const float* getSineTable() const noexcept                  { return sineTable.get(); }

    /** The table position of the next sample, always within [0, 2048). */
    double getTablePosition() const noexcept                    { return voiceUptime; }

    /** The wave-shaper amount that a block uses for a set amount: exactly 1 becomes 0.99, and
        amounts whose shaper would divide by zero (at or beyond ±1, or not a number) are kept
        within the finite range.
    */
    static float getUsableSaturation (float amount) noexcept;

private:
    SharedSineTable sineTable;
    std::atomic<double> frequencyRatio { 1.0 };
};

class SineWaveSound : public PartialSynthSound
{
};

//==============================================================================
/** The sine generator: one sine voice per voice and one sound, no extra chains, and the
    attributes "OctaveTranspose", "SemiTones", "UseFreqRatio", "CoarseFreqRatio",
    "FineFreqRatio" and "SaturationAmount" behind the generator's own. As a waveform source it
    hands displays one cycle of the shaped sine.

    Owned by the chain of its container. Built on the message thread; attributes may be set from
    any thread (a pitch attribute retunes the next notes, never a sounding one); rendered on the
    audio thread.
*/
class SineSynth : public PartialSoundGenerator,
                  public WaveformComponent::Broadcaster
{
public:
    enum SpecialParameters
    {
        OctaveTranspose = numModulatorSynthParameters,
        SemiTones,
        UseFreqRatio,
        CoarseFreqRatio,
        FineFreqRatio,
        SaturationAmount,
        numSineSynthParameters
    };

    static constexpr int displayTableSize = 128;

    /** The generator's rows and its six attributes. */
    struct Documentation : public ModulatorSynth::Documentation
    {
        Documentation();
    };

    SineSynth (MainController* mc, const juce::String& id, int numVoicesToUse);

    std::unique_ptr<ProcessorDocumentation> createDocumentation() const override;
    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;
    float getAttribute (int index) const override;
    void setInternalAttribute (int index, float newValue) override;
    float getDefaultValue (int index) const override;

    juce::String getName() const override                       { return "Sine Wave Generator"; }
    juce::Identifier getType() const override                   { return "SineSynth"; }
    juce::String getDescription() const override                { return "A sine wave generator"; }

    /** One cycle of the shaped sine, recomputed on every call; the index is ignored. */
    DisplayWaveform getDisplayWaveform (int displayIndex) override;

    /** The shaper amount the voices read every block. Audio thread. */
    float getSaturationAmount() const noexcept                  { return saturationAmount.load(); }

    /** The pitch multiplier that the current pitch attributes give. */
    double getFrequencyRatio() const noexcept;

private:
    void updateFrequencyRatio();

    std::atomic<int> octaveTranspose { 0 };
    std::atomic<int> semiTones { 0 };
    std::atomic<bool> useFreqRatio { false };
    std::atomic<float> coarseFreqRatio { 1.0f };
    std::atomic<float> fineFreqRatio { 0.0f };
    std::atomic<float> saturationAmount { 0.0f };

    // Read only for the display curve, on the message thread.
    std::atomic<float> displayAmount { 0.0f };
    std::atomic<float> displayShape { 0.0f };
    std::array<float, displayTableSize> displayTable {};
};

} // namespace quor
