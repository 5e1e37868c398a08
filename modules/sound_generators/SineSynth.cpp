#include "modules/sound_generators/SineSynth.h"

#include "core/controller/MainController.h"

#include <cmath>
#include <limits>

namespace quor
{

namespace
{
    constexpr int gainRecord = 0;
    constexpr int pitchRecord = 1;

    const juce::Identifier sineAttributeIds[] = { "OctaveTranspose", "SemiTones", "UseFreqRatio",
                                                  "CoarseFreqRatio", "FineFreqRatio", "SaturationAmount" };

    juce::SpinLock sineTableLock;
    float* sineTableData = nullptr;
    int numSineTableUsers = 0;

    /** Truncates toward zero; values an int cannot hold stop at its limits, a NaN gives 0. */
    int truncateToInt (float value) noexcept
    {
        if (std::isnan (value))
            return 0;

        constexpr auto limit = (float) (1 << 30);
        return (int) juce::jlimit (-limit, limit, value);
    }

    /** (1 + k) x / (|x| k + 1) over a range, in a loop the compiler can vectorise. */
    void applyShaper (float* d, int numSamples, float k) noexcept
    {
        const auto gain = 1.0f + k;

        for (int i = 0; i < numSamples; ++i)
            d[i] = gain * d[i] / (std::abs (d[i]) * k + 1.0f);
    }
}

//==============================================================================
SharedSineTable::SharedSineTable()
{
    const juce::SpinLock::ScopedLockType sl (sineTableLock);

    if (numSineTableUsers++ == 0)
    {
        sineTableData = new float[(size_t) size];

        for (int i = 0; i < size; ++i)
            sineTableData[i] = (float) std::sin ((double) i * juce::MathConstants<double>::pi / 1024.0);
    }

    table = sineTableData;
}

SharedSineTable::~SharedSineTable()
{
    const juce::SpinLock::ScopedLockType sl (sineTableLock);

    if (--numSineTableUsers == 0)
    {
        delete[] sineTableData;
        sineTableData = nullptr;
    }
}

int SharedSineTable::getNumUsers()
{
    const juce::SpinLock::ScopedLockType sl (sineTableLock);
    return numSineTableUsers;
}

//==============================================================================
SineSynthVoice::SineSynthVoice (ModulatorSynth* owner, int voiceIndexToUse)
    : ModulatorSynthVoice (owner, voiceIndexToUse)
{
    voiceBuffer.setSize (2, 0);
}

void SineSynthVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* s, int wheel)
{
    ModulatorSynthVoice::startNote (midiNoteNumber, velocity, s, wheel);

    voiceUptime = (double) getCurrentQuorEvent().getStartOffset();

    const auto sampleRate = getSampleRate();

    if (sampleRate <= 0.0)
        return;

    const auto semitonesFromA = (double) (midiNoteNumber + getTransposeAmount() - 69);
    pitchDelta = std::pow (2.0, semitonesFromA / 12.0) * 440.0 / sampleRate * (double) SharedSineTable::size
               * frequencyRatio.load() * getOwnerSynth()->getMainController()->getGlobalPitchFactor();
}

float SineSynthVoice::getUsableSaturation (float amount) noexcept
{
    // The shaper's factor 2s / (1 - s) divides by zero at 1 and, beyond ±1, lets the shaper's
    // denominator cross zero within [-1, 1]: both would send inf or NaN to the output.
    if (std::isnan (amount))
        return 0.0f;

    if (amount >= 1.0f)
        return 0.99f;

    if (amount <= -1.0f)
        return -0.99f;

    return amount;
}

void SineSynthVoice::calculateBlock (int startSample, int numSamples)
{
    auto* synth = static_cast<SineSynth*> (getOwnerSynth());
    auto& modChains = synth->getModChains();
    const auto* pitchValues = modChains[pitchRecord].output;
    const auto* table = sineTable.get();
    constexpr auto tableSize = (double) SharedSineTable::size;
    constexpr int mask = SharedSineTable::size - 1;

    auto* left = voiceBuffer.getWritePointer (0, startSample);
    auto position = voiceUptime;
    const auto delta = pitchDelta;

    for (int n = 0; n < numSamples; ++n)
    {
        // The position stays a table position, so notes of any length keep their pitch; a
        // delta that is not finite leaves the voice at the table's start instead of reading
        // outside it.
        if (! (position >= 0.0 && position < tableSize))
            position = std::isfinite (position) ? position - tableSize * std::floor (position / tableSize) : 0.0;

        const auto i = (int) position;
        const auto a = (float) (position - (double) i);
        left[n] = (1.0f - a) * table[i & mask] + a * table[(i + 1) & mask];

        position += pitchValues != nullptr ? (double) pitchValues[startSample + n] * delta : delta;
    }

    if (! (position >= 0.0 && position < tableSize))
        position = std::isfinite (position) ? position - tableSize * std::floor (position / tableSize) : 0.0;

    voiceUptime = position;

    if (const auto s = getUsableSaturation (synth->getSaturationAmount()); s != 0.0f)
        applyShaper (left, numSamples, 2.0f * s / (1.0f - s));

    const auto& gain = modChains[gainRecord];

    if (gain.output != nullptr)
        juce::FloatVectorOperations::multiply (left, gain.output + startSample, numSamples);
    else
        juce::FloatVectorOperations::multiply (left, gain.constantValue, numSamples);

    voiceBuffer.copyFrom (1, startSample, voiceBuffer, 0, startSample, numSamples);

    synth->getEffectChain()->renderVoice (voiceIndex, voiceBuffer, startSample, numSamples);
}

//==============================================================================
SineSynth::Documentation::Documentation()
{
    title = "Sine Wave Generator";

    summary << "A simple and lightweight sine wave generator that can be used to drive FM synthesis, for additive stacking or to enhance another sound.\n"
            << "\n"
            << "The pitch can be set with two modes:\n"
            << "- \"Musical\": octaves and semitones\n"
            << "- \"Harmonics\": a ratio to the root frequency, for additive synthesis\n"
            << "\n"
            << "> An internal wave shaper adds harmonics to the sine.\n";

    parameters.push_back ({ OctaveTranspose, "OctaveTranspose", "Octave Transpose", "If the mode is set to Musical, this defines the coarse frequency.", {} });
    parameters.push_back ({ SemiTones, "SemiTones", "Semitones", "If the mode is set to Musical, this defines the fine frequency in semitones.", {} });
    parameters.push_back ({ UseFreqRatio, "UseFreqRatio", "Use Frequency Ratio", "Toggles between the two modes for the pitch definition.", {} });
    parameters.push_back ({ CoarseFreqRatio, "CoarseFreqRatio", "Coarse Ratio", "If the mode is set to Harmonics, this defines the harmonic index(1 being the root frequency).", {} });
    parameters.push_back ({ FineFreqRatio, "FineFreqRatio", "Fine Ratio", "If the mode is set to Harmonics, this defines the fine frequency(as factor).", {} });
    parameters.push_back ({ SaturationAmount, "SaturationAmount", "Saturation", "The saturation amount for the internal wave shaper.Use this to quickly add some harmonics.", {} });
}

//==============================================================================
SineSynth::SineSynth (MainController* mc, const juce::String& id, int numVoicesToUse)
    : PartialSoundGenerator (mc, id, numVoicesToUse)
{
    for (const auto& name : sineAttributeIds)
        parameterNames.add (name);

    addVoicesOfType<SineSynthVoice>();
    addSound (new SineWaveSound());
    finaliseGenerator();
}

std::unique_ptr<ProcessorDocumentation> SineSynth::createDocumentation() const
{
    return std::make_unique<Documentation>();
}

juce::ValueTree SineSynth::exportAsValueTree() const
{
    auto v = ModulatorSynth::exportAsValueTree();

    for (int i = OctaveTranspose; i < numSineSynthParameters; ++i)
        v.setProperty (sineAttributeIds[i - OctaveTranspose], getAttribute (i), nullptr);

    return v;
}

void SineSynth::restoreFromValueTree (const juce::ValueTree& v)
{
    ModulatorSynth::restoreFromValueTree (v);

    // A missing key restores as 0, as stored presets expect (not as the attribute's default).
    for (int i = OctaveTranspose; i < numSineSynthParameters; ++i)
        setInternalAttribute (i, (float) v.getProperty (sineAttributeIds[i - OctaveTranspose], 0.0f));
}

float SineSynth::getAttribute (int index) const
{
    switch (index)
    {
        case OctaveTranspose:   return (float) octaveTranspose.load();
        case SemiTones:         return (float) semiTones.load();
        case UseFreqRatio:      return useFreqRatio.load() ? 1.0f : 0.0f;
        case CoarseFreqRatio:   return coarseFreqRatio.load();
        case FineFreqRatio:     return fineFreqRatio.load();
        case SaturationAmount:  return saturationAmount.load();
        default:                break;
    }

    return index < numModulatorSynthParameters ? ModulatorSynth::getAttribute (index) : -1.0f;
}

float SineSynth::getDefaultValue (int index) const
{
    switch (index)
    {
        case OctaveTranspose:   return 0.0f;
        case SemiTones:         return 0.0f;
        case UseFreqRatio:      return 0.0f;
        case CoarseFreqRatio:   return 1.0f;
        case FineFreqRatio:     return 0.0f;
        case SaturationAmount:  return 0.0f;
        default:                break;
    }

    return index < numModulatorSynthParameters ? ModulatorSynth::getDefaultValue (index) : -1.0f;
}

void SineSynth::setInternalAttribute (int index, float newValue)
{
    switch (index)
    {
        case OctaveTranspose:   octaveTranspose.store (truncateToInt (newValue)); break;
        case SemiTones:         semiTones.store (truncateToInt (newValue)); break;
        case UseFreqRatio:      useFreqRatio.store (newValue > 0.5f); break;
        case CoarseFreqRatio:   coarseFreqRatio.store (newValue); break;
        case FineFreqRatio:     fineFreqRatio.store (newValue); break;

        case SaturationAmount:
        {
            saturationAmount.store (newValue);

            // Only the display is kept short of 1 here; the voices clamp what they use.
            const auto amount = juce::jlimit (-0.999f, 0.999f, std::isnan (newValue) ? 0.0f : newValue);
            displayAmount.store (amount);
            displayShape.store (2.0f * amount / (1.0f - amount));
            triggerDisplayUpdate();
            return;
        }

        default:
            if (index < numModulatorSynthParameters)
                ModulatorSynth::setInternalAttribute (index, newValue);

            return;
    }

    updateFrequencyRatio();
}

double SineSynth::getFrequencyRatio() const noexcept
{
    if (! useFreqRatio.load())
        return std::pow (2.0, (double) semiTones.load() / 12.0 + (double) octaveTranspose.load());

    const auto c = (double) coarseFreqRatio.load();
    const auto f = (double) fineFreqRatio.load();

    if (std::isnan (c))
        return 1.0;

    if (c >= 1.0)
        return c + f;

    // Below the root the index counts octaves down: 0 is half the root, -1 a quarter.
    return std::pow (2.0, c - 1.0) + f;
}

void SineSynth::updateFrequencyRatio()
{
    const auto ratio = getFrequencyRatio();

    // The voices are added once, in the constructor, so the list is read without the voice lock
    // and setting a pitch attribute from the audio thread never waits.
    for (auto* v : voices)
        static_cast<SineSynthVoice*> (v)->setFrequencyRatio (ratio);
}

WaveformComponent::Broadcaster::DisplayWaveform SineSynth::getDisplayWaveform (int)
{
    const auto shape = displayShape.load();

    for (int i = 0; i < displayTableSize; ++i)
    {
        const auto x = std::sin ((float) i * juce::MathConstants<float>::pi / 64.0f);
        displayTable[(size_t) i] = (1.0f + shape) * x / (std::abs (x) * shape + 1.0f);
    }

    return { displayTable.data(), displayTableSize, 1.0f };
}

} // namespace quor
