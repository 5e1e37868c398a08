#include "core/runtime/TempoSyncer.h"

#include <cmath>

namespace quor
{

namespace
{
    struct TempoEntry
    {
        char name[6];
        float factor;
    };

    // The thirds are the nearest single-precision values (4/3 is 0x3FAAAAAB), which the float
    // divisions below give exactly.
    constexpr TempoEntry tempoTable[TempoSyncer::numTempos] =
    {
        { "1/1",   4.0f },
        { "1/2D",  3.0f },
        { "1/2",   2.0f },
        { "1/2T",  4.0f / 3.0f },
        { "1/4D",  1.5f },
        { "1/4",   1.0f },
        { "1/4T",  2.0f / 3.0f },
        { "1/8D",  0.75f },
        { "1/8",   0.5f },
        { "1/8T",  1.0f / 3.0f },
        { "1/16D", 0.375f },
        { "1/16",  0.25f },
        { "1/16T", 1.0f / 6.0f },
        { "1/32D", 0.1875f },
        { "1/32",  0.125f },
        { "1/32T", 1.0f / 12.0f },
        { "1/64D", 0.09375f },
        { "1/64",  0.0625f },
        { "1/64T", 1.0f / 24.0f }
    };

    static_assert (tempoTable[TempoSyncer::defaultTempoIndex].factor == 1.0f, "the default entry is a quarter note");

    bool isValidIndex (int tempoIndex) noexcept
    {
        return juce::isPositiveAndBelow (tempoIndex, TempoSyncer::numTempos);
    }
}

juce::StringArray TempoSyncer::getTempoNames()
{
    juce::StringArray names;
    names.ensureStorageAllocated (numTempos);

    for (const auto& entry : tempoTable)
        names.add (entry.name);

    return names;
}

juce::String TempoSyncer::getTempoName (int tempoIndex)
{
    return isValidIndex (tempoIndex) ? juce::String (tempoTable[tempoIndex].name)
                                     : juce::String ("Invalid");
}

float TempoSyncer::getTempoFactor (int tempoIndex) noexcept
{
    return tempoTable[isValidIndex (tempoIndex) ? tempoIndex : defaultTempoIndex].factor;
}

int TempoSyncer::getTempoIndex (const juce::String& tempoName) noexcept
{
    for (int i = 0; i < numTempos; ++i)
        if (tempoName == tempoTable[i].name)
            return i;

    return defaultTempoIndex;
}

int TempoSyncer::getClosestTempoIndex (double bpm, double milliseconds) noexcept
{
    constexpr double largestCountedDistance = 200000.0;

    const auto secondsPerQuarter = getSecondsPerQuarter (bpm);

    auto bestIndex = defaultTempoIndex;
    auto bestDistance = largestCountedDistance;

    for (int i = 0; i < numTempos; ++i)
    {
        const auto distance = std::abs (static_cast<double> (tempoTable[i].factor) * secondsPerQuarter * 1000.0
                                        - milliseconds);

        if (distance < bestDistance)
        {
            bestDistance = distance;
            bestIndex = i;
        }
    }

    return bestIndex;
}

float TempoSyncer::getTempoInMilliseconds (double bpm, int tempoIndex) noexcept
{
    return static_cast<float> (getSecondsPerQuarter (bpm) * getTempoFactor (tempoIndex) * 1000.0);
}

double TempoSyncer::getTempoInSamples (double bpm, double sampleRate, int tempoIndex) noexcept
{
    return getTempoInSamples (bpm, sampleRate, getTempoFactor (tempoIndex));
}

double TempoSyncer::getTempoInSamples (double bpm, double sampleRate, float tempoFactor) noexcept
{
    return getSecondsPerQuarter (bpm) * tempoFactor * sampleRate;
}

float TempoSyncer::getTempoInHertz (double bpm, int tempoIndex) noexcept
{
    return static_cast<float> (1.0 / (getSecondsPerQuarter (bpm) * getTempoFactor (tempoIndex)));
}

} // namespace quor
