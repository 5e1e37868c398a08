#include "core/controller/BlockChunker.h"
#include "modules/sound_generators/ModulatorSynthChain.h"
#include "BenchHelpers.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace quor;
using namespace quor::bench;

constexpr int maximumChunk = 512;

/** One host block through the chunker and the per-chunk processing, with a root chain that
    holds one pass-through master effect: what the controller itself costs per block.
    The argument is the host block size; the controller is prepared as the frontend does, with
    the smaller of that and the maximum block size.
*/
void BM_ControllerProcessBlock (benchmark::State& state)
{
    const auto hostBlockSize = (int) state.range (0);

    BenchController mc;
    ModulatorSynthChain root (&mc, "Master Chain", 256);
    mc.root = &root;
    mc.setIsBeingDeleted();
    root.getEffectChain()->getHandler()->add (new PassThroughEffect (&mc, "A"), nullptr);

    mc.prepareToPlay (44100.0, juce::jmin (maximumChunk, hostBlockSize));

    juce::MidiBuffer midi;
    midi.ensureSize (1024);

    // The first block leaves the kill state's start and sizes the chunker's view once.
    {
        juce::AudioSampleBuffer warmUp (2, hostBlockSize);
        warmUp.clear();
        mc.getBlockChunker().process (warmUp, midi);
    }

    runBlocksWithoutAllocations (state, hostBlockSize, BlockStart::keepSignal, hostBlockSize,
                                 [&] (juce::AudioSampleBuffer& b)
                                 {
                                     midi.clear();
                                     mc.getBlockChunker().process (b, midi);
                                 },
                                 "the block processing allocated");

    mc.root = nullptr;
}

/** The floor: one pass over the host block's samples. */
void BM_BareBlockLoop (benchmark::State& state)
{
    const auto hostBlockSize = (int) state.range (0);

    runBlocksWithoutAllocations (state, hostBlockSize, BlockStart::keepSignal, hostBlockSize,
                                 [&] (juce::AudioSampleBuffer& b)
                                 {
                                     for (int c = 0; c < b.getNumChannels(); ++c)
                                         juce::FloatVectorOperations::multiply (b.getWritePointer (c), 1.0f, hostBlockSize);
                                 },
                                 "the bare loop allocated");
}

} // namespace

BENCHMARK (BM_ControllerProcessBlock)->Arg (32)->Arg (64)->Arg (512)->Arg (1300)->Arg (4096);
BENCHMARK (BM_BareBlockLoop)->Arg (32)->Arg (64)->Arg (512)->Arg (1300)->Arg (4096);
