#include "core/controller/KillStateHandler.h"
#include "core/controller/MainController.h"
#include "modules/sound_generators/ModulatorSynth.h"
#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace quor;

constexpr int blockSize = 512;
constexpr int voiceCount = 64;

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
    explicit HoldEnvelope (MainController* mc)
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
    explicit BenchGenerator (MainController* mc) : ModulatorSynth (mc, "Generator", voiceCount)
    {
        for (int i = 0; i < voiceCount; ++i)
            addVoice (new BenchVoice (this, i));

        addSound (new BenchSound());
        finaliseModChains();
    }

    juce::Identifier getType() const override                   { return "BenchGenerator"; }
    juce::String getDescription() const override                { return "bench generator"; }
};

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
    state.SetItemsProcessed (state.iterations() * voiceCount * blockSize);

    if (allocations != 0)
        state.SkipWithError (error);
}

/** A generator rendering 64 held voices, 2 x 512 samples per block, no events. */
void BM_ModulatorSynthRender64Voices (benchmark::State& state)
{
    BenchController mc;
    mc.getKillStateHandler().advanceBlockState();

    BenchGenerator generator (&mc);
    generator.getGainChain()->getHandler()->add (new HoldEnvelope (&mc), nullptr);
    generator.setInternalAttribute (ModulatorSynth::Gain, 1.0f);
    generator.prepareToPlay (44100.0, blockSize);

    EventBuffer notes, noEvents;

    for (int i = 0; i < voiceCount; ++i)
    {
        QuorEvent e (QuorEvent::Type::NoteOn, (juce::uint8) (30 + i), 100, 1);
        e.setEventId (i + 1);
        notes.addEvent (e);
    }

    juce::AudioSampleBuffer first (2, blockSize);
    first.clear();
    generator.renderNextBlock (first, notes);

    if (generator.getNumActiveVoices() != voiceCount)
    {
        state.SkipWithError ("the voices did not start");
        return;
    }

    runAndCountAllocations (state, [&] (juce::AudioSampleBuffer& b) { generator.renderNextBlock (b, noEvents); },
                            "rendering the generator allocated");
}

/** The same voices' samples computed and mixed in a plain loop: the floor for the framework. */
void BM_PlainLoopRender64Voices (benchmark::State& state)
{
    BenchController mc;
    BenchGenerator generator (&mc);
    generator.prepareToPlay (44100.0, blockSize);

    for (int i = 0; i < voiceCount; ++i)
    {
        auto* v = static_cast<BenchVoice*> (generator.getVoice (i));
        v->setPitchDelta (0.001 * (31 + i));
    }

    runAndCountAllocations (state, [&] (juce::AudioSampleBuffer& b)
    {
        for (int i = 0; i < voiceCount; ++i)
        {
            auto* v = static_cast<BenchVoice*> (generator.getVoice (i));
            v->calculateBlock (0, blockSize);

            for (int c = 0; c < 2; ++c)
                b.addFrom (c, 0, v->getVoiceBuffer(), c, 0, blockSize);
        }
    }, "the plain loop allocated");
}

} // namespace

BENCHMARK (BM_ModulatorSynthRender64Voices);
BENCHMARK (BM_PlainLoopRender64Voices);
