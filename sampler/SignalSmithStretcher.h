#pragma once

#include "sampler/TimeStretcher.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace quor
{

/** The framework's own stretch engine, id "signalsmith": a waveform-similarity overlap-add
    (WSOLA) stretcher with transposition by resampling, good enough for loops and drums.

    Input is written into a ring as it arrives, spread over the call in proportion to the output,
    so that the read point always trails the newest input by a fixed distance. Every `hop`
    stretched samples a Hann-windowed grain of `windowLength` input samples is added to an
    overlap-add ring; the grain is taken near the input position that belongs to the current
    output time, shifted (within `searchRange`) to where it best continues the previous grain, so
    that periodic signals keep their phase and pitch. The stretched signal is read back at the
    transpose factor with linear interpolation, which changes the pitch without changing the
    tempo, and leaves the engine at half the input's level.

    Latency: an input sample reaches the output ratio × 2048 + 2048 input samples later
    (4096 at a ratio of 1), at a transpose factor of 1.

    Owned by a `time_stretcher`. `configure` allocates (message thread, under the stretcher's
    lock); `process` and `reset` never allocate; the transposition is an atomic that the audio
    thread may set at any time.
*/
class signal_smith_stretcher : public timestretch_engine_base
{
public:
    static const juce::Identifier engineId;

    /** The block length from which the latency follows. */
    static constexpr int blockLength = 4096;
    static constexpr int windowLength = blockLength / 2;
    static constexpr int hop = windowLength / 2;
    static constexpr int searchRange = 512;

    signal_smith_stretcher();
    ~signal_smith_stretcher() override;

    juce::Identifier getEngineId() const override                   { return engineId; }

    void process (const float* const* inputs, int numInput,
                  float* const* outputs, int numOutput) override;

    void reset() override;
    void configure (int numChannels, double sampleRate) override;

    /** Transposition is done by resampling; the tonality limit has no effect on it. */
    void setTransposeSemitones (double semitones, double tonality) override;
    void setTransposeFactor (double factor, double tonality) override;

    /** 0 tells `process` that its output is thrown away (the latency pre-roll), so it skips
        writing it; any other value writes the output again. `reset` sets it to 1.
    */
    void setEngineFlag (int value) override                         { outputWanted = value != 0; }

    double getLatency (double ratio) const override;

private:
    // The input ring holds every sample twice (at i and i + ringSize), so that any window of up
    // to ringSize samples can be read as one contiguous block.
    static constexpr int ringSize = 8192;
    static constexpr int ringMask = ringSize - 1;
    static constexpr int outputRingSize = 8192;
    static constexpr int outputRingMask = outputRingSize - 1;

    // How far the grain read point trails the newest input, and how far the read-out trails the
    // newest finished grain; together they give the latency above.
    static constexpr int analysisLag = blockLength / 2 + windowLength / 2;
    static constexpr int outputDelay = blockLength / 2 - windowLength / 2;

    void feedInput (const float* const* inputs, int from, int to);
    void addNextGrain();
    /** Where a grain may start: around `nominal`, ideally at `natural`. */
    struct Search
    {
        std::int64_t nominal, natural, lowest, highest;
    };

    std::int64_t findBestGrainStart (std::int64_t nominal);

    /** The most similar of `numCandidates` candidates spaced by `step` input samples, given as
        consecutive values of `candidates` compared over `length` values with `reference`.
    */
    std::int64_t searchGrid (const Search& search, const float* reference, int length,
                             const float* candidates, int numCandidates,
                             std::int64_t firstPosition, int step) const;

    const float* inputAt (int channel, std::int64_t position) const noexcept;
    const float* monoAt (std::int64_t position) const noexcept;

    int numChannels = 0;

    std::vector<std::vector<float>> inputRing;      // per channel, 2 × ringSize
    std::vector<float> monoRing;                    // channel sum, 2 × ringSize, for the search
    std::vector<std::vector<float>> outputRing;     // per channel, outputRingSize
    std::vector<float> window;

    // The search compares sums of samples first: the previous grain's continuation and the
    // stretch of input that the candidates cover.
    std::vector<float> referenceSums, candidateSums;

    std::int64_t numWritten = 0;        // input samples written since reset
    std::int64_t numGrains = 0;         // grains added since reset
    std::int64_t lastGrainStart = 0;    // input position of the previous grain
    double readPosition = 0.0;          // stretched-signal time of the next output sample

    std::atomic<double> transposeFactor { 1.0 };
    bool outputWanted = true;

    JUCE_DECLARE_NON_COPYABLE (signal_smith_stretcher)
};

} // namespace quor
