#pragma once

#include "core/effects/EffectProcessorChain.h"
#include "core/effects/MasterEffectProcessor.h"
#include "core/module_model/TestModules.h"
#include "modules/sound_generators/SendContainer.h"

#include <functional>
#include <string>
#include <vector>

namespace quor::test
{

/** What a test effect does to each sample it processes, and what it reports. */
struct EffectBehaviour
{
    std::function<float (float)> process = [] (float x) { return x; };
    bool tail = false;
    bool suspendable = false;
    int numInternalChains = 0;
};

/** The module boilerplate of the test effects: no attributes, the internal chains as children.
    Every call that reaches the effect is appended to the shared log as "<id>:<call>".
*/
template <class Base>
class TestEffect : public Base
{
public:
    template <class... Args>
    TestEffect (EffectBehaviour b, std::vector<std::string>* logToUse, Args&&... args)
        : Base (std::forward<Args> (args)...),
          behaviour (std::move (b)),
          log (logToUse)
    {
        for (int i = 0; i < behaviour.numInternalChains; ++i)
            this->modChains.addChain (this, "Chain" + juce::String (i));

        this->finaliseModChains();
    }

    ProcessorEditorBody* createEditor() override                { return nullptr; }
    juce::Identifier getType() const override                   { return "TestEffect"; }
    juce::String getDescription() const override                { return "test effect"; }
    float getAttribute (int) const override                     { return 0.0f; }
    void setInternalAttribute (int, float) override             {}
    Processor* getChildProcessor (int) override                 { return nullptr; }
    const Processor* getChildProcessor (int) const override     { return nullptr; }
    int getNumChildProcessors() const override                  { return 0; }

    bool hasTail() const override                               { return behaviour.tail; }
    bool isSuspendedOnSilence() const override                  { return behaviour.suspendable; }
    void voicesKilled() override                                { ++numVoicesKilled; }

    void handleQuorEvent (const QuorEvent& e) override
    {
        note ("event" + std::to_string (e.getEventId()));
        Base::handleQuorEvent (e);
    }

    void processRange (juce::AudioSampleBuffer& buffer, int startSample, int numSamples)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = startSample; i < startSample + numSamples; ++i)
                buffer.setSample (c, i, behaviour.process (buffer.getSample (c, i)));
    }

    void note (const std::string& call)
    {
        if (log != nullptr)
            log->push_back (this->getId().toStdString() + ":" + call);
    }

    EffectBehaviour behaviour;
    std::vector<std::string>* log;
    int numVoicesKilled = 0;
    int numApplyCalls = 0;
    LiveModuleCount counted;
};

class TestMasterEffect : public TestEffect<MasterEffectProcessor>
{
public:
    TestMasterEffect (MainController* mc, const juce::String& id, EffectBehaviour b = {}, std::vector<std::string>* callLog = nullptr)
        : TestEffect<MasterEffectProcessor> (std::move (b), callLog, mc, id)
    {
    }

    void applyEffect (juce::AudioSampleBuffer& buffer, int startSample, int numSamples) override
    {
        ++numApplyCalls;
        note ("whole" + std::to_string (numSamples));
        processRange (buffer, startSample, numSamples);
    }
};

class TestMonoEffect : public TestEffect<MonophonicEffectProcessor>
{
public:
    TestMonoEffect (MainController* mc, const juce::String& id, EffectBehaviour b = {}, std::vector<std::string>* callLog = nullptr)
        : TestEffect<MonophonicEffectProcessor> (std::move (b), callLog, mc, id)
    {
    }

    void applyEffect (juce::AudioSampleBuffer& buffer, int startSample, int numSamples) override
    {
        ++numApplyCalls;
        note ("piece" + std::to_string (numSamples));
        processRange (buffer, startSample, numSamples);
    }
};

class TestVoiceEffect : public TestEffect<VoiceEffectProcessor>
{
public:
    TestVoiceEffect (MainController* mc, const juce::String& id, EffectBehaviour b = {}, std::vector<std::string>* callLog = nullptr)
        : TestEffect<VoiceEffectProcessor> (std::move (b), callLog, mc, id, 8)
    {
    }

    void preRenderCallback (int startSample, int numSamples) override
    {
        note ("preRender");
        VoiceEffectProcessor::preRenderCallback (startSample, numSamples);
    }

    void applyEffect (int voiceIndex, juce::AudioSampleBuffer& voiceBuffer, int startSample, int numSamples) override
    {
        ++numApplyCalls;
        note ("voice" + std::to_string (voiceIndex) + "piece" + std::to_string (numSamples));
        processRange (voiceBuffer, startSample, numSamples);
    }

    void renderNextBlock (juce::AudioSampleBuffer&, int, int numSamples) override
    {
        note ("range" + std::to_string (numSamples));
    }
};

/** A sound generator without voices or sounds that owns effects in tests. */
class TestRoutableSynth : public ModulatorSynth
{
public:
    TestRoutableSynth (MainController* mc, const juce::String& id)
        : ModulatorSynth (mc, id, 8)
    {
        finaliseModChains();
    }

    juce::Identifier getType() const override                   { return "TestRoutableSynth"; }
    juce::String getDescription() const override                { return "test synth"; }
};

/** Fills every sample of the buffer with the value. */
inline void fill (juce::AudioSampleBuffer& b, float value)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        juce::FloatVectorOperations::fill (b.getWritePointer (c), value, b.getNumSamples());
}

/** The module boilerplate of a master effect of its own type for controller tests: no
    attributes, no children and no tail. A subclass only processes.
*/
struct TypedMasterEffect : public MasterEffectProcessor
{
    TypedMasterEffect (MainController* mc, const juce::String& id, const juce::Identifier& typeToUse)
        : MasterEffectProcessor (mc, id), type (typeToUse)
    {
        finaliseModChains();
    }

    ProcessorEditorBody* createEditor() override                { return nullptr; }
    juce::Identifier getType() const override                   { return type; }
    juce::String getDescription() const override                { return "test effect"; }
    float getAttribute (int) const override                     { return 0.0f; }
    void setInternalAttribute (int, float) override             {}
    Processor* getChildProcessor (int) override                 { return nullptr; }
    const Processor* getChildProcessor (int) const override     { return nullptr; }
    int getNumChildProcessors() const override                  { return 0; }
    bool hasTail() const override                               { return false; }

    const juce::Identifier type;
};

} // namespace quor::test
