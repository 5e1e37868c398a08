#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace quor
{

/** A time-stretch engine: turns a given number of input samples into a given number of output
    samples per call, so that the ratio of the two counts is the tempo change.

    Engines are created by id through a `time_stretcher`, which owns one and serialises its
    configuration against its processing. `configure` and `reset` run on the message thread (or
    at note start) under the stretcher's lock; `process` runs on the audio thread and must never
    allocate or wait. The owner of the stretcher may set the transposition and ask for the
    latency on the audio thread without the lock, so those calls only store or compute values.
*/
class timestretch_engine_base
{
public:
    virtual ~timestretch_engine_base() = default;

    virtual juce::Identifier getEngineId() const = 0;

    /** Reads `numInput` samples from each configured input channel and writes `numOutput`
        samples to each configured output channel.
    */
    virtual void process (const float* const* inputs, int numInput,
                          float* const* outputs, int numOutput) = 0;

    virtual void reset() = 0;

    /** Allocates everything `process` needs for this channel count. */
    virtual void configure (int numChannels, double sampleRate) = 0;

    virtual void setTransposeSemitones (double semitones, double tonality) = 0;
    virtual void setTransposeFactor (double factor, double tonality) = 0;

    /** A value that the latency pre-roll passes to the engine's processing. */
    virtual void setEngineFlag (int value) = 0;

    /** The number of input samples to feed before the output starts at a tempo ratio
        (input samples per output sample).
    */
    virtual double getLatency (double ratio) const = 0;
};

//==============================================================================
/** The thread-safe wrapper through which voices time-stretch audio: it owns one engine
    (created by id; none while stretching is disabled), an optional linear resampling stage
    behind the engine for sources whose sample rate differs from the output's, and the lock that
    keeps the audio thread away from an engine that is being replaced, configured or reset.

    Each voice that stretches owns one. `setEnabled`, `prepareToPlay`, `reset` and
    `setResampleRatio` run on the message thread or at note start and take the lock. `process`
    and `skipLatency` run on the audio thread: they only try the lock, skip their work when it is
    busy and never allocate.
*/
class time_stretcher
{
public:
    /** The engine that an empty or unknown id selects. */
    static const juce::Identifier defaultEngineId;

    /** The most channels a stretcher handles; a larger count is limited to it. */
    static constexpr int maxNumChannels = 8;

    /** The largest input chunk that the latency pre-roll feeds at once. */
    static constexpr int maxLatencyChunk = 512;

    explicit time_stretcher (bool shouldBeEnabled = false);
    ~time_stretcher();

    /** Creates the engine for `engineId` (the default engine when it is empty or unknown) or
        deletes it. Nothing happens when the wish and the engine's id are what is there already.
    */
    void setEnabled (bool shouldBeEnabled, const juce::Identifier& engineId = {});

    bool isEnabled() const noexcept                                 { return engine != nullptr; }

    /** Stores the channel count (at most `maxNumChannels`) and the source's sample rate, and
        configures the engine again when either changed.
    */
    void prepareToPlay (int numChannels, double sampleRate);

    void reset();

    /** With a ratio other than 1 the engine's output goes through `data` (two channels of
        `size / 2` samples each, owned by the caller and kept alive while this stretcher uses
        it) and is resampled linearly, so that `process` writes round(numOutput / ratio)
        samples. A ratio of 1 processes straight into the output. The memory given is taken even
        when the ratio stays, as an owner may have replaced (and freed) its earlier buffer.
    */
    void setResampleRatio (double ratio, float* data, int size);

    double getResampleRatio() const noexcept                        { return resampleRatio.load(); }

    /** Stretches `numInput` input samples to `numOutput` engine output samples for every
        prepared channel, resampled by the resample ratio on the way out.

        Called on the audio thread. When another thread holds the lock, nothing is written.
        Without an engine, without a resample ratio or when the engine output doesn't fit the
        intermediate buffer, the output is silence.
    */
    void process (const float* const* inputs, int numInput, float* const* outputs, int numOutput);

    /** Resets the engine and feeds it its latency at `ratio` from `inputs`, so that the next
        output starts at the first input sample; returns the number of input samples consumed,
        round(latency), which every input channel must hold (0 when the lock is busy, there is no
        engine or the ratio is not positive).

        Called at note start on the audio thread; never waits and never allocates.
    */
    int skipLatency (const float* const* inputs, double ratio);

    /** The engine, or null while stretching is disabled. Its owner may set its transposition and
        read its latency on the audio thread; the engine is replaced only by `setEnabled`, which
        the owner must not run while the audio thread uses the engine that way.
    */
    timestretch_engine_base* getEngine() const noexcept            { return engine.get(); }

private:
    // Lets tests put in an engine of their own.
    friend struct TimeStretcherTestAccess;

    /** Creates an engine for an id, or returns none when it doesn't know the id. */
    using EngineFactory = std::function<std::unique_ptr<timestretch_engine_base> (const juce::Identifier&)>;

    std::unique_ptr<timestretch_engine_base> createEngine (const juce::Identifier& id) const;
    static int getNumResampledSamples (int numOutput, double ratio) noexcept;
    void clearOutput (float* const* outputs, int numSamples) const noexcept;

    std::vector<EngineFactory> engineFactories;
    std::unique_ptr<timestretch_engine_base> engine;

    // Written under the lock; atomic because owners may read it on the audio thread.
    std::atomic<double> resampleRatio { 0.0 };
    juce::AudioBuffer<float> resampleBuffer;

    int numChannels = 0;
    double sampleRate = 0.0;

    // JUCE's critical section is recursive and, on POSIX systems, priority-inheriting.
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE (time_stretcher)
};

} // namespace quor
