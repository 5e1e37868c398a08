#pragma once

#include "core/effects/MasterEffectProcessor.h"
#include "core/effects/MonophonicEffectProcessor.h"
#include "core/effects/VoiceEffectProcessor.h"
#include "core/module_model/Chain.h"
#include "core/module_model/FactoryType.h"

#include <atomic>
#include <memory>

namespace quor
{

/** The chain of effects that every sound generator owns (module id "FX").

    It sorts its effects into three lists by kind and renders them at three points of the
    generator's block: voice effects per voice, every effect per rendered range on the summed
    buffer (monophonic effects process there, the others evaluate their modulation), and master
    effects once per block in series on the whole buffer. When the generator kills its voices
    while a master effect has a tail, the chain fades its master effects out and, 0.12 s later,
    back in.

    Owned by its sound generator. The render, voice and event calls run on the audio thread and
    never allocate; `add` and `remove` change the lists under the controller's iterator and audio
    locks, `moveProcessor` and `killMasterEffects` under its audio lock, so the audio thread
    never sees a half-changed list.
*/
class EffectProcessorChain : public Processor,
                             public Chain
{
public:
    /** The chain's edit interface: sorts each effect into the list of its kind. */
    class EffectChainHandler : public Chain::Handler
    {
    public:
        explicit EffectChainHandler (EffectProcessorChain& chainToHandle) : chain (chainToHandle) {}

        /** Takes ownership of an effect; any other module is refused and left to the caller. */
        void add (Processor* newProcessor, Processor* siblingToInsertBefore) override;
        void remove (Processor* processorToBeRemoved, bool deleteProcessor = true) override;

        /** Voice effects first, then monophonic effects, then master effects. */
        Processor* getProcessor (int index) override;
        const Processor* getProcessor (int index) const override;
        int getNumProcessors() const override;

        /** Moves a master effect by `delta` places among the master effects; other effects stay. */
        void moveProcessor (Processor* p, int delta) override;

        void clear() override;

    private:
        EffectProcessorChain& chain;
    };

    EffectProcessorChain (MainController* mc, const juce::String& id, int numVoices, Processor* parent);
    ~EffectProcessorChain() override;

    ProcessorEditorBody* createEditor() override                { return nullptr; }
    juce::Identifier getType() const override                   { return "EffectChain"; }
    juce::String getName() const override                       { return "FX Chain"; }
    juce::String getDescription() const override                { return "chain"; }
    juce::Colour getColour() const override                     { return juce::Colour (0xff3a6666); }
    float getAttribute (int) const override                     { return 1.0f; }
    void setInternalAttribute (int, float) override             {}

    Processor* getChildProcessor (int index) override           { return handler.getProcessor (index); }
    const Processor* getChildProcessor (int index) const override { return handler.getProcessor (index); }
    int getNumChildProcessors() const override                  { return handler.getNumProcessors(); }

    /** Prepares every effect, sizes the dry scratch buffer and derives the tail length. */
    void prepareToPlay (double newSampleRate, int newBlockSize) override;

    Processor* getParentProcessor() override                    { return Processor::getParentProcessor(); }
    const Processor* getParentProcessor() const override        { return Processor::getParentProcessor(); }
    Chain::Handler* getHandler() override                       { return &handler; }
    const Chain::Handler* getHandler() const override           { return &handler; }
    void setFactoryType (FactoryType* newFactoryType) override;
    FactoryType* getFactoryType() const override                { return factory.get(); }

    //==============================================================================
    /** The generator's block, in call order. All audio thread. */
    void handleQuorEvent (const QuorEvent& e);
    void startVoice (int voiceIndex, const QuorEvent& noteOn);
    void preRenderCallback (int startSample, int numSamples);
    void renderVoice (int voiceIndex, juce::AudioSampleBuffer& voiceBuffer, int startSample, int numSamples);
    void renderNextBlock (juce::AudioSampleBuffer& buffer, int startSample, int numSamples);

    /** Runs the master effects that are not soft-bypassed in series on the buffer, then counts
        a running tail down and restores the master effects when it ends.
    */
    void renderMasterEffects (juce::AudioSampleBuffer& buffer);

    void stopVoice (int voiceIndex);
    void reset (int voiceIndex);

    /** When a master effect with a tail is active and no tail runs, fades every active master
        effect out and starts the tail countdown. Takes the controller's audio lock.
    */
    void killMasterEffects();

    /** Ramps the active master effects back in, ends the tail and drops the master effects'
        remaining tails.
    */
    void resetMasterEffects();

    bool hasTailingMasterEffects() const noexcept               { return tailCountdown.load() > 0; }

    /** Ends a running tail countdown, as when the owning generator is switched back on. */
    void clearTailCountdown() noexcept                          { tailCountdown.store (-1); }

    /** True while a voice effect that is not bypassed still sounds for the voice being released. */
    bool hasTailingVoiceEffects() const;

    //==============================================================================
    /** Set by an owner without voices of its own; copied into voice effects when they are added. */
    void setRenderVoiceEffectsMonophonically (bool shouldRenderMonophonically) noexcept { renderVoiceEffectsMonophonically = shouldRenderMonophonically; }

    int getTailLength() const noexcept                          { return tailLength.load(); }
    juce::int64 getTailCountdown() const noexcept               { return tailCountdown.load(); }

    int getNumVoiceEffects() const noexcept                     { return voiceEffects.size(); }
    int getNumMonoEffects() const noexcept                      { return monoEffects.size(); }
    int getNumMasterEffects() const noexcept                    { return masterEffects.size(); }
    VoiceEffectProcessor* getVoiceEffect (int index) const noexcept         { return voiceEffects[index]; }
    MonophonicEffectProcessor* getMonoEffect (int index) const noexcept     { return monoEffects[index]; }
    MasterEffectProcessor* getMasterEffect (int index) const noexcept       { return masterEffects[index]; }

    /** Every effect in order of addition (master effects exchange places when moved). */
    const juce::Array<EffectProcessor*>& getAllEffects() const noexcept     { return allEffects; }

private:
    bool renderVoiceEffectsMonophonically = false;
    std::atomic<juce::int64> tailCountdown { -1 };
    std::atomic<int> tailLength { 22050 };
    juce::AudioSampleBuffer sharedDryBuffer { 2, 0 };
    EffectChainHandler handler { *this };
    juce::OwnedArray<VoiceEffectProcessor> voiceEffects;
    juce::OwnedArray<MasterEffectProcessor> masterEffects;
    juce::OwnedArray<MonophonicEffectProcessor> monoEffects;
    juce::Array<EffectProcessor*> allEffects;
    std::unique_ptr<FactoryType> factory;

    JUCE_DECLARE_NON_COPYABLE (EffectProcessorChain)
};

} // namespace quor
