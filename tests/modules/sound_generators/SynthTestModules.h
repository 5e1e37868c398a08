#pragma once

#include "core/controller/GlobalSettingManager.h"
#include "core/controller/KillStateHandler.h"
#include "core/module_model/TestModules.h"
#include "modules/sound_generators/ModulatorSynth.h"

namespace quor::test
{

/** A sound for every note, channel and velocity unless narrowed. */
class TestSound : public ModulatorSynthSound
{
public:
    bool appliesToNote (int n) override                         { return notes.contains (n); }
    bool appliesToChannel (int c) override                      { return channel == 0 || c == channel; }
    bool appliesToVelocity (int v) override                     { return velocities.contains (v); }

    juce::Range<int> notes { 0, 128 };
    juce::Range<int> velocities { 0, 128 };
    int channel = 0;
};

/** A voice that writes `level` times the generator's gain modulation into both channels of its
    buffer; its pitch delta is 1 at the start.
*/
class TestVoice : public ModulatorSynthVoice
{
public:
    TestVoice (ModulatorSynth* owner, int index)
        : ModulatorSynthVoice (owner, index)
    {
        voiceBuffer.setSize (2, 0);
    }

    void startNote (int note, float velocity, juce::SynthesiserSound* s, int wheel) override
    {
        ModulatorSynthVoice::startNote (note, velocity, s, wheel);
        pitchDelta = 1.0;
        ++numStarts;
    }

    void calculateBlock (int startSample, int numSamples) override
    {
        auto& gain = getOwnerSynth()->getModChains()[0];

        for (int c = 0; c < voiceBuffer.getNumChannels(); ++c)
        {
            auto* d = voiceBuffer.getWritePointer (c, startSample);

            for (int i = 0; i < numSamples; ++i)
                d[i] = level * (gain.output != nullptr ? gain.output[startSample + i] : gain.constantValue);
        }

        renderedSamples += numSamples;
    }

    float level = 1.0f;
    int numStarts = 0;
    int renderedSamples = 0;
};

/** A sound generator with `numVoices` test voices and one test sound. */
class TestSoundGenerator : public ModulatorSynth
{
public:
    TestSoundGenerator (MainController* mc, const juce::String& id, int voiceCount = 8, bool envelopeNeeded = false)
        : ModulatorSynth (mc, id, voiceCount), needsEnvelope (envelopeNeeded)
    {
        for (int i = 0; i < voiceCount; ++i)
            addVoice (new TestVoice (this, i));

        sound = new TestSound();
        addSound (sound);
        finaliseModChains();
    }

    juce::Identifier getType() const override                   { return "TestSoundGenerator"; }
    juce::String getDescription() const override                { return "test sound generator"; }
    bool needsGainEnvelope() const override                     { return needsEnvelope; }

    TestVoice* getTestVoice (int index) const                   { return static_cast<TestVoice*> (getVoice (index)); }

    const bool needsEnvelope;
    TestSound* sound = nullptr;
};

/** A controller whose user settings can be changed, as the frontend processor's. */
struct SettingsTestController : public ModuleTestController,
                                public GlobalSettingManager
{
};

/** Lets voices start: the kill state leaves its starting state as after the first block. */
inline void startAudio (MainController& mc)
{
    mc.getKillStateHandler().advanceBlockState();
}

inline QuorEvent makeNoteOn (int note, int velocity, int timestamp, int eventId, int channel = 1)
{
    QuorEvent e (QuorEvent::Type::NoteOn, (juce::uint8) note, (juce::uint8) velocity, (juce::uint8) channel);
    e.setTimestamp (timestamp);
    e.setEventId (eventId);
    return e;
}

inline QuorEvent makeNoteOff (int note, int timestamp, int eventId, int channel = 1)
{
    QuorEvent e (QuorEvent::Type::NoteOff, (juce::uint8) note, 0, (juce::uint8) channel);
    e.setTimestamp (timestamp);
    e.setEventId (eventId);
    return e;
}

} // namespace quor::test
