#pragma once

#include "core/modulation/Modulator.h"
#include "modules/sound_generators/ModulatorSynth.h"

namespace quor::bench
{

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

/** A generator of bench voices and one sound, at gain 1. */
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

/** `count` note-ons at the block start, notes 30 and up, event ids 1 and up. */
inline EventBuffer makeNotes (int count)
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

} // namespace quor::bench
