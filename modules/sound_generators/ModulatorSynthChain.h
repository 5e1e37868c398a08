#pragma once

#include "core/module_model/Chain.h"
#include "core/modulation/ModulatorFactoryTypes.h"
#include "core/runtime/MidiChannelFilterData.h"
#include "modules/sound_generators/ModulatorSynth.h"
#include "modules/sound_generators/UniformVoiceHandler.h"
#include "resources/MacroControlBroadcaster.h"

#include <memory>

namespace quor
{

/** The container of sound generators and the root of every module tree.

    The frontend creates one root ("Master Chain", 256 voices); the sound generator factory can
    make further ones as child containers. Per host block the root runs its effect chain on the
    host's buffer, then prepares the block's events (timers, transport, MIDI processor chain) and
    hands them to its effects; it renders none of its children, which are still added, prepared,
    counted, reset, killed, saved and restored through it. The root also filters the incoming
    MIDI by channel, owns the eight macro controls, writes the tree-wide sections of the state
    and compiles every script of the tree on request.

    The root is owned by the frontend processor, a nested container by its parent's handler.
    Edits run outside the audio thread under the controller's iterator and audio locks while the
    tree is on air; `renderNextBlock` runs on the audio thread and never allocates or waits.
*/
class ModulatorSynthChain : public ModulatorSynth,
                            public MacroControlBroadcaster,
                            public Chain
{
public:
    /** The edit interface of the child generators. */
    class ModulatorSynthChainHandler : public Chain::Handler
    {
    public:
        explicit ModulatorSynthChainHandler (ModulatorSynthChain& chainToHandle) : chain (chainToHandle) {}

        /** Takes ownership of a sound generator; any other module is refused and left to the caller. */
        void add (Processor* newProcessor, Processor* siblingToInsertBefore) override;
        void remove (Processor* processorToBeRemoved, bool deleteProcessor = true) override;
        Processor* getProcessor (int index) override;
        const Processor* getProcessor (int index) const override;
        int getNumProcessors() const override;

        /** The root deletes its children at once; a nested container hands them to the
            controller's asynchronous module handler.
        */
        void clear() override;

    private:
        ModulatorSynthChain& chain;
    };

    ModulatorSynthChain (MainController* mc, const juce::String& id, int numVoicesToUse);
    ~ModulatorSynthChain() override;

    //==============================================================================
    juce::String getName() const override                       { return "Container"; }
    juce::Identifier getType() const override                   { return "SynthChain"; }
    juce::String getDescription() const override                { return "A container for other Sound generators."; }

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    /** 0 to 3 the internal chains, then the child generators; null beyond the last child. */
    Processor* getChildProcessor (int index) override;
    const Processor* getChildProcessor (int index) const override;
    int getNumChildProcessors() const override                  { return numInternalChains + synths.size(); }

    /** The children's active voices; the chain has none of its own. */
    int getNumActiveVoices() const override;

    void renderNextBlock (juce::AudioSampleBuffer& buffer, const EventBuffer& inputEvents) override;
    void prepareToPlay (double newSampleRate, int samplesPerBlock) override;
    void numSourceChannelsChanged() override;
    void numDestinationChannelsChanged() override               {}
    void resetAllVoices() override;
    void killAllVoices() override;
    bool isRenderingActive() const override;
    void addDefaultGainEnvelope() override                      {}
    bool isMainSynthChain() const override;

    /** Switches the shared voice table of the tree on or off. With a null handler and
        `shouldBeEnabled`, the chain makes its own; every child gets the handler in use.
    */
    void setUniformVoiceHandler (bool shouldBeEnabled, UniformVoiceHandler* handler) override;

    /** Starts compiling every script processor of the tree; returns without waiting. */
    void compileAllScripts();

    //==============================================================================
    // Chain
    Processor* getParentProcessor() override                    { return nullptr; }
    const Processor* getParentProcessor() const override        { return nullptr; }
    Chain::Handler* getHandler() override                       { return &handler; }
    const Chain::Handler* getHandler() const override           { return &handler; }
    void setFactoryType (FactoryType* newFactoryType) override;
    FactoryType* getFactoryType() const override                { return factory.get(); }

    //==============================================================================
    /** Which MIDI channels reach the root; read and written by the frontend's state handling. */
    MidiChannelFilterData& getMidiChannelFilter() noexcept      { return midiChannelFilter; }

    juce::String getPackageName() const                         { return packageName; }
    void setPackageName (const juce::String& newName)           { packageName = newName; }

    int getNumChildSynths() const noexcept                      { return synths.size(); }
    ModulatorSynth* getChildSynth (int index) const noexcept    { return synths[index]; }

private:
    /** Gives a child as many destination channels as the chain has sources (at most 16). */
    void matchChildChannels (ModulatorSynth& child) const;

    std::unique_ptr<UniformVoiceHandler> uniformVoiceHandler;
    MidiChannelFilterData midiChannelFilter;
    EventBuffer filteredEvents;
    ModulatorSynthChainHandler handler;
    const int childVoiceCount;
    juce::OwnedArray<ModulatorSynth> synths;
    std::unique_ptr<FactoryType> factory;
    std::unique_ptr<NoMidiInputConstrainer> noMidiInputConstrainer;
    juce::String packageName;

    JUCE_DECLARE_NON_COPYABLE (ModulatorSynthChain)
};

} // namespace quor
