#include "core/controller/KillStateHandler.h"
#include "modules/sound_generators/ModulatorSynthGroup.h"
#include "modules/sound_generators/SynthBenchModules.h"
#include "BenchHelpers.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace quor;
using namespace quor::bench;

constexpr int blockSize = 512;
constexpr int numNotes = 16;
constexpr int unisonoAmount = 4;
constexpr int numChildren = 2;
constexpr int numChildVoices = numNotes * unisonoAmount * numChildren;

/** A group with unisono 4 over two children playing 16 held notes: 128 child voices, 2 x 512
    samples per block, no events.
*/
void BM_SynthGroupRender16NotesUnisono4TwoChildren (benchmark::State& state)
{
    BenchController mc;

    ModulatorSynthGroup group (&mc, "Group", numNotes);
    group.getGainChain()->getHandler()->add (new HoldEnvelope (&mc, numNotes), nullptr);

    // A group keeps one note's worth of child voices spare before it steals.
    for (int i = 0; i < numChildren; ++i)
        group.getHandler()->add (new BenchGenerator (&mc, "Child" + juce::String (i), (numNotes + 1) * unisonoAmount), nullptr);

    group.setInternalAttribute (ModulatorSynthGroup::UnisonoVoiceAmount, (float) unisonoAmount);
    group.setInternalAttribute (ModulatorSynthGroup::UnisonoDetune, 0.2f);
    group.prepareToPlay (44100.0, blockSize);
    mc.getKillStateHandler().advanceBlockState();

    juce::AudioSampleBuffer first (2, blockSize);
    first.clear();
    group.renderNextBlock (first, makeNotes (numNotes));

    if (group.getNumActiveVoices() != numChildVoices)
    {
        state.SkipWithError ("the child voices did not start");
        return;
    }

    const EventBuffer noEvents;
    runBlocksWithoutAllocations (state, blockSize, BlockStart::silence, numChildVoices * blockSize,
                                 [&] (juce::AudioSampleBuffer& b) { group.renderNextBlock (b, noEvents); },
                                 "rendering the group allocated");

    group.getHandler()->clear();
}

/** The same number of voices in one plain generator: the cost without the group layer. */
void BM_PlainGeneratorRender128Voices (benchmark::State& state)
{
    BenchController mc;

    BenchGenerator generator (&mc, "Generator", numChildVoices);
    generator.getGainChain()->getHandler()->add (new HoldEnvelope (&mc, numChildVoices), nullptr);
    generator.prepareToPlay (44100.0, blockSize);
    mc.getKillStateHandler().advanceBlockState();

    juce::AudioSampleBuffer first (2, blockSize);
    first.clear();
    generator.renderNextBlock (first, makeNotes (numChildVoices));

    if (generator.getNumActiveVoices() != numChildVoices)
    {
        state.SkipWithError ("the voices did not start");
        return;
    }

    const EventBuffer noEvents;
    runBlocksWithoutAllocations (state, blockSize, BlockStart::silence, numChildVoices * blockSize,
                                 [&] (juce::AudioSampleBuffer& b) { generator.renderNextBlock (b, noEvents); },
                                 "rendering the generator allocated");
}

} // namespace

BENCHMARK (BM_SynthGroupRender16NotesUnisono4TwoChildren);
BENCHMARK (BM_PlainGeneratorRender128Voices);
