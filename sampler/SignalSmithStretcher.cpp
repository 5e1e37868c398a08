#include "sampler/SignalSmithStretcher.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quor
{

const juce::Identifier signal_smith_stretcher::engineId ("signalsmith");

namespace
{
    constexpr double minTransposeFactor = 1.0 / 16.0;
    constexpr double maxTransposeFactor = 16.0;

    // The search looks at every eighth candidate on sums of eight samples first, then at every
    // second one around the best on sums of two, then at its neighbours.
    constexpr int coarseStep = 8;

    // A candidate must beat the previous grain's plain continuation by this much to replace it,
    // so that an unstretched signal passes through unchanged instead of hopping between
    // equally good periods.
    constexpr float tolerance = 1.0e-4f;

    // Of equally similar candidates the one nearest to the nominal position wins, so that the
    // delay stays close to the stated latency instead of wandering through the search range.
    constexpr float nominalBias = 0.02f;

    constexpr float outputGain = 0.5f;

    // Eight partial sums, so that the compiler can overlap (and vectorise) the additions.
    float dotProduct (const float* a, const float* b, int n) noexcept
    {
        float sums[8] = {};
        int i = 0;

        for (; i + 8 <= n; i += 8)
            for (int k = 0; k < 8; ++k)
                sums[k] += a[i + k] * b[i + k];

        for (; i < n; ++i)
            sums[0] += a[i] * b[i];

        return ((sums[0] + sums[1]) + (sums[2] + sums[3])) + ((sums[4] + sums[5]) + (sums[6] + sums[7]));
    }

    /** Sums of `step` consecutive samples: a cheap low-passed, decimated copy to compare on. */
    void gatherSums (const float* source, int step, int count, float* destination) noexcept
    {
        for (int i = 0; i < count; ++i)
        {
            float sum = 0.0f;

            for (int k = 0; k < step; ++k)
                sum += source[step * i + k];

            destination[i] = sum;
        }
    }
}

signal_smith_stretcher::signal_smith_stretcher() = default;
signal_smith_stretcher::~signal_smith_stretcher() = default;

void signal_smith_stretcher::configure (int newNumChannels, double)
{
    numChannels = std::max (0, newNumChannels);

    inputRing.assign ((size_t) numChannels, std::vector<float> (2 * ringSize, 0.0f));
    monoRing.assign (2 * ringSize, 0.0f);
    outputRing.assign ((size_t) numChannels, std::vector<float> (outputRingSize, 0.0f));

    referenceSums.resize (hop);
    candidateSums.resize (2 * searchRange + hop);

    // A periodic Hann window: copies of it spaced by half its length add up to exactly 1.
    window.resize (windowLength);

    for (int i = 0; i < windowLength; ++i)
        window[(size_t) i] = (float) (0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / windowLength));

    reset();
}

void signal_smith_stretcher::reset()
{
    for (auto& channel : inputRing)
        std::fill (channel.begin(), channel.end(), 0.0f);

    for (auto& channel : outputRing)
        std::fill (channel.begin(), channel.end(), 0.0f);

    std::fill (monoRing.begin(), monoRing.end(), 0.0f);

    numWritten = 0;
    numGrains = 0;
    lastGrainStart = 0;
    readPosition = 0.0;
    outputWanted = true;
}

void signal_smith_stretcher::setTransposeSemitones (double semitones, double tonality)
{
    setTransposeFactor (std::pow (2.0, semitones / 12.0), tonality);
}

void signal_smith_stretcher::setTransposeFactor (double factor, double)
{
    if (! std::isfinite (factor) || factor <= 0.0)
        factor = 1.0;

    transposeFactor.store (juce::jlimit (minTransposeFactor, maxTransposeFactor, factor),
                           std::memory_order_relaxed);
}

double signal_smith_stretcher::getLatency (double ratio) const
{
    return ratio * (blockLength / 2) + (blockLength - blockLength / 2);
}

void signal_smith_stretcher::process (const float* const* inputs, int numInput,
                                      float* const* outputs, int numOutput)
{
    if (numChannels == 0)
        return;

    numInput = std::max (0, numInput);
    numOutput = std::max (0, numOutput);

    const auto factor = transposeFactor.load (std::memory_order_relaxed);
    int numFed = 0;

    for (int j = 0; j < numOutput;)
    {
        // Interpolation needs the stretched signal finished up to the sample after the read
        // point; a grain is taken with as much input as belongs to the output so far.
        while ((std::int64_t) std::floor (readPosition) + outputDelay + 1 >= numGrains * hop)
        {
            const auto target = (int) (((std::int64_t) (j + 1) * numInput) / numOutput);

            if (target > numFed)
            {
                feedInput (inputs, numFed, target);
                numFed = target;
            }

            addNextGrain();
        }

        // The samples that can be read before the next grain is due.
        const auto limit = (double) (numGrains * hop - outputDelay - 1);
        const auto run = juce::jlimit (1, numOutput - j, (int) std::ceil ((limit - readPosition) / factor));

        if (outputWanted && factor == 1.0 && readPosition == std::floor (readPosition))
        {
            // Untransposed: the stretched signal is the output, copied in at most two runs.
            const auto base = (int) ((std::int64_t) readPosition & outputRingMask);
            const auto firstPart = std::min (run, outputRingSize - base);

            for (int c = 0; c < numChannels; ++c)
            {
                const auto* ring = outputRing[(size_t) c].data();
                juce::FloatVectorOperations::copyWithMultiply (outputs[c] + j, ring + base, outputGain, firstPart);
                juce::FloatVectorOperations::copyWithMultiply (outputs[c] + j + firstPart, ring, outputGain, run - firstPart);
            }
        }
        else if (outputWanted)
        {
            for (int c = 0; c < numChannels; ++c)
            {
                const auto* ring = outputRing[(size_t) c].data();
                auto* out = outputs[c] + j;

                for (int m = 0; m < run; ++m)
                {
                    const auto position = readPosition + m * factor;
                    const auto base = (std::int64_t) position;
                    const auto frac = (float) (position - (double) base);
                    const auto a = ring[base & outputRingMask];
                    const auto b = ring[(base + 1) & outputRingMask];
                    out[m] = outputGain * (a + frac * (b - a));
                }
            }
        }

        readPosition += run * factor;
        j += run;
    }

    if (numFed < numInput)
        feedInput (inputs, numFed, numInput);
}

void signal_smith_stretcher::feedInput (const float* const* inputs, int from, int to)
{
    using FVO = juce::FloatVectorOperations;

    // Only the newest ringSize samples can be kept anyway.
    if (to - from > ringSize)
    {
        numWritten += (to - from) - ringSize;
        from = to - ringSize;
    }

    while (from < to)
    {
        const auto w = (int) (numWritten & ringMask);
        const auto n = std::min (to - from, ringSize - w);
        auto* mono = monoRing.data();

        for (int c = 0; c < numChannels; ++c)
        {
            auto* ring = inputRing[(size_t) c].data();
            FVO::copy (ring + w, inputs[c] + from, n);
            FVO::copy (ring + w + ringSize, inputs[c] + from, n);

            if (c == 0)
                FVO::copy (mono + w, inputs[c] + from, n);
            else
                FVO::add (mono + w, inputs[c] + from, n);
        }

        FVO::copy (mono + w + ringSize, mono + w, n);
        from += n;
        numWritten += n;
    }
}

void signal_smith_stretcher::addNextGrain()
{
    using FVO = juce::FloatVectorOperations;

    const auto nominal = numWritten - analysisLag;
    const auto start = numGrains == 0 ? nominal : findBestGrainStart (nominal);
    const auto outputStart = numGrains * hop;

    // Grains start at multiples of the hop, which divides the ring size, so neither half of a
    // grain is split by the ring's end.
    static_assert (outputRingSize % hop == 0 && windowLength == 2 * hop, "grain halves must not wrap");
    const auto firstHalf = (int) (outputStart & outputRingMask);
    const auto secondHalf = (int) ((outputStart + hop) & outputRingMask);

    for (int c = 0; c < numChannels; ++c)
    {
        auto* ring = outputRing[(size_t) c].data();
        const auto* source = inputAt (c, start);

        FVO::addWithMultiply (ring + firstHalf, window.data(), source, hop);

        // The second half lands where no earlier grain reaches.
        FVO::multiply (ring + secondHalf, window.data() + hop, source + hop, hop);
    }

    lastGrainStart = start;
    ++numGrains;
}

std::int64_t signal_smith_stretcher::findBestGrainStart (std::int64_t nominal)
{
    // The input that followed the half of the previous grain which the new grain overlaps.
    const auto natural = lastGrainStart + hop;

    // Before the first input there is nothing to align to (and the same holds for input that
    // was already overwritten).
    if (natural < 0 || natural < numWritten - ringSize)
        return nominal;

    const Search search { nominal, natural, nominal - searchRange, nominal + searchRange };

    // Coarse: every eighth candidate, in step with the natural continuation, on sums of eight.
    const auto coarseFirst = search.lowest + ((natural - search.lowest) % coarseStep + coarseStep) % coarseStep;
    const auto numCoarse = (int) ((search.highest - coarseFirst) / coarseStep) + 1;
    gatherSums (monoAt (natural), coarseStep, hop / coarseStep, referenceSums.data());
    gatherSums (monoAt (coarseFirst), coarseStep, numCoarse - 1 + hop / coarseStep, candidateSums.data());

    const auto coarseBest = searchGrid (search, referenceSums.data(), hop / coarseStep,
                                        candidateSums.data(), numCoarse, coarseFirst, coarseStep);

    // Middle: every second candidate around it, on sums of two.
    const auto middleFirst = coarseBest - (coarseStep - 2);
    const auto numMiddle = coarseStep - 1;
    gatherSums (monoAt (natural), 2, hop / 2, referenceSums.data());
    gatherSums (monoAt (middleFirst), 2, numMiddle - 1 + hop / 2, candidateSums.data());

    const auto middleBest = searchGrid (search, referenceSums.data(), hop / 2,
                                        candidateSums.data(), numMiddle, middleFirst, 2);

    // Fine: the neighbours, sample by sample.
    return searchGrid (search, monoAt (natural), hop, monoAt (middleBest - 1), 3, middleBest - 1, 1);
}

std::int64_t signal_smith_stretcher::searchGrid (const Search& search, const float* reference, int length,
                                                 const float* candidates, int numCandidates,
                                                 std::int64_t firstPosition, int step) const
{
    const auto referenceEnergy = dotProduct (reference, reference, length);
    auto energy = (double) dotProduct (candidates, candidates, length);

    auto best = search.nominal;
    auto bestScore = -std::numeric_limits<float>::max();

    for (int m = 0; m < numCandidates; ++m)
    {
        if (m > 0)
        {
            const auto leaving = candidates[m - 1];
            const auto entering = candidates[m - 1 + length];
            energy = std::max (0.0, energy + (double) entering * entering - (double) leaving * leaving);
        }

        const auto position = firstPosition + step * m;

        if (position < search.lowest || position > search.highest)
            continue;

        const auto dot = dotProduct (reference, candidates + m, length);
        const auto score = dot / std::sqrt ((float) energy * referenceEnergy + 1.0e-12f)
                             - nominalBias * (float) std::abs (position - search.nominal) / (float) searchRange;

        // The natural continuation is preferred over candidates that are only as good.
        const auto margin = position == search.natural ? -tolerance : tolerance;

        if (score > bestScore + margin)
        {
            bestScore = score;
            best = position;
        }
    }

    return best;
}

const float* signal_smith_stretcher::inputAt (int channel, std::int64_t position) const noexcept
{
    return inputRing[(size_t) channel].data() + (position & ringMask);
}

const float* signal_smith_stretcher::monoAt (std::int64_t position) const noexcept
{
    return monoRing.data() + (position & ringMask);
}

} // namespace quor
