#include "dsp_graph/nodes/PitchDetection.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace quor
{

namespace
{
    constexpr int numLevels = 6;
    constexpr double maxFrequency = 3000.0;

    int largestPowerOfTwoUpTo (int n)
    {
        int p = 1;

        while (p <= n / 2)
            p *= 2;

        return p;
    }

    /** Records the positions at which the signal turns after crossing the mean far enough from
        it, at least `minDistance` apart, and counts them.
    */
    void findExtrema (const std::vector<float>& x, int n, double mean, double threshold, int minDistance,
                      std::vector<int>& minima, int& numMinima, std::vector<int>& maxima, int& numMaxima)
    {
        numMinima = numMaxima = 0;
        int lastMinimum = -1000000, lastMaximum = -1000000;
        bool seekMinimum = false, seekMaximum = false;

        for (int i = 2; i < n; ++i)
        {
            const auto d = x[(size_t) i] - mean;
            const auto previousD = x[(size_t) i - 1] - mean;

            if (previousD >= 0.0 && d < 0.0)
                seekMinimum = true;

            if (previousD <= 0.0 && d > 0.0)
                seekMaximum = true;

            // At the first scanned sample there is no slope before the previous one yet.
            if (i == 2)
                continue;

            const auto previousSlope = x[(size_t) i - 1] - x[(size_t) i - 2];
            const auto slope = x[(size_t) i] - x[(size_t) i - 1];

            if (seekMinimum && previousSlope < 0.0f && slope >= 0.0f
                && std::abs (d) >= threshold && i > lastMinimum + minDistance)
            {
                minima[(size_t) numMinima++] = i;
                lastMinimum = i;
                seekMinimum = false;
            }

            if (seekMaximum && previousSlope > 0.0f && slope <= 0.0f
                && std::abs (d) >= threshold && i > lastMaximum + minDistance)
            {
                maxima[(size_t) numMaxima++] = i;
                lastMaximum = i;
                seekMaximum = false;
            }
        }
    }

    void addDistances (const std::vector<int>& positions, int count, std::vector<int>& histogram)
    {
        for (int j = 0; j < count; ++j)
        {
            if (j + 1 < count)
                ++histogram[(size_t) std::abs (positions[(size_t) j] - positions[(size_t) j + 1])];

            if (j + 2 < count)
                ++histogram[(size_t) std::abs (positions[(size_t) j] - positions[(size_t) j + 2])];
        }
    }
}

double PitchDetectionHelpers::estimatePitch (const float* samples, int startIndex, int numSamples)
{
    if (samples == nullptr || numSamples < 3)
        return 0.0;

    const auto total = largestPowerOfTwoUpTo (numSamples);

    std::vector<float> x (samples + startIndex, samples + startIndex + total);
    std::vector<int> minima ((size_t) total), maxima ((size_t) total), histogram ((size_t) total);

    // Minimum and maximum start from 0, so a signal that stays on one side of zero is measured
    // against zero as well as against its mean.
    double minimum = 0.0, maximum = 0.0, sum = 0.0;

    for (auto v : x)
    {
        minimum = std::min (minimum, (double) v);
        maximum = std::max (maximum, (double) v);
        sum += v;
    }

    const auto mean = sum / total;
    const auto threshold = 0.75 * std::max (maximum - mean, mean - minimum);

    int n = total;
    double previousCentre = -1.0;

    for (int level = 0; level < numLevels; ++level)
    {
        if (n <= 2)
            return 0.0;

        const auto minDistance = (int) (referenceSampleRate / ((1 << level) * maxFrequency));

        int numMinima = 0, numMaxima = 0;
        findExtrema (x, n, mean, threshold, minDistance, minima, numMinima, maxima, numMaxima);

        if (numMinima == 0 && numMaxima == 0)
            return 0.0;

        std::fill (histogram.begin(), histogram.end(), 0);
        addDistances (minima, numMinima, histogram);
        addDistances (maxima, numMaxima, histogram);

        // The most common distance, counting its neighbours within the minimum distance; an
        // equally common distance of twice the length wins, as it is the longer period.
        int mode = -1, bestSum = -1;

        for (int b = 0; b < n; ++b)
        {
            int binSum = 0;

            for (int i = std::max (0, b - minDistance); i <= std::min (n - 1, b + minDistance); ++i)
                binSum += histogram[(size_t) i];

            if (binSum > bestSum)
            {
                bestSum = binSum;
                mode = b;
            }
            else if (binSum == bestSum && b == 2 * mode)
            {
                mode = b;
            }
        }

        double weightedSum = 0.0, weights = 0.0;

        for (int i = std::max (0, mode - minDistance); i <= std::min (total - 1, mode + minDistance); ++i)
        {
            if (histogram[(size_t) i] > 0)
            {
                weightedSum += (double) i * histogram[(size_t) i];
                weights += histogram[(size_t) i];
            }
        }

        // Not a single distance: one extremum of each kind at most.
        if (weights == 0.0)
            return 0.0;

        const auto centre = weightedSum / weights;

        if (previousCentre >= 0.0 && 2.0 * minDistance >= std::abs (2.0 * centre - previousCentre))
        {
            const auto distance = previousCentre * (double) (1 << (level - 1));
            return distance > 0.0 ? referenceSampleRate / distance : 0.0;
        }

        for (int j = 0; j < n / 2; ++j)
            x[(size_t) j] = (x[(size_t) (2 * j)] + x[(size_t) (2 * j + 1)]) * 0.5f;

        n /= 2;
        previousCentre = centre;
    }

    return 0.0;
}

double PitchDetectionHelpers::detectPitch (const juce::AudioBuffer<float>& buffer, int startSample,
                                           int numSamples, double sampleRate)
{
    startSample = std::max (0, startSample);
    numSamples = std::min (numSamples, buffer.getNumSamples() - startSample);

    if (buffer.getNumChannels() == 0 || numSamples <= 0)
        return 0.0;

    std::vector<float> mono ((size_t) numSamples);
    const auto* left = buffer.getReadPointer (0, startSample);

    if (buffer.getNumChannels() == 2)
    {
        const auto* right = buffer.getReadPointer (1, startSample);

        for (int i = 0; i < numSamples; ++i)
            mono[(size_t) i] = (left[i] + right[i]) * 0.5f;
    }
    else
    {
        std::copy (left, left + numSamples, mono.begin());
    }

    const auto pitch = estimatePitch (mono.data(), 0, numSamples);

    return pitch > 0.0 ? pitch * sampleRate / referenceSampleRate : 0.0;
}

} // namespace quor
