#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

// Shared main of the benchmark suites: JUCE is initialised as in a host, then Google Benchmark
// runs with the flags it is given (the quick mode passes a short --benchmark_min_time).
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
