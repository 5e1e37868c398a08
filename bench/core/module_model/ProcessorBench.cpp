#include "core/module_model/Processor.h"
#include "AllocationCounter.h"
#include "tests/TestController.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

constexpr int numAttributes = 64;

/** A module with 64 atomic attributes, as a module's audio-thread side sees them. */
class BenchModule : public quor::Processor
{
public:
    explicit BenchModule (quor::MainController* mc)
        : Processor (mc, "Bench", 1), values ((size_t) numAttributes)
    {
        for (int i = 0; i < numAttributes; ++i)
            parameterNames.add (juce::Identifier ("Attribute" + juce::String (i)));

        getDispatcher().setNumAttributes ((uint16_t) numAttributes);
    }

    quor::ProcessorEditorBody* createEditor() override              { return nullptr; }
    juce::Identifier getType() const override                       { return "BenchModule"; }
    juce::String getDescription() const override                    { return "bench"; }
    float getAttribute (int index) const override                   { return values[(size_t) index].load (std::memory_order_relaxed); }
    void setInternalAttribute (int index, float v) override         { values[(size_t) index].store (v, std::memory_order_relaxed); }
    Processor* getChildProcessor (int) override                     { return nullptr; }
    const Processor* getChildProcessor (int) const override         { return nullptr; }
    int getNumChildProcessors() const override                      { return 0; }

private:
    std::vector<std::atomic<float>> values;
};

template <typename SetFunction>
void runBlocks (benchmark::State& state, SetFunction&& set)
{
    quor::test::TestController mc;
    BenchModule module (&mc);
    float value = 0.0f;

    const quor::bench::AllocationCounter allocationCounter;

    for (auto _ : state)
    {
        value += 0.001f;

        for (int i = 0; i < numAttributes; ++i)
            set (module, i, value);

        benchmark::ClobberMemory();
    }

    const auto allocations = allocationCounter.getNumAllocations();
    state.counters["allocations"] = benchmark::Counter (static_cast<double> (allocations));
    state.SetItemsProcessed (state.iterations() * numAttributes);

    if (allocations != 0)
        state.SkipWithError ("setting attributes allocated");
}

/** One block of the audio thread: all 64 attributes set with an asynchronous notification,
    which marks their slots for the message thread.
*/
void BM_SetAttributeWithNotification (benchmark::State& state)
{
    runBlocks (state, [] (BenchModule& m, int i, float v) { m.setAttribute (i, v, quor::dispatch::DispatchType::asynchronous); });
}

/** The same block through the bare setter, without any notification. */
void BM_SetInternalAttribute (benchmark::State& state)
{
    runBlocks (state, [] (BenchModule& m, int i, float v) { m.setInternalAttribute (i, v); });
}

BENCHMARK (BM_SetAttributeWithNotification);
BENCHMARK (BM_SetInternalAttribute);

} // namespace
