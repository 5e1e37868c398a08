#include "core/runtime/ValueTreeListeners.h"
#include "dsp_graph/core/DspNetwork.h"
#include "dsp_graph/core/TreeIds.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"
#include "AllocationCounter.h"
#include "BenchHelpers.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace dravix;

/** Reports the allocations per iteration; these paths run off the audio thread. */
void reportAllocations (benchmark::State& state, const quor::bench::AllocationCounter& counter)
{
    const auto allocations = counter.getNumAllocations();
    state.counters["allocations/iter"] = benchmark::Counter (static_cast<double> (allocations) / static_cast<double> (state.iterations()));
    state.SetItemsProcessed (state.iterations());
}

//==============================================================================
/** A parameter's "Value" written alternately to two values, as a slider drag does. */
juce::ValueTree makeParameterTree()
{
    return juce::ValueTree (TreeIds::Parameter, { { TreeIds::ID, "Frequency" }, { TreeIds::Value, 1000.0 } });
}

void BM_ValueChangeThroughPropertyListener (benchmark::State& state)
{
    auto tree = makeParameterTree();
    double received = 0.0;

    quor::valuetree::PropertyListener listener;
    listener.setCallback (tree, { TreeIds::Value }, quor::valuetree::Synchronously,
                          [&] (const juce::Identifier&, const juce::var& v) { received = (double) v; });

    const quor::bench::AllocationCounter counter;
    int i = 0;

    for (auto _ : state)
    {
        tree.setProperty (TreeIds::Value, (++i & 1) != 0 ? 500.0 : 2000.0, nullptr);
        benchmark::DoNotOptimize (received);
    }

    reportAllocations (state, counter);
}

/** The anchor: a plain JUCE listener on the same tree doing the same work. */
void BM_ValueChangeThroughBareJuceListener (benchmark::State& state)
{
    struct Bare : public juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& id) override
        {
            if (id == TreeIds::Value)
                received = (double) v[id];
        }

        double received = 0.0;
    };

    auto tree = makeParameterTree();
    Bare listener;
    tree.addListener (&listener);

    const quor::bench::AllocationCounter counter;
    int i = 0;

    for (auto _ : state)
    {
        tree.setProperty (TreeIds::Value, (++i & 1) != 0 ? 500.0 : 2000.0, nullptr);
        benchmark::DoNotOptimize (listener.received);
    }

    reportAllocations (state, counter);
    tree.removeListener (&listener);
}

//==============================================================================
struct ScriptModule : public quor::JavascriptMidiProcessor,
                      public quor::ProcessorWithScriptingContent,
                      public DspNetwork::Holder
{
    explicit ScriptModule (quor::MainController* mc) : JavascriptMidiProcessor (mc, "bench") {}
    quor::Processor* getAsProcessor() override      { return this; }
};

struct PlainNode : public NodeBase
{
    using NodeBase::NodeBase;
    void process (bral::Types::ProcessBlock&) override      {}
    void processFrame (bral::Types::FrameData&) override    {}
    void reset() override                                   {}
};

/** An equaliser band's tree as stored: six parameters, one filter slot, two properties. */
juce::ValueTree makeNodeTree()
{
    auto t = juce::ValueTree::fromXml (R"(
        <Node ID="svf_eq1" FactoryPath="filters.svf_eq" Bypassed="0">
          <ComplexData><Filters><Filter Index="0"/></Filters></ComplexData>
          <Parameters>
            <Parameter ID="Frequency" MinValue="20" MaxValue="20000" SkewFactor="0.2299" Value="150"/>
            <Parameter ID="Q" MinValue="0.3" MaxValue="9.9" Value="0.5"/>
            <Parameter ID="Gain" MinValue="0" MaxValue="-100" StepSize="0.1" Automated="1"/>
            <Parameter ID="Smoothing" MinValue="0" MaxValue="1" Automated="1"/>
            <Parameter ID="Mode" MinValue="0" MaxValue="4" StepSize="1" Value="4"/>
            <Parameter ID="Enabled" MinValue="0" MaxValue="1" StepSize="1" Value="1"/>
          </Parameters>
          <Properties>
            <Property ID="Mode" Value="4"/>
            <Property ID="Model" Value="0"/>
          </Properties>
        </Node>)");
    jassert (t.isValid());
    return t;
}

/** Copies the node's tree and builds the node base on the copy, as building a network does. */
void BM_NodeBaseConstruction (benchmark::State& state)
{
    quor::bench::BenchController mc;
    ScriptModule module (&mc);
    DspNetwork::Ptr network (new DspNetwork (&module, juce::ValueTree (TreeIds::Network, { { TreeIds::ID, "bench" } }), false));
    const auto source = makeNodeTree();

    const quor::bench::AllocationCounter counter;

    for (auto _ : state)
    {
        NodeBase::Ptr node (new PlainNode (network.get(), source.createCopy()));
        benchmark::DoNotOptimize (node.get());
    }

    reportAllocations (state, counter);
}

/** The anchor: the copy of the same tree alone. */
void BM_NodeTreeCreateCopy (benchmark::State& state)
{
    const auto source = makeNodeTree();
    const quor::bench::AllocationCounter counter;

    for (auto _ : state)
    {
        auto copy = source.createCopy();
        benchmark::DoNotOptimize (copy);
    }

    reportAllocations (state, counter);
}

} // namespace

BENCHMARK (BM_ValueChangeThroughPropertyListener);
BENCHMARK (BM_ValueChangeThroughBareJuceListener);
BENCHMARK (BM_NodeBaseConstruction);
BENCHMARK (BM_NodeTreeCreateCopy);
