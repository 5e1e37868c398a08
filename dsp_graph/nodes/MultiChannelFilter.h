#pragma once

#include "dsp_graph/core/ProcessData.h"
#include "dsp_graph/nodes/FilterSubTypes.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cfloat>
#include <iterator>

namespace quor
{

/** One block for `MultiChannelFilter::process`: the range of a buffer to filter in place and
    the modulation to apply to the filter's values for this block. Built by the caller on the
    audio thread.
*/
struct FilterRenderData
{
    FilterRenderData (juce::AudioBuffer<float>& b, int voice = -1) noexcept
        : buffer (b), voiceIndex (voice), numSamples (b.getNumSamples())
    {}

    juce::AudioBuffer<float>& buffer;
    int voiceIndex = -1;                        // informational; -1 outside a voice
    int startSample = 0;
    int numSamples = 0;
    double frequencyModulation = 1.0;           // factor on the normalised frequency
    double bipolarFrequencyModulation = 0.0;    // offset added to the normalised frequency
    double gainModulation = 1.0;                // factor on the linear gain
    double qModulation = 1.0;                   // factor on Q
};

//==============================================================================
/** The filter engine of the "filters" nodes, the filter effect modules and the sampler: one
    voice's filter of up to 16 channels, with a sub-type from FilterSubTypes.h.

    It smooths frequency, Q and gain with linear ramps that advance once per update (once per
    `process` call, or once every 64 frames), applies the block's modulation, and recomputes the
    sub-type's coefficients only when a resulting value changed.

    Threads: `prepare`, `reset`, `process` and `processFrame` belong to the audio thread (or to
    a thread that prepares while processing is stopped); none of them allocates or waits. The
    setters may be called on any thread: they only publish their clamped targets in atomics
    and mark them pending, and the next update applies them - at once before the first
    processed block after a prepare or reset, as a ramp afterwards. `calculateCoefficients`
    reads the published targets on any thread.
*/
template <class SubType>
class MultiChannelFilter
{
public:
    static constexpr int maxChannels = FilterSubTypeHelpers::maxChannels;
    static constexpr int framesPerUpdate = 64;

    MultiChannelFilter() noexcept
    {
        frequency.setCurrentAndTargetValue (1000.0);
        q.setCurrentAndTargetValue (1.0);
        gain.setCurrentAndTargetValue (1.0);
    }

    static const juce::Identifier& getNodeId()      { return SubType::getNodeId(); }

    //==============================================================================
    void prepare (const bral::Types::ProcessSpecs& specs) noexcept
    {
        numChannels = juce::jlimit (0, maxChannels, specs.numChannels);
        sampleRate.store (specs.sampleRate, std::memory_order_relaxed);

        pending.exchange (0, std::memory_order_acquire);
        applyType();
        setRampLengths();
        jumpToTargets();

        processed = false;
        subType.clear (numChannels);
        dirty = true;
    }

    /** Silences the filter and lets the ramps jump to their targets. */
    void reset() noexcept
    {
        pending.fetch_and (~valueChanges, std::memory_order_acquire);
        jumpToTargets();
        processed = false;
        subType.clear (numChannels);
    }

    //==============================================================================
    /** 20 .. 20000 Hz. */
    void setFrequency (double hz) noexcept
    {
        publish (targetFrequency, juce::jlimit (20.0, 20000.0, sanitise (hz)), frequencyChange);
    }

    /** 0.3 .. 9.999. */
    void setQ (double newQ) noexcept
    {
        publish (targetQ, juce::jlimit (0.3, 9.999, sanitise (newQ)), qChange);
    }

    /** In decibels; -100 dB and below mute. Only factors above 18 are limited. */
    void setGain (double decibels) noexcept
    {
        decibels = sanitise (decibels);
        const auto factor = decibels > -100.0 ? std::pow (10.0, 0.05 * decibels) : 0.0;
        publish (targetGain, juce::jmin (18.0, factor), gainChange);
    }

    /** The ramp time in seconds. Once applied, the ramps jump to their targets and the state is
        cleared; without a sample rate the time is only kept for the next prepare.
    */
    void setSmoothing (double seconds) noexcept
    {
        publish (smoothingTime, sanitise (seconds), smoothingChange);
    }

    /** The Mode value, truncated towards zero. */
    void setType (double modeValue) noexcept
    {
        const auto t = (int) juce::jlimit (-1.0e9, 1.0e9, sanitise (modeValue));

        if (t != type.load (std::memory_order_relaxed))
            publish (type, t, typeChange);
    }

    //==============================================================================
    /** Filters the render range of the first 16 channels in place. Without a sample rate the
        block passes unchanged.
    */
    void process (FilterRenderData& r) noexcept
    {
        const auto sr = sampleRate.load (std::memory_order_relaxed);

        if (sr <= 0.0)
            return;

        applyPendingChanges();

        const auto f = frequency.getNextValue();
        const auto g = gain.getNextValue();
        const auto qv = q.getNextValue();

        const auto fm = juce::jlimit (20.0, 20000.0, ((f - 20.0) * 0.00005005005005005005 + r.bipolarFrequencyModulation)
                                                        * r.frequencyModulation * 19980.0 + 20.0);
        updateCoefficientsIfChanged (sr, fm, r.gainModulation * g, juce::jlimit (0.3, 9.999, qv * r.qModulation));

        const auto numBufferChannels = r.buffer.getNumChannels();

        // A buffer of more than 16 channels is compared by what the state can hold, or it
        // would clear the state at every block.
        if (const auto usable = juce::jlimit (0, maxChannels, numBufferChannels); usable != numChannels)
        {
            numChannels = usable;
            jumpToTargets();
            subType.clear (numChannels);
            dirty = true;
        }

        processed = true;

        jassert (r.startSample >= 0 && r.startSample + r.numSamples <= r.buffer.getNumSamples());
        subType.processBlock (r.buffer.getArrayOfWritePointers(), numChannels, numBufferChannels,
                              r.startSample, r.numSamples);

        // One NaN or infinite input would otherwise poison the recursion for good.
        subType.clearNonFiniteState (numChannels);
    }

    /** Filters one sample of each channel of a frame; updates every 64 frames, unmodulated. */
    void processFrame (float* frame, int numFrameChannels) noexcept
    {
        const auto sr = sampleRate.load (std::memory_order_relaxed);

        if (sr <= 0.0)
            return;

        numFrameChannels = juce::jlimit (0, maxChannels, numFrameChannels);

        if (frameCountdown-- <= 1)
        {
            frameCountdown = framesPerUpdate;
            applyPendingChanges();

            const auto f = juce::jlimit (20.0, 20000.0, frequency.getNextValue());
            const auto g = gain.getNextValue();
            const auto qv = juce::jlimit (0.3, 9.999, q.getNextValue());
            updateCoefficientsIfChanged (sr, f, g, qv);

            subType.clearNonFiniteState (maxChannels);
        }

        processed = true;
        subType.processFrame (frame, numFrameChannels);
    }

    //==============================================================================
    /** The response for the display: the formula of the current Mode at the published
        targets, unmodulated and unsmoothed. Any thread.
    */
    FilterDataObject::CoefficientData calculateCoefficients() const noexcept
    {
        const auto t = type.load (std::memory_order_relaxed);
        const auto formula = juce::isPositiveAndBelow (t, (int) std::size (SubType::displayFormulas))
                                 ? SubType::displayFormulas[t]
                                 : (int) FilterCoefficientFormulas::LowPass;

        return FilterCoefficientFormulas::make (formula, sampleRate.load (std::memory_order_relaxed),
                                                targetFrequency.load (std::memory_order_relaxed),
                                                targetQ.load (std::memory_order_relaxed),
                                                targetGain.load (std::memory_order_relaxed));
    }

    //==============================================================================
    /** The published targets: Hz, Q, linear gain, the Mode value (-1 until one is set). Any thread. */
    double getTargetFrequency() const noexcept      { return targetFrequency.load (std::memory_order_relaxed); }
    double getTargetQ() const noexcept              { return targetQ.load (std::memory_order_relaxed); }
    double getTargetGain() const noexcept           { return targetGain.load (std::memory_order_relaxed); }
    int getType() const noexcept                    { return type.load (std::memory_order_relaxed); }
    double getSampleRate() const noexcept           { return sampleRate.load (std::memory_order_relaxed); }

    /** The modulated values of the current coefficients and the channels in use. Audio thread. */
    double getLastFrequency() const noexcept        { return lastFrequency; }
    double getLastGain() const noexcept             { return lastGain; }
    double getLastQ() const noexcept                { return lastQ; }
    int getNumChannels() const noexcept             { return numChannels; }

private:
    enum Change : unsigned
    {
        frequencyChange = 1,
        qChange = 2,
        gainChange = 4,
        typeChange = 8,
        smoothingChange = 16,
        valueChanges = frequencyChange | qChange | gainChange
    };

    using Ramp = juce::SmoothedValue<double, juce::ValueSmoothingTypes::Linear>;

    /** Zero, denormal, infinite and NaN values count as 0. */
    static double sanitise (double v) noexcept
    {
        return std::isfinite (v) && std::abs (v) >= (double) FLT_MIN ? v : 0.0;
    }

    template <class T>
    void publish (std::atomic<T>& target, T value, Change change) noexcept
    {
        target.store (value, std::memory_order_relaxed);
        pending.fetch_or (change, std::memory_order_release);
    }

    void applyPendingChanges() noexcept
    {
        const auto changes = pending.exchange (0, std::memory_order_acquire);

        if (changes == 0)
            return;

        if ((changes & typeChange) != 0)
            applyType();

        if ((changes & smoothingChange) != 0)
        {
            setRampLengths();
            jumpToTargets();
            processed = false;
            subType.clear (numChannels);
            dirty = true;
        }

        if ((changes & valueChanges) != 0)
        {
            setRamp (frequency, targetFrequency);
            setRamp (q, targetQ);
            setRamp (gain, targetGain);
        }
    }

    void applyType() noexcept
    {
        const auto t = type.load (std::memory_order_relaxed);

        if (t != appliedType)
        {
            appliedType = t;
            subType.setType (t);
            dirty = true;
        }
    }

    void setRamp (Ramp& ramp, const std::atomic<double>& target) noexcept
    {
        const auto value = target.load (std::memory_order_relaxed);

        if (processed)
            ramp.setTargetValue (value);
        else
            ramp.setCurrentAndTargetValue (value);
    }

    void setRampLengths() noexcept
    {
        const auto steps = (int) std::floor (sampleRate.load (std::memory_order_relaxed) / 64.0
                                             * smoothingTime.load (std::memory_order_relaxed));

        for (auto* r : { &frequency, &q, &gain })
            r->reset (steps);
    }

    void jumpToTargets() noexcept
    {
        frequency.setCurrentAndTargetValue (targetFrequency.load (std::memory_order_relaxed));
        q.setCurrentAndTargetValue (targetQ.load (std::memory_order_relaxed));
        gain.setCurrentAndTargetValue (targetGain.load (std::memory_order_relaxed));
    }

    void updateCoefficientsIfChanged (double sr, double f, double g, double qv) noexcept
    {
        const auto changed = dirty || f != lastFrequency || g != lastGain || qv != lastQ;

        lastFrequency = f;
        lastGain = g;
        lastQ = qv;

        if (changed)
        {
            subType.updateCoefficients (sr, FilterCoefficientFormulas::limitToNyquist (f, sr), qv, g);
            dirty = false;
        }
    }

    SubType subType;

    // audio thread
    bool dirty = false;
    bool processed = false;
    Ramp frequency, q, gain;
    double lastFrequency = 1000.0, lastGain = 1.0, lastQ = 1.0;
    int frameCountdown = 0;
    int appliedType = -1;
    int numChannels = 2;

    // published by the setters and prepare
    std::atomic<double> smoothingTime { 0.03 };
    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<double> targetFrequency { 1000.0 }, targetQ { 1.0 }, targetGain { 1.0 };
    std::atomic<int> type { -1 };
    std::atomic<unsigned> pending { 0 };
};

} // namespace quor
