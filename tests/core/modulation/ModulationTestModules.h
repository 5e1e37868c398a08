#pragma once

#include "core/modulation/BufferedChain.h"
#include "core/modulation/ModulatorChain.h"
#include "core/module_model/TestModules.h"

#include <functional>

namespace quor::test
{

/** A voice-start modulator whose note-on value is `value`. */
class TestVoiceStartModulator : public VoiceStartModulator
{
public:
    TestVoiceStartModulator (MainController* mc, const juce::String& id, Mode m, float v = 1.0f, int voices = 256)
        : Modulation (m), VoiceStartModulator (mc, id, voices, m), value (v)
    {
    }

    juce::Identifier getType() const override                   { return "TestVoiceStart"; }
    juce::String getDescription() const override                { return "test voice-start modulator"; }
    float getAttribute (int) const override                     { return 0.0f; }
    void setInternalAttribute (int, float) override             {}
    float calculateVoiceStartValue (const QuorEvent&) override  { return value; }

    float value;
    LiveModuleCount counted;
};

/** A time-variant modulator whose sample k of a block is `shape (k)` (the block's own index). */
class TestTimeVariantModulator : public TimeVariantModulator
{
public:
    TestTimeVariantModulator (MainController* mc, const juce::String& id, Mode m, std::function<float (int)> s)
        : Modulation (m), TimeVariantModulator (mc, id, m), shape (std::move (s))
    {
    }

    juce::Identifier getType() const override                   { return "TestTimeVariant"; }
    juce::String getDescription() const override                { return "test time-variant modulator"; }
    float getAttribute (int) const override                     { return 0.0f; }
    void setInternalAttribute (int, float) override             {}
    void handleQuorEvent (const QuorEvent&) override            {}

    void calculateBlock (int startSample, int numSamples) override
    {
        auto* d = internalBuffer.getWritePointer (0) + startSample;

        for (int i = 0; i < numSamples; ++i)
            d[i] = shape (i);
    }

    std::function<float (int)> shape;
    LiveModuleCount counted;
};

/** An envelope holding `level` on every voice that was started and not stopped; it starts a voice
    with `startValue`.
*/
class TestEnvelope : public EnvelopeModulator
{
public:
    TestEnvelope (MainController* mc, const juce::String& id, Mode m, float l = 1.0f, int voices = 256)
        : Modulation (m), EnvelopeModulator (mc, id, voices, m), level (l), playing ((size_t) voices)
    {
        createStates();
    }

    juce::Identifier getType() const override                   { return "TestEnvelope"; }
    juce::String getDescription() const override                { return "test envelope"; }
    ModulatorState* createSubclassedState (int v) const override    { return new ModulatorState (v); }

    float startVoice (int v) override                           { playing[(size_t) v] = true; return startValue; }
    void stopVoice (int v) override                             { playing[(size_t) v] = false; }
    bool isPlaying (int v) const override                       { return playing[(size_t) v]; }

    void calculateBlock (int startSample, int numSamples) override
    {
        juce::FloatVectorOperations::fill (internalBuffer.getWritePointer (0) + startSample, level, numSamples);
    }

    float level;
    float startValue = 1.0f;
    std::vector<bool> playing;
    LiveModuleCount counted;
};

/** A chain owner: a module that declares its chains to a `BufferedChainArray`. */
class ChainOwner : public Processor
{
public:
    ChainOwner (MainController* mc, int voices = 256) : Processor (mc, "Owner", voices) {}

    ProcessorEditorBody* createEditor() override                { return nullptr; }
    juce::Identifier getType() const override                   { return "ChainOwner"; }
    juce::String getDescription() const override                { return "chain owner"; }
    float getAttribute (int) const override                     { return 0.0f; }
    void setInternalAttribute (int, float) override             {}
    Processor* getChildProcessor (int i) override               { return chains[i].getChain(); }
    const Processor* getChildProcessor (int i) const override   { return const_cast<ChainOwner*> (this)->chains[i].getChain(); }
    int getNumChildProcessors() const override                  { return chains.size(); }

    ModulatorChain::BufferedChainArray chains;
};

/** Starts voice `v` of a chain with a note-on, as a sound generator does. */
inline float startVoiceWithNote (ModulatorChain& c, int v)
{
    c.handleQuorEvent (QuorEvent (QuorEvent::Type::NoteOn, 60, 100, 1));
    return c.startVoice (v);
}

} // namespace quor::test
