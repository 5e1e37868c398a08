#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace quor
{

/** A monophonic pitch estimator for recorded audio.

    It looks for regularly spaced minima and maxima of the signal and checks the most common
    distance between them at successively halved resolutions: a distance that agrees between two
    levels is the period. Work is done at a reference rate of 44100 Hz; `detectPitch` converts
    the result to the buffer's rate.

    Stateless. Both functions allocate working arrays of the analysed length, so they run on
    any thread except the audio thread.
*/
struct PitchDetectionHelpers
{
    /** The rate at which `estimatePitch` reports frequencies. */
    static constexpr double referenceSampleRate = 44100.0;

    /** The fundamental frequency of `numSamples` samples from `startIndex` (analysed as the
        largest power of two that fits), in Hz at the reference rate, or 0 when no pitch is found.
        The input is not modified.
    */
    static double estimatePitch (const float* samples, int startIndex, int numSamples);

    /** The pitch in Hz of a section of a mono or stereo buffer recorded at `sampleRate` (a
        stereo buffer is mixed to mono first), or 0 when no pitch is found. Only the samples of the
        section that lie inside the buffer are analysed.
    */
    static double detectPitch (const juce::AudioBuffer<float>& buffer, int startSample,
                               int numSamples, double sampleRate);
};

} // namespace quor
