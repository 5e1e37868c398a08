#include "core/midi/MidiProcessor.h"
#include "modules/sound_generators/ModulatorSynthChain.h"
#include "BenchHelpers.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace quor;
using namespace quor::bench;

constexpr int blockSize = 512;
constexpr int numEvents = 32;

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

/** The root chain shaped like the product: one MIDI processor, two pass-through master effects,
    2 x 512 samples and 32 events per block.
*/
void BM_RootChainRenderNextBlock (benchmark::State& state)
{
    BenchController mc;
    ModulatorSynthChain root (&mc, "Master Chain", 256);
    mc.root = &root;
    mc.setIsBeingDeleted();

    root.getMidiProcessorChain()->getHandler()->add (new TouchingMidiProcessor (&mc), nullptr);
    root.getEffectChain()->getHandler()->add (new PassThroughEffect (&mc, "A"), nullptr);
    root.getEffectChain()->getHandler()->add (new PassThroughEffect (&mc, "B"), nullptr);
    root.prepareToPlay (44100.0, blockSize);

    const auto events = makeEvents();

    runBlocksWithoutAllocations (state, blockSize, BlockStart::keepSignal, 2 * blockSize,
                                 [&] (juce::AudioSampleBuffer& b) { root.renderNextBlock (b, events); },
                                 "the root chain allocated");

    mc.root = nullptr;
}

/** The two effects called directly: the floor for the root chain's own work. */
void BM_RootChainDirectEffectCalls (benchmark::State& state)
{
    runTwoPassThroughEffectsDirectly (state, blockSize);
}

} // namespace

BENCHMARK (BM_RootChainRenderNextBlock);
BENCHMARK (BM_RootChainDirectEffectCalls);
