#include "dsp_graph/core/DspNetwork.h"
#include "dsp_graph/core/Parameter.h"
#include "dsp_graph/core/ParameterCallbacks.h"
#include "dsp_graph/core/TreeIds.h"
#include "dsp_graph/core/WrapperNode.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"
#include "AllocationCounter.h"
#include "BenchHelpers.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
using namespace dravix;
using namespace dravix::parameter;

enum Kind { skewed, stepped, identity };

InvertibleRange rangeOf (int kind)
{
    switch (kind)
    {
        case skewed:  return { 20.0, 20000.0, 0.0, 0.2 };
        case stepped: return { 0.0, 10.0, 1.0, 1.0 };
        default:      return { 0.0, 1.0 };
    }
}

/** The node object: adds up what it receives so that nothing is optimised away. */
struct Sink
{
    static void set (void* o, double v) { static_cast<Sink*> (o)->sum += v; }
    double sum = 0.0;
};

constexpr int valuesPerIteration = 64;

void reportAllocations (benchmark::State& state, const quor::bench::AllocationCounter& counter)
{
    const auto allocations = counter.getNumAllocations();
    state.counters["allocations"] = benchmark::Counter (static_cast<double> (allocations));

    if (allocations != 0)
        state.SkipWithError ("a value allocated on its way to the node");
}

/** Values sent through a range-converting chain (own range 0..1) to n targets. */
void BM_DynamicChainCall (benchmark::State& state)
{
    const auto numTargets = (int) state.range (0);
    const auto kind = (int) state.range (1);

    Sink sink;
    juce::ReferenceCountedObjectPtr<dynamic_chain<true>> chain (new dynamic_chain<true>());
    chain->updateRange (juce::ValueTree (TreeIds::Parameter));

    for (int i = 0; i < numTargets; ++i)
    {
        dynamic_base::Ptr target (new dynamic_base ({ &sink, Sink::set }));
        target->setRange (rangeOf (kind));
        chain->addTarget (target);
    }

    const quor::bench::AllocationCounter counter;

    for (auto _ : state)
    {
        for (int v = 0; v < valuesPerIteration; ++v)
            chain->call (v / (double) valuesPerIteration);

        benchmark::DoNotOptimize (sink.sum);
    }

    reportAllocations (state, counter);
    state.SetItemsProcessed (state.iterations() * valuesPerIteration * numTargets);
}

/** The anchor: JUCE's range converting the same values for the same number of targets. */
void BM_NormalisableRangeAnchor (benchmark::State& state)
{
    const auto numTargets = (int) state.range (0);
    const auto kind = (int) state.range (1);
    const auto r = rangeOf (kind);

    std::vector<juce::NormalisableRange<double>> ranges;

    for (int i = 0; i < numTargets; ++i)
        ranges.emplace_back (r.range.start, r.range.end, r.range.interval, r.range.skew);

    Sink sink;
    const quor::bench::AllocationCounter counter;

    for (auto _ : state)
    {
        for (int v = 0; v < valuesPerIteration; ++v)
            for (auto& target : ranges)
                Sink::set (&sink, target.snapToLegalValue (target.convertFrom0to1 (v / (double) valuesPerIteration)));

        benchmark::DoNotOptimize (sink.sum);
    }

    reportAllocations (state, counter);
    state.SetItemsProcessed (state.iterations() * valuesPerIteration * numTargets);
}

/** The floor: the same conversions written out by hand over a flat array of ranges. */
void BM_HandWrittenConversionLoop (benchmark::State& state)
{
    const auto numTargets = (int) state.range (0);
    const auto kind = (int) state.range (1);
    const std::vector<InvertibleRange> ranges ((size_t) numTargets, rangeOf (kind));

    Sink sink;
    const quor::bench::AllocationCounter counter;

    for (auto _ : state)
    {
        for (int v = 0; v < valuesPerIteration; ++v)
        {
            const auto x = v / (double) valuesPerIteration;

            for (const auto& r : ranges)
            {
                const auto length = r.range.end - r.range.start;
                double y;

                if (kind == identity)
                    y = x;
                else if (r.range.skew != 1.0)
                    y = r.range.start + length * std::exp (std::log (x) / r.range.skew);
                else
                {
                    y = r.range.start + x * length;
                    y -= std::fmod (y, r.range.interval);
                }

                Sink::set (&sink, y);
            }
        }

        benchmark::DoNotOptimize (sink.sum);
    }

    reportAllocations (state, counter);
    state.SetItemsProcessed (state.iterations() * valuesPerIteration * numTargets);
}

void chainArguments (benchmark::internal::Benchmark* b)
{
    for (int kind : { skewed, stepped, identity })
        for (int n : { 1, 3, 32 })
            b->Args ({ n, kind });

    b->ArgNames ({ "targets", "kind" });
}

//==============================================================================
struct ScriptModule : public quor::JavascriptMidiProcessor,
                      public quor::ProcessorWithScriptingContent,
                      public DspNetwork::Holder
{
    explicit ScriptModule (quor::MainController* mc) : JavascriptMidiProcessor (mc, "bench") {}
    quor::Processor* getAsProcessor() override      { return this; }
};

struct HostingNode : public WrapperNode
{
    using WrapperNode::WrapperNode;
    void process (bral::Types::ProcessBlock&) override      {}
    void processFrame (bral::Types::FrameData&) override    {}
    void reset() override                                   {}
};

/** One value written as "setValueSync" does: into the tree, through its listener, to the node. */
void BM_ParameterSetValueSync (benchmark::State& state)
{
    quor::bench::BenchController mc;
    ScriptModule module (&mc);
    juce::ValueTree networkTree (TreeIds::Network, { { TreeIds::ID, "bench" } });
    DspNetwork::Ptr network (new DspNetwork (&module, networkTree, false));
    juce::ValueTree nodeTree (TreeIds::Node, { { TreeIds::ID, "n" } });
    networkTree.appendChild (nodeTree, nullptr);

    Sink sink;
    parameter::data d ("Frequency", rangeOf (skewed));
    d.setCallback (&sink, Sink::set);

    juce::ReferenceCountedObjectPtr<HostingNode> node (new HostingNode (network.get(), nodeTree));
    node->setupParameters ({ d });
    auto* p = node->getParameterFromIndex (0);

    int i = 0;

    for (auto _ : state)
        p->setValueSync (100.0 + (++i & 1));

    benchmark::DoNotOptimize (sink.sum);
}

/** The anchor: the same value sent straight through the parameter's callback. */
void BM_ParameterDirectCall (benchmark::State& state)
{
    Sink sink;
    dynamic_base::Ptr callback (new dynamic_base ({ &sink, Sink::set }));
    callback->setRange (rangeOf (skewed));

    const quor::bench::AllocationCounter counter;
    int i = 0;

    for (auto _ : state)
        callback->call (100.0 + (++i & 1));

    benchmark::DoNotOptimize (sink.sum);
    reportAllocations (state, counter);
}

} // namespace

BENCHMARK (BM_DynamicChainCall)->Apply (chainArguments);
BENCHMARK (BM_NormalisableRangeAnchor)->Apply (chainArguments);
BENCHMARK (BM_HandWrittenConversionLoop)->Apply (chainArguments);
BENCHMARK (BM_ParameterSetValueSync);
BENCHMARK (BM_ParameterDirectCall);
