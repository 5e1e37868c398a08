#pragma once

#include <juce_core/juce_core.h>

namespace quor
{

/** The table of musical note values that tempo-synced parameters choose from (delay times,
    modulator speeds, tempo nodes, the master clock's grid), and the conversions between an entry
    and its name, milliseconds, samples and frequency at a given tempo.

    An entry is addressed by its index 0 ... 18; its factor is its length in quarter notes. Index 5
    ("1/4") stands in wherever an index is out of range or a name is unknown, and a tempo of 0 BPM
    counts as 120 BPM in every conversion, so none of them divides by zero.

    The table is a process-wide constant: nothing writes it, so every function here may be called
    from any thread without locking. The numeric functions never allocate, lock or throw and are
    fit for the audio thread; the ones that give texts (`getTempoName`, `getTempoNames`) build
    strings and belong to the message or script thread.
*/
struct TempoSyncer
{
    static constexpr int numTempos = 19;

    /** The entry used whenever an index or a name gives none: "1/4". */
    static constexpr int defaultTempoIndex = 5;

    /** The 19 names in index order. */
    static juce::StringArray getTempoNames();

    /** The name of the entry, "Invalid" for an index outside 0 ... 18. */
    static juce::String getTempoName (int tempoIndex);

    /** The entry's length in quarter notes; that of "1/4" (1.0) for an index outside 0 ... 18. */
    static float getTempoFactor (int tempoIndex) noexcept;

    /** The index of the entry whose name equals the text exactly, 5 when none does. */
    static int getTempoIndex (const juce::String& tempoName) noexcept;

    /** The index whose length at that tempo lies nearest to the time, the lower index on ties.
        Distances of 200000 ms or more never match; when nothing matches the result is 5.
    */
    static int getClosestTempoIndex (double bpm, double milliseconds) noexcept;

    /** The entry's length in milliseconds: 60 / bpm x factor x 1000. */
    static float getTempoInMilliseconds (double bpm, int tempoIndex) noexcept;

    /** The entry's length in samples: 60 / bpm x factor x sample rate. */
    static double getTempoInSamples (double bpm, double sampleRate, int tempoIndex) noexcept;

    /** A length of the given number of quarter notes in samples: 60 / bpm x factor x sample rate. */
    static double getTempoInSamples (double bpm, double sampleRate, float tempoFactor) noexcept;

    /** How often per second the entry repeats: 1 / (60 / bpm x factor). */
    static float getTempoInHertz (double bpm, int tempoIndex) noexcept;

    /** Seconds per quarter note, 0.5 (120 BPM) for a tempo of 0. */
    static double getSecondsPerQuarter (double bpm) noexcept
    {
        return bpm == 0.0 ? 0.5 : 60.0 / bpm;
    }
};

} // namespace quor
