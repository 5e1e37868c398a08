#include "ui/complex_data/FilterGraph.h"
#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>

namespace
{

constexpr double rate = 48000.0;
constexpr int numColumns = 512;

juce::IIRCoefficients bandCoefficients (int i)
{
    static const double frequencies[] = { 100.0, 1000.0, 8000.0 };
    return juce::IIRCoefficients::makePeakFilter (rate, frequencies[i], 2.0, 2.0f);
}

/** The curve of three bound bands at 512 columns, as every paint rebuilds it. */
void BM_FilterGraphPath (benchmark::State& state)
{
    quor::FilterGraph graph;
    graph.setSize (numColumns, 300);

    for (int i = 0; i < 3; ++i)
    {
        quor::FilterDataObject::CoefficientSet s;
        s.coefficients = bandCoefficients (i);
        s.numStages = 1;
        graph.addBand();
        graph.setCoefficients (i, rate, s);
    }

    graph.updateFilterPath();   // the first paint sizes the reused buffers
    const quor::bench::AllocationCounter counter;

    for (auto _ : state)
    {
        graph.updateFilterPath();
        benchmark::DoNotOptimize (graph.getFilterPath().getBounds());
    }

    state.counters["allocations"] = benchmark::Counter ((double) counter.getNumAllocations());
}

/** The floor: the same biquad magnitudes in a plain loop, into a plain array. */
void BM_PlainBiquadMagnitudes (benchmark::State& state)
{
    juce::IIRCoefficients c[3];

    for (int i = 0; i < 3; ++i)
        c[i] = bandCoefficients (i);

    float ys[numColumns];

    for (auto _ : state)
    {
        for (int x = 0; x < numColumns; ++x)
        {
            const auto f = 20.0 * std::pow (1000.0, (x - 2.5) / (numColumns - 5.0));
            const auto zInverse = std::polar (1.0, -juce::MathConstants<double>::twoPi * f / rate);
            auto m = 1.0;

            for (auto& k : c)
            {
                const auto* q = k.coefficients;
                const auto n = (double) q[0] + (double) q[1] * zInverse + (double) q[2] * zInverse * zInverse;
                const auto d = 1.0 + (double) q[3] * zInverse + (double) q[4] * zInverse * zInverse;
                m *= std::abs (n / d);
            }

            ys[x] = (float) (150.0 - 20.0 * std::log10 (m) * 6.1458);
        }

        benchmark::DoNotOptimize (ys);
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK (BM_FilterGraphPath);
BENCHMARK (BM_PlainBiquadMagnitudes);
