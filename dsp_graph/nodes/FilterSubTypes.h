#pragma once

#include "dsp_graph/nodes/FilterCoefficientFormulas.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace quor
{

/** The nine sub-types that `MultiChannelFilter` runs: each brings its node id, its Mode names,
    the display formula per Mode, its coefficients, its per-channel state and its recursion.

    A sub-type lives inside its `MultiChannelFilter` and is only touched by it: coefficients,
    clearing and processing on the audio thread (or while processing is stopped), `getNodeId`
    and `getModes` anywhere. Processing never allocates or waits.

    Common interface:
    - `setType (int)`: the Mode value, for the sub-types that keep a type;
    - `updateCoefficients (sampleRate, frequency, q, gain)`: gain as a linear factor;
    - `clear (numChannels)`: resets the state of the channels in use;
    - `processBlock (channels, numChannels, numBufferChannels, start, numSamples)`;
    - `processFrame (frame, numChannels)`;
    - `clearNonFiniteState (numChannels)`: zeroes a channel whose state a NaN or infinite
      input sample has poisoned, which would otherwise never decay.

    FilterSubTypeHelpers holds what they share: the channel limit, the finiteness checks and the
    per-channel sample loop.
*/
namespace FilterSubTypeHelpers
{
    constexpr int maxChannels = 16;

    template <class T, size_t N>
    bool allFinite (const T (&values)[N]) noexcept
    {
        for (auto v : values)
            if (! std::isfinite (v))
                return false;

        return true;
    }

    template <class T, size_t N>
    void clearIfNotFinite (T (&values)[N]) noexcept
    {
        if (! allFinite (values))
            std::fill (std::begin (values), std::end (values), T());
    }

    /** Runs a per-sample recursion `process (channelState, sample)` over the channels of a block. */
    template <class Channel, class Process>
    void processChannels (Channel* state, float* const* channels, int numChannels, int start, int numSamples,
                          Process&& process) noexcept
    {
        for (int c = 0; c < numChannels; ++c)
        {
            auto* d = channels[c] + start;

            for (int i = 0; i < numSamples; ++i)
                d[i] = process (state[c], d[i]);
        }
    }

    /** Runs the recursion over one frame of interleaved channels. */
    template <class Channel, class Process>
    void processChannels (Channel* state, float* frame, int numChannels, Process&& process) noexcept
    {
        for (int c = 0; c < numChannels; ++c)
            frame[c] = process (state[c], frame[c]);
    }
}

//==============================================================================
/** One-pole low and high pass ("one_pole"). Gain and Q are not used. */
class SimpleOnePoleSubType
{
public:
    static const juce::Identifier& getNodeId();
    static juce::StringArray getModes()                             { return { "LP", "HP" }; }
    static constexpr int displayFormulas[] = { FilterCoefficientFormulas::LowPass, FilterCoefficientFormulas::HighPassWithQ };

    void setType (int newType) noexcept                             { type = newType; }
    void updateCoefficients (double sampleRate, double frequency, double q, double gain) noexcept;
    void clear (int numChannels) noexcept;
    void clearNonFiniteState (int numChannels) noexcept;

    void processBlock (float* const* channels, int numChannels, int, int start, int numSamples) noexcept
    {
        if (type != 0 && type != 1)
            return;

        for (int c = 0; c < numChannels; ++c)
        {
            auto* d = channels[c] + start;
            auto l = last[c];

            for (int i = 0; i < numSamples; ++i)
            {
                const auto x = d[i];
                l = a0 * x - b1 * l;
                d[i] = type == 0 ? l : x - l;
            }

            last[c] = l;
        }
    }

    void processFrame (float* frame, int numChannels) noexcept
    {
        if (type != 0 && type != 1)
            return;

        for (int c = 0; c < numChannels; ++c)
        {
            const auto x = frame[c];
            last[c] = a0 * x - b1 * last[c];
            frame[c] = type == 0 ? last[c] : x - last[c];
        }
    }

private:
    int type = 0;
    float a0 = 0.0f, b1 = 0.0f;
    float last[FilterSubTypeHelpers::maxChannels] {};
};

//==============================================================================
/** Ring modulator ("ring_mod"): the frequency sets the carrier, Q the mix. Keeps one phase for
    all channels and modulates every channel of the buffer. The phase is not wrapped.
*/
class RingmodFilterSubType
{
public:
    static const juce::Identifier& getNodeId();
    static juce::StringArray getModes()                             { return { "RingMod" }; }
    static constexpr int displayFormulas[] = { FilterCoefficientFormulas::AllPass };

    void setType (int) noexcept                                     {}
    void updateCoefficients (double sampleRate, double frequency, double q, double gain) noexcept;
    void clear (int numChannels) noexcept;
    void clearNonFiniteState (int numChannels) noexcept;

    void processBlock (float* const* channels, int, int numBufferChannels, int start, int numSamples) noexcept
    {
        const auto dry = 1.0f - mix;

        for (int i = start; i < start + numSamples; ++i)
        {
            const auto s = (float) std::sin (phase) * mix;

            for (int c = 0; c < numBufferChannels; ++c)
            {
                const auto x = channels[c][i];
                channels[c][i] = x * dry + s * x;
            }

            phase += phaseIncrement;
        }
    }

    void processFrame (float* frame, int numChannels) noexcept
    {
        const auto s = (float) std::sin (phase) * mix;

        for (int c = 0; c < numChannels; ++c)
            frame[c] = frame[c] * (1.0f - mix) + s * frame[c];

        phase += phaseIncrement;
    }

private:
    double phaseIncrement = 0.0;
    float mix = 0.0f;
    double phase = 0.0;
};

//==============================================================================
/** Biquad sections in transposed direct form II ("biquad"), one per channel, with the
    formulas of `FilterCoefficientFormulas`. A channel whose section never got coefficients
    is left unchanged.
*/
class StaticBiquadSubType
{
public:
    static const juce::Identifier& getNodeId();
    static juce::StringArray getModes()         { return { "LowPass", "High Pass", "Low Shelf", "High Shelf", "Peak", "Reso Low" }; }
    static constexpr int displayFormulas[] = { FilterCoefficientFormulas::LowPass, FilterCoefficientFormulas::HighPassWithQ,
                                               FilterCoefficientFormulas::LowShelf, FilterCoefficientFormulas::HighShelf,
                                               FilterCoefficientFormulas::Peak, FilterCoefficientFormulas::LowPassWithQ };

    /** Also silences the sections in use, whose state belongs to the old response. */
    void setType (int newType) noexcept;
    void updateCoefficients (double sampleRate, double frequency, double q, double gain) noexcept;
    void clear (int numChannels) noexcept;
    void clearNonFiniteState (int numChannels) noexcept;

    void processBlock (float* const* channels, int numChannels, int, int start, int numSamples) noexcept
    {
        for (int c = 0; c < numChannels; ++c)
        {
            auto& s = sections[c];

            if (! s.active)
                continue;

            auto* d = channels[c] + start;
            auto z1 = s.z1, z2 = s.z2;

            for (int i = 0; i < numSamples; ++i)
            {
                const auto x = d[i];
                const auto y = s.b0 * x + z1;
                z1 = s.b1 * x - s.a1 * y + z2;
                z2 = s.b2 * x - s.a2 * y;
                d[i] = y;
            }

            s.z1 = std::abs (z1) < 1e-8f ? 0.0f : z1;
            s.z2 = std::abs (z2) < 1e-8f ? 0.0f : z2;
        }
    }

    void processFrame (float* frame, int numChannels) noexcept
    {
        for (int c = 0; c < numChannels; ++c)
        {
            auto& s = sections[c];
            const auto x = frame[c];
            auto y = s.b0 * x + s.z1;

            if (std::abs (y) < 1e-8f)
                y = 0.0f;

            s.z1 = s.b1 * x - s.a1 * y + s.z2;
            s.z2 = s.b2 * x - s.a2 * y;
            frame[c] = y;
        }
    }

private:
    struct Section
    {
        float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
        float z1 = 0.0f, z2 = 0.0f;
        bool active = false;
    };

    int type = 0;
    int numSectionsInUse = FilterSubTypeHelpers::maxChannels;
    Section sections[FilterSubTypeHelpers::maxChannels];
};

//==============================================================================
/** Six first-order all-pass stages with feedback ("allpass"), added to the dry signal: a
    phaser. The frequency sets the stages' coefficient, Q the feedback. Its clearing keeps the
    stage memories.
*/
class PhaseAllpassSubType
{
public:
    static const juce::Identifier& getNodeId();
    static juce::StringArray getModes()                             { return { "All Pass" }; }
    static constexpr int displayFormulas[] = { FilterCoefficientFormulas::AllPass };

    void setType (int) noexcept                                     {}
    void updateCoefficients (double sampleRate, double frequency, double q, double gain) noexcept;
    void clear (int numChannels) noexcept;
    void clearNonFiniteState (int numChannels) noexcept;

    void processBlock (float* const* channels, int numChannels, int, int start, int numSamples) noexcept
    {
        FilterSubTypeHelpers::processChannels (state, channels, numChannels, start, numSamples,
                                               [this] (Channel& s, float x) { return processSample (s, x); });
    }

    void processFrame (float* frame, int numChannels) noexcept
    {
        FilterSubTypeHelpers::processChannels (state, frame, numChannels,
                                               [this] (Channel& s, float x) { return processSample (s, x); });
    }

private:
    static constexpr int numStages = 6;

    struct Channel
    {
        float delay = 0.0f, feedback = 0.0f, frequency = 0.0f;

        // (1 - delay) / (1 + delay), the same for all stages; 1 while the delay is 0
        float stageCoefficient = 1.0f;
        float memory[numStages] {};
        float lastOutput = 0.0f;
    };

    static float processSample (Channel& ch, float x) noexcept
    {
        const auto a = ch.stageCoefficient;
        auto u = x + ch.feedback * ch.lastOutput;

        for (auto& m : ch.memory)
        {
            const auto y = m - a * u;
            m = u + a * y;
            u = y;
        }

        ch.lastOutput = u;
        return u + x;
    }

    int numChannelsInUse = 0;
    Channel state[FilterSubTypeHelpers::maxChannels];
};

//==============================================================================
/** Four one-pole stages with resonance feedback ("ladder"), a 24 dB low pass. Gain is not
    used.
*/
class LadderSubType
{
public:
    static const juce::Identifier& getNodeId();
    static juce::StringArray getModes()                             { return { "LP24" }; }
    static constexpr int displayFormulas[] = { FilterCoefficientFormulas::TwoLowPassesWithQ };

    void setType (int) noexcept                                     {}
    void updateCoefficients (double sampleRate, double frequency, double q, double gain) noexcept;
    void clear (int numChannels) noexcept;
    void clearNonFiniteState (int numChannels) noexcept;

    void processBlock (float* const* channels, int numChannels, int, int start, int numSamples) noexcept
    {
        for (int c = 0; c < numChannels; ++c)
        {
            auto* d = channels[c] + start;

            for (int i = 0; i < numSamples; ++i)
                d[i] = processSample (stages[c], d[i]);
        }
    }

    void processFrame (float* frame, int numChannels) noexcept
    {
        for (int c = 0; c < numChannels; ++c)
            frame[c] = processSample (stages[c], frame[c]);
    }

private:
    float processSample (float (&s)[4], float x) const noexcept
    {
        s[0] += cutoff * (x - resonance * s[3] - s[0]);
        s[1] += cutoff * (s[0] - s[1]);
        s[2] += cutoff * (s[1] - s[2]);
        s[3] += cutoff * (s[2] - s[3]);
        return 2.0f * s[3];
    }

    float cutoff = 0.0f, resonance = 0.0f;
    float stages[FilterSubTypeHelpers::maxChannels][4] {};
};

//==============================================================================
/** A four-pole Moog-style low pass ("moog") in double precision. Every Mode runs all four
    poles; the Mode only chooses the displayed curve. Gain is not used.
*/
class MoogFilterSubType
{
public:
    static const juce::Identifier& getNodeId();
    static juce::StringArray getModes()                             { return { "One Pole", "Two Poles", "Four Poles" }; }
    static constexpr int displayFormulas[] = { FilterCoefficientFormulas::LowPass, FilterCoefficientFormulas::LowPassWithQ,
                                               FilterCoefficientFormulas::TwoLowPassesWithQ };

    void setType (int) noexcept                                     {}
    void updateCoefficients (double sampleRate, double frequency, double q, double gain) noexcept;
    void clear (int numChannels) noexcept;
    void clearNonFiniteState (int numChannels) noexcept;

    void processBlock (float* const* channels, int numChannels, int, int start, int numSamples) noexcept
    {
        FilterSubTypeHelpers::processChannels (state, channels, numChannels, start, numSamples,
                                               [this] (Channel& s, float x) { return processSample (s, x); });
    }

    void processFrame (float* frame, int numChannels) noexcept
    {
        FilterSubTypeHelpers::processChannels (state, frame, numChannels,
                                               [this] (Channel& s, float x) { return processSample (s, x); });
    }

private:
    struct Channel
    {
        double in[4] {}, out[4] {};
    };

    float processSample (Channel& s, float x) const noexcept
    {
        const auto input = ((double) x - s.out[3] * feedback) * 0.35013 * f1Pow4;
        auto stageInput = input;

        for (int i = 0; i < 4; ++i)
        {
            s.out[i] = oneMinusF1 * s.out[i] + 0.3 * s.in[i] + stageInput;
            s.in[i] = stageInput;
            stageInput = s.out[i];
        }

        return (float) (2.0 * s.out[3]);
    }

    double cutoff = 0.0, resonance = 0.0, f1 = 0.0, f1Pow4 = 0.0, oneMinusF1 = 0.0, feedback = 0.0;
    Channel state[FilterSubTypeHelpers::maxChannels];
};

//==============================================================================
/** State-variable filter ("svf"): low, high, band pass and notch from one recursion, and a
    separate all pass. Gain is not used; an unknown type leaves the signal unchanged.
*/
class StateVariableFilterSubType
{
public:
    static const juce::Identifier& getNodeId();
    static juce::StringArray getModes()                             { return { "LP", "HP", "BP", "Notch", "Allpass" }; }
    static constexpr int displayFormulas[] = { FilterCoefficientFormulas::LowPassWithQ, FilterCoefficientFormulas::HighPassWithQ,
                                               FilterCoefficientFormulas::BandPass, FilterCoefficientFormulas::BandPass,
                                               FilterCoefficientFormulas::AllPass };

    void setType (int newType) noexcept                             { type = newType; }
    void updateCoefficients (double sampleRate, double frequency, double q, double gain) noexcept;
    void clear (int numChannels) noexcept;
    void clearNonFiniteState (int numChannels) noexcept;

    void processBlock (float* const* channels, int numChannels, int, int start, int numSamples) noexcept
    {
        if (juce::isPositiveAndBelow (type, 5))
            FilterSubTypeHelpers::processChannels (state, channels, numChannels, start, numSamples,
                                                   [this] (Channel& s, float x) { return processSample (s, x); });
    }

    void processFrame (float* frame, int numChannels) noexcept
    {
        if (juce::isPositiveAndBelow (type, 5))
            FilterSubTypeHelpers::processChannels (state, frame, numChannels,
                                                   [this] (Channel& s, float x) { return processSample (s, x); });
    }

private:
    struct Channel
    {
        float previousInput = 0.0f, s1 = 0.0f, s2 = 0.0f;
    };

    float processSample (Channel& ch, float x) const noexcept
    {
        if (type == 4)
        {
            const auto hp = (x - q1 * ch.s1 - ch.s2) * h;
            const auto w = g * hp;
            const auto bp = ch.s1 + w;
            ch.s1 = bp + w;
            ch.s2 = ch.s2 + 2.0f * g * bp;
            return x - 4.0f * R * bp;
        }

        const auto v = ch.previousInput + x - 2.0f * ch.s2;
        const auto s1 = ch.s1 + g1 * v - d1 * ch.s1;
        const auto s2 = ch.s2 + d2 * v + d3 * ch.s1;
        ch.s1 = s1;
        ch.s2 = s2;
        ch.previousInput = x;

        switch (type)
        {
            case 0:  return s2;
            case 1:  return x - k * s1 - s2;
            case 2:  return s1;
            default: return x - k * s1;
        }
    }

    int type = 0;
    float k = 0.0f, g1 = 0.0f, d1 = 0.0f, d2 = 0.0f, d3 = 0.0f;
    float q1 = 0.0f, h = 0.0f, g = 0.0f, R = 0.0f;
    Channel state[FilterSubTypeHelpers::maxChannels];
};

//==============================================================================
/** Fourth-order Linkwitz-Riley crossover ("linkwitzriley") in direct form I and double
    precision: low pass, high pass or their sum, an all pass. Both branches always run; an
    unknown type outputs silence. Gain and Q are not used.
*/
class LinkwitzRiley
{
public:
    static const juce::Identifier& getNodeId();
    static juce::StringArray getModes()                             { return { "LP", "HP", "AP" }; }
    static constexpr int displayFormulas[] = { FilterCoefficientFormulas::LowPass, FilterCoefficientFormulas::HighPassWithQ,
                                               FilterCoefficientFormulas::AllPass };

    void setType (int newType) noexcept                             { type = newType; }
    void updateCoefficients (double sampleRate, double frequency, double q, double gain) noexcept;
    void clear (int numChannels) noexcept;
    void clearNonFiniteState (int numChannels) noexcept;

    void processBlock (float* const* channels, int numChannels, int, int start, int numSamples) noexcept
    {
        FilterSubTypeHelpers::processChannels (state, channels, numChannels, start, numSamples,
                                               [this] (Channel& s, float x) { return processSample (s, x); });
    }

    void processFrame (float* frame, int numChannels) noexcept
    {
        FilterSubTypeHelpers::processChannels (state, frame, numChannels,
                                               [this] (Channel& s, float x) { return processSample (s, x); });
    }

private:
    struct Branch
    {
        double x[4] {}, y[4] {};
    };

    struct Channel
    {
        Branch lowPass, highPass;
    };

    double processBranch (Branch& s, const double (&a)[5], double x) const noexcept
    {
        const auto y = a[0] * x + a[1] * s.x[0] + a[2] * s.x[1] + a[3] * s.x[2] + a[4] * s.x[3]
                     - b[0] * s.y[0] - b[1] * s.y[1] - b[2] * s.y[2] - b[3] * s.y[3];

        s.x[3] = s.x[2]; s.x[2] = s.x[1]; s.x[1] = s.x[0]; s.x[0] = x;
        s.y[3] = s.y[2]; s.y[2] = s.y[1]; s.y[1] = s.y[0]; s.y[0] = y;
        return y;
    }

    float processSample (Channel& ch, float input) const noexcept
    {
        const auto lp = processBranch (ch.lowPass, lowPassA, (double) input);
        const auto hp = processBranch (ch.highPass, highPassA, (double) input);

        switch (type)
        {
            case 0:  return (float) lp;
            case 1:  return (float) hp;
            case 2:  return (float) (lp + hp);
            default: return 0.0f;
        }
    }

    int type = 0;
    double b[4] {}, lowPassA[5] {}, highPassA[5] {};
    Channel state[FilterSubTypeHelpers::maxChannels];
};

//==============================================================================
/** The state-variable equaliser band ("svf_eq") in double precision: low and high pass,
    shelves and peak. Its six coefficients glide towards their targets by 1 % per sample; they
    start at 0 when the filter is created and are never reset, so a new band fades in.
*/
class StateVariableEqSubType
{
public:
    static const juce::Identifier& getNodeId();
    static juce::StringArray getModes()         { return { "LowPass", "HighPass", "LowShelf", "HighShelf", "Peak" }; }
    static constexpr int displayFormulas[] = { FilterCoefficientFormulas::LowPassWithQ, FilterCoefficientFormulas::HighPassWithQ,
                                               FilterCoefficientFormulas::LowShelf, FilterCoefficientFormulas::HighShelf,
                                               FilterCoefficientFormulas::Peak };

    void setType (int newType) noexcept                             { type = newType; }
    void updateCoefficients (double sampleRate, double frequency, double q, double gain) noexcept;
    void clear (int numChannels) noexcept;
    void clearNonFiniteState (int numChannels) noexcept;

    void processBlock (float* const* channels, int numChannels, int, int start, int numSamples) noexcept
    {
        for (int i = start; i < start + numSamples; ++i)
        {
            smoothCoefficients();

            for (int c = 0; c < numChannels; ++c)
                channels[c][i] = processSample (state[c], channels[c][i]);
        }
    }

    void processFrame (float* frame, int numChannels) noexcept
    {
        smoothCoefficients();

        for (int c = 0; c < numChannels; ++c)
            frame[c] = processSample (state[c], frame[c]);
    }

private:
    enum CoefficientIndex { m0, m1, m2, a1, a2, a3, numCoefficients };

    struct Channel
    {
        double ic1 = 0.0, ic2 = 0.0;
    };

    void smoothCoefficients() noexcept
    {
        for (int i = 0; i < numCoefficients; ++i)
            smoothed[i] = 0.99 * smoothed[i] + 0.010000000000000009 * target[i];
    }

    float processSample (Channel& ch, float input) const noexcept
    {
        const auto x = (double) input;
        const auto u3 = x - ch.ic2;
        const auto u1 = smoothed[a1] * ch.ic1 + smoothed[a2] * u3;
        const auto u2 = ch.ic2 + smoothed[a2] * ch.ic1 + smoothed[a3] * u3;
        ch.ic1 = 2.0 * u1 - ch.ic1;
        ch.ic2 = 2.0 * u2 - ch.ic2;
        return (float) (smoothed[m0] * x + smoothed[m1] * u1 + smoothed[m2] * u2);
    }

    int type = 0;
    double A = 1.0, sqrtA = 1.0;
    double target[numCoefficients] {};
    double smoothed[numCoefficients] {};
    Channel state[FilterSubTypeHelpers::maxChannels];
};

} // namespace quor
