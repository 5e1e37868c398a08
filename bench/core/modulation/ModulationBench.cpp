#include "core/modulation/BufferedChain.h"
#include "AllocationCounter.h"
#include "tests/TestController.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{

using namespace quor;

constexpr int benchVoices = 256;
constexpr int blockSize = 512;
constexpr double sampleRate = 44100.0;
constexpr float lfoIncrement = 2.0f * juce::MathConstants<float>::pi * 5.0f / (float) sampleRate;

/** A voice-start modulator with a fixed note-on value. */
class FixedVoiceStart : public VoiceStartModulator
{
public:
    FixedVoiceStart (MainController* mc, const juce::String& id, float v)
        : Modulation (GainMode), VoiceStartModulator (mc, id, benchVoices, GainMode), value (v) {}

    juce::Identifier getType() const override                   { return "FixedVoiceStart"; }
    juce::String getDescription() const override                { return "bench"; }
    float getAttribute (int) const override                     { return 0.0f; }
    void setInternalAttribute (int, float) override             {}
    float calculateVoiceStartValue (const QuorEvent&) override  { return value; }

    const float value;
};

/** A 5 Hz sine LFO between 0 and 1. */
class SineLfo : public TimeVariantModulator
{
public:
    explicit SineLfo (MainController* mc) : Modulation (GainMode), TimeVariantModulator (mc, "LFO", GainMode) {}

    juce::Identifier getType() const override                   { return "SineLfo"; }
    juce::String getDescription() const override                { return "bench"; }
    float getAttribute (int) const override                     { return 0.0f; }
    void setInternalAttribute (int, float) override             {}
    void handleQuorEvent (const QuorEvent&) override            {}

    void calculateBlock (int startSample, int numSamples) override
    {
        auto* d = internalBuffer.getWritePointer (0) + startSample;

        for (int i = 0; i < numSamples; ++i)
        {
            d[i] = 0.5f + 0.5f * std::sin (phase);
            phase += lfoIncrement;
        }
    }

    float phase = 0.0f;
};

/** A per-voice linear decay from 1 towards 0. */
class DecayEnvelope : public EnvelopeModulator
{
public:
    explicit DecayEnvelope (MainController* mc)
        : Modulation (GainMode), EnvelopeModulator (mc, "Env", benchVoices, GainMode), levels ((size_t) benchVoices, 1.0f)
    {
        createStates();
    }

    juce::Identifier getType() const override                   { return "DecayEnvelope"; }
    juce::String getDescription() const override                { return "bench"; }
    ModulatorState* createSubclassedState (int v) const override    { return new ModulatorState (v); }
    bool isPlaying (int) const override                         { return true; }

    void calculateBlock (int startSample, int numSamples) override
    {
        auto& level = levels[(size_t) getCurrentVoice()];
        auto* d = internalBuffer.getWritePointer (0) + startSample;

        for (int i = 0; i < numSamples; ++i)
        {
            d[i] = level;
            level = level > 0.0f ? level - 1.0e-6f : 1.0f;
        }
    }

    std::vector<float> levels;
};

class Owner : public Processor
{
public:
    explicit Owner (MainController* mc) : Processor (mc, "Owner", benchVoices) {}

    ProcessorEditorBody* createEditor() override                { return nullptr; }
    juce::Identifier getType() const override                   { return "Owner"; }
    juce::String getDescription() const override                { return "bench"; }
    float getAttribute (int) const override                     { return 0.0f; }
    void setInternalAttribute (int, float) override             {}
    Processor* getChildProcessor (int) override                 { return nullptr; }
    const Processor* getChildProcessor (int) const override     { return nullptr; }
    int getNumChildProcessors() const override                  { return 0; }

    ModulatorChain::BufferedChainArray chains;
};

/** Renders every voice's gain into `out`, reading the record's output or its constant. */
void renderVoices (benchmark::State& state, bool withTimeVariantModulation)
{
    test::TestController mc;
    Owner owner (&mc);
    owner.chains.addChain (&owner, "Gain");
    owner.chains.finalise();

    auto& record = owner.chains[0];
    auto& chain = *record.getChain();
    chain.getHandler()->add (new FixedVoiceStart (&mc, "Velocity", 0.8f), nullptr);
    chain.getHandler()->add (new FixedVoiceStart (&mc, "Key", 0.6f), nullptr);

    if (withTimeVariantModulation)
    {
        chain.getHandler()->add (new SineLfo (&mc), nullptr);
        chain.getHandler()->add (new DecayEnvelope (&mc), nullptr);
    }

    owner.chains.prepareToPlay (sampleRate, blockSize);
    chain.handleQuorEvent (QuorEvent (QuorEvent::Type::NoteOn, 60, 100, 1));

    for (int v = 0; v < benchVoices; ++v)
        record.startVoice (v);

    std::vector<float> out ((size_t) blockSize);
    const bench::AllocationCounter allocationCounter;

    for (auto _ : state)
    {
        record.calculateMonophonicModulationValues (0, blockSize);

        for (int v = 0; v < benchVoices; ++v)
        {
            record.calculateModulationValuesForVoice (v, 0, blockSize);

            if (auto* values = record.getOutput())
                juce::FloatVectorOperations::copy (out.data(), values, blockSize);
            else
                juce::FloatVectorOperations::fill (out.data(), record.constantValue, blockSize);

            benchmark::DoNotOptimize (out.data());
        }

        benchmark::ClobberMemory();
    }

    state.counters["allocations"] = benchmark::Counter ((double) allocationCounter.getNumAllocations());
    state.SetItemsProcessed (state.iterations() * benchVoices * blockSize);
}

/** The same values computed sample by sample for every voice, without buffers or constants. */
void naiveVoices (benchmark::State& state, bool withTimeVariantModulation)
{
    std::vector<float> out ((size_t) blockSize);
    std::vector<float> levels ((size_t) benchVoices, 1.0f);
    const float voiceStart[] = { 0.8f, 0.6f };
    float phase = 0.0f;

    for (auto _ : state)
    {
        for (int v = 0; v < benchVoices; ++v)
        {
            auto p = phase;
            auto& level = levels[(size_t) v];

            for (int i = 0; i < blockSize; ++i)
            {
                auto value = voiceStart[0] * voiceStart[1];

                if (withTimeVariantModulation)
                {
                    value *= 0.5f + 0.5f * std::sin (p);
                    value *= level;
                    p += lfoIncrement;
                    level = level > 0.0f ? level - 1.0e-6f : 1.0f;
                }

                out[(size_t) i] = value;
            }

            benchmark::DoNotOptimize (out.data());
        }

        phase += lfoIncrement * blockSize;
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations() * benchVoices * blockSize);
}

void BM_VoiceStartOnlyBufferedChain (benchmark::State& state)   { renderVoices (state, false); }
void BM_VoiceStartOnlyNaive (benchmark::State& state)           { naiveVoices (state, false); }
void BM_LfoAndEnvelopeBufferedChain (benchmark::State& state)   { renderVoices (state, true); }
void BM_LfoAndEnvelopeNaive (benchmark::State& state)           { naiveVoices (state, true); }

} // namespace

BENCHMARK (BM_VoiceStartOnlyBufferedChain);
BENCHMARK (BM_VoiceStartOnlyNaive);
BENCHMARK (BM_LfoAndEnvelopeBufferedChain);
BENCHMARK (BM_LfoAndEnvelopeNaive);
