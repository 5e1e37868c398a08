#include "core/controller/KillStateHandler.h"
#include "core/controller/MainController.h"
#include "modules/sound_generators/ModulatorSynthGroup.h"
#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace quor;

constexpr int blockSize = 512;
constexpr int numNotes = 16;
constexpr int unisonoAmount = 4;
constexpr int numChildren = 2;
constexpr int numChildVoices = numNotes * unisonoAmount * numChildren;

struct BenchController : public MainController
{
    ModulatorSynthChain* getMainSynthChain() override               { return nullptr; }
    const ModulatorSynthChain* getMainSynthChain() const override   { return nullptr; }
};

struct BenchSound : public ModulatorSynthSound
{
    bool appliesToNote (int) override       { return true; }
    bool appliesToChannel (int) override    { return true; }
    bool appliesToVelocity (int) override   { return true; }
};

/** A voice that only writes a ramp, so that the framework's share of the work stands out. */
struct BenchVoice : public ModulatorSynthVoice
{
    BenchVoice (ModulatorSynth* owner, int index) : ModulatorSynthVoice (owner, index)
    {
        voiceBuffer.setSize (2, 0);
    }

    void startNote (int note, float velocity, juce::SynthesiserSound* s, int wheel) override
    {
        ModulatorSynthVoice::startNote (note, velocity, s, wheel);
        pitchDelta = 0.001 * (note + 1);
    }

    void calculateBlock (int startSample, int numSamples) override
    {
        for (int c = 0; c < 2; ++c)
        {
            auto* d = voiceBuffer.getWritePointer (c, startSample);

            for (int i = 0; i < numSamples; ++i)
                d[i] = (float) (phase + i * pitchDelta);
        }

        phase += numSamples * pitchDelta;
    }

    double phase = 0.0;
};

/** An envelope that holds every started voice at 1 for as long as the benchmark runs. */
struct HoldEnvelope : public EnvelopeModulator
{
    HoldEnvelope (MainController* mc, int voiceCount)
        : Modulation (GainMode), EnvelopeModulator (mc, "Hold", voiceCount, GainMode)
    {
        createStates();
    }

    ProcessorEditorBody* createEditor() override                { return nullptr; }
    juce::Identifier getType() const override                   { return "HoldEnvelope"; }
    juce::String getDescription() const override                { return "hold"; }
    float getAttribute (int) const override                     { return 0.0f; }
    void setInternalAttribute (int, float) override             {}
    Processor* getChildProcessor (int) override                 { return nullptr; }
    const Processor* getChildProcessor (int) const override     { return nullptr; }
    int getNumChildProcessors() const override                  { return 0; }
    ModulatorState* createSubclassedState (int v) const override { return new ModulatorState (v); }
    float startVoice (int) override                             { return 1.0f; }
    void stopVoice (int) override                               {}
    bool isPlaying (int) const override                         { return true; }

    void calculateBlock (int startSample, int numSamples) override
    {
        juce::FloatVectorOperations::fill (internalBuffer.getWritePointer (0) + startSample, 1.0f, numSamples);
    }
};

struct BenchGenerator : public ModulatorSynth
{
    BenchGenerator (MainController* mc, const juce::String& id, int voiceCount) : ModulatorSynth (mc, id, voiceCount)
    {
        for (int i = 0; i < voiceCount; ++i)
            addVoice (new BenchVoice (this, i));

        addSound (new BenchSound());
        finaliseModChains();
        setInternalAttribute (Gain, 1.0f);
    }

    juce::Identifier getType() const override                   { return "BenchGenerator"; }
    juce::String getDescription() const override                { return "bench generator"; }
};

EventBuffer makeNotes (int count)
{
    EventBuffer notes;

    for (int i = 0; i < count; ++i)
    {
        QuorEvent e (QuorEvent::Type::NoteOn, (juce::uint8) (30 + i), 100, 1);
        e.setEventId (i + 1);
        notes.addEvent (e);
    }

    return notes;
}

template <class Body>
void runAndCountAllocations (benchmark::State& state, Body&& body, const char* error)
{
    juce::AudioSampleBuffer buffer (2, blockSize);
    const quor::bench::AllocationCounter allocationCounter;

    for (auto _ : state)
    {
        buffer.clear();
        body (buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    const auto allocations = allocationCounter.getNumAllocations();

    state.counters["allocations"] = benchmark::Counter (static_cast<double> (allocations));
    state.SetItemsProcessed (state.iterations() * numChildVoices * blockSize);

    if (allocations != 0)
        state.SkipWithError (error);
}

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
    runAndCountAllocations (state, [&] (juce::AudioSampleBuffer& b) { group.renderNextBlock (b, noEvents); },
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
    runAndCountAllocations (state, [&] (juce::AudioSampleBuffer& b) { generator.renderNextBlock (b, noEvents); },
                            "rendering the generator allocated");
}

} // namespace

BENCHMARK (BM_SynthGroupRender16NotesUnisono4TwoChildren);
BENCHMARK (BM_PlainGeneratorRender128Voices);
