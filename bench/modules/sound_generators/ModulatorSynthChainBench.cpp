#include "core/controller/MainController.h"
#include "core/effects/MasterEffectProcessor.h"
#include "core/midi/MidiProcessor.h"
#include "modules/sound_generators/ModulatorSynthChain.h"
#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace quor;

constexpr int blockSize = 512;
constexpr int numEvents = 32;

struct RootController : public MainController
{
    ModulatorSynthChain* getMainSynthChain() override               { return root; }
    const ModulatorSynthChain* getMainSynthChain() const override   { return root; }

    ModulatorSynthChain* root = nullptr;
};

/** A master effect that leaves the signal as it is, so that only the framework's work is measured. */
struct PassThroughEffect : public MasterEffectProcessor
{
    PassThroughEffect (MainController* mc, const juce::String& id) : MasterEffectProcessor (mc, id)
    {
        finaliseModChains();
    }

    ProcessorEditorBody* createEditor() override                { return nullptr; }
    juce::Identifier getType() const override                   { return "PassThrough"; }
    juce::String getDescription() const override                { return "pass-through"; }
    float getAttribute (int) const override                     { return 0.0f; }
    void setInternalAttribute (int, float) override             {}
    Processor* getChildProcessor (int) override                 { return nullptr; }
    const Processor* getChildProcessor (int) const override     { return nullptr; }
    int getNumChildProcessors() const override                  { return 0; }
    bool hasTail() const override                               { return false; }

    void applyEffect (juce::AudioSampleBuffer& buffer, int, int) override
    {
        benchmark::DoNotOptimize (buffer.getWritePointer (0));
    }
};

/** A MIDI processor that touches every event, as an interface script's callback would. */
struct TouchingMidiProcessor : public MidiProcessor
{
    explicit TouchingMidiProcessor (MainController* mc) : MidiProcessor (mc, "Interface") {}

    juce::Identifier getType() const override                   { return "Touching"; }
    juce::String getDescription() const override                { return "touching"; }
    float getAttribute (int) const override                     { return 0.0f; }
    void setInternalAttribute (int, float) override             {}

    void processQuorEvent (QuorEvent& e) override
    {
        benchmark::DoNotOptimize (e);
    }
};

EventBuffer makeEvents()
{
    EventBuffer events;

    for (int i = 0; i < numEvents; ++i)
    {
        QuorEvent e (i % 2 == 0 ? QuorEvent::Type::NoteOn : QuorEvent::Type::NoteOff, (juce::uint8) (40 + i / 2), 100, 1);
        e.setEventId (i / 2 + 1);
        e.setTimestamp (i * (blockSize / numEvents));
        events.addEvent (e);
    }

    return events;
}

template <class Body>
void runAndCountAllocations (benchmark::State& state, Body&& body, const char* error)
{
    juce::AudioSampleBuffer buffer (2, blockSize);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (c, i, 0.25f * std::sin (0.01f * (float) i));

    const quor::bench::AllocationCounter allocationCounter;

    for (auto _ : state)
    {
        body (buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    const auto allocations = allocationCounter.getNumAllocations();

    state.counters["allocations"] = benchmark::Counter (static_cast<double> (allocations));
    state.SetItemsProcessed (state.iterations() * 2 * blockSize);

    if (allocations != 0)
        state.SkipWithError (error);
}

/** The root chain shaped like the product: one MIDI processor, two pass-through master effects,
    2 x 512 samples and 32 events per block.
*/
void BM_RootChainRenderNextBlock (benchmark::State& state)
{
    RootController mc;
    ModulatorSynthChain root (&mc, "Master Chain", 256);
    mc.root = &root;
    mc.setIsBeingDeleted();

    root.getMidiProcessorChain()->getHandler()->add (new TouchingMidiProcessor (&mc), nullptr);
    root.getEffectChain()->getHandler()->add (new PassThroughEffect (&mc, "A"), nullptr);
    root.getEffectChain()->getHandler()->add (new PassThroughEffect (&mc, "B"), nullptr);
    root.prepareToPlay (44100.0, blockSize);

    const auto events = makeEvents();

    runAndCountAllocations (state, [&] (juce::AudioSampleBuffer& b) { root.renderNextBlock (b, events); },
                            "the root chain allocated");

    mc.root = nullptr;
}

/** The two effects called directly: the floor for the root chain's own work. */
void BM_RootChainDirectEffectCalls (benchmark::State& state)
{
    RootController mc;
    PassThroughEffect a (&mc, "A"), b (&mc, "B");
    a.prepareToPlay (44100.0, blockSize);
    b.prepareToPlay (44100.0, blockSize);

    runAndCountAllocations (state, [&] (juce::AudioSampleBuffer& buffer)
    {
        a.applyEffect (buffer, 0, blockSize);
        b.applyEffect (buffer, 0, blockSize);
    }, "direct processing allocated");
}

} // namespace

BENCHMARK (BM_RootChainRenderNextBlock);
BENCHMARK (BM_RootChainDirectEffectCalls);
