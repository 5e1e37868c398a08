#pragma once

#include "core/modulation/Modulator.h"
#include "core/module_model/Chain.h"
#include "core/module_model/FactoryType.h"

#include <array>
#include <atomic>
#include <functional>

namespace quor
{

/** The modulators of one modulation target of a module (the gain or pitch of a sound generator,
    a parameter of an effect, a time of an envelope). It owns them, combines the voice-start
    modulators of a voice into one value, starts and stops voices in its envelopes and passes
    events on. Per-block evaluation is `BufferedChain`'s work.

    The chain is itself an envelope modulator, so chains nest. Its handler keeps, beside the full
    list, ready-sorted lists of the active (not bypassed) modulators by kind; the audio thread
    reads only those, through `ActiveListsReader`, and never waits for the threads that edit them.

    Edits (`add`, `remove`, `clear`, mode changes) run on the message or script thread; voice
    operations, events and evaluation on the audio thread.
*/
class ModulatorChain : public Chain,
                       public EnvelopeModulator
{
public:
    class ModulatorChainHandler;
    class BufferedChain;
    class BufferedChainArray;

    /** The currently active modulators by kind, in chain order. */
    struct ActiveLists
    {
        static constexpr int maxPerKind = 32;

        template <class T, int N>
        struct List
        {
            const T* begin() const noexcept     { return items.data(); }
            const T* end() const noexcept       { return items.data() + num; }
            bool isEmpty() const noexcept       { return num == 0; }

            std::array<T, N> items {};
            int num = 0;
        };

        List<VoiceStartModulator*, maxPerKind> voiceStart;
        List<TimeVariantModulator*, maxPerKind> timeVariant;
        List<EnvelopeModulator*, maxPerKind> envelopes;
        List<Modulator*, 3 * maxPerKind> all;
        List<EnvelopeModulator*, maxPerKind> monophonicEnvelopes;

        bool hasActiveVoiceStartMods() const noexcept       { return ! voiceStart.isEmpty(); }
        bool hasActiveTimeVariantMods() const noexcept      { return ! timeVariant.isEmpty(); }
        bool hasActiveEnvelopes() const noexcept            { return ! envelopes.isEmpty(); }
        bool hasActiveMonophonicEnvelopes() const noexcept  { return ! monophonicEnvelopes.isEmpty(); }
        bool hasActiveMods() const noexcept                 { return ! all.isEmpty(); }
    };

    /** Read access to the active lists for as long as it lives; never waits. Audio thread. */
    class ActiveListsReader;

    ModulatorChain (MainController* mc, const juce::String& id, int voiceCount, Mode m, Processor* parent);
    ~ModulatorChain() override;

    //==============================================================================
    Processor* getParentProcessor() override;
    const Processor* getParentProcessor() const override;
    Chain::Handler* getHandler() override;
    const Chain::Handler* getHandler() const override;
    void setFactoryType (FactoryType* newFactoryType) override;
    FactoryType* getFactoryType() const override                { return factory.get(); }

    juce::String getName() const override                       { return "Modulator Chain"; }
    juce::Identifier getType() const override                   { return "ModulatorChain"; }
    juce::String getDescription() const override                { return "chain"; }
    ProcessorEditorBody* createEditor() override                { return nullptr; }
    juce::Colour getColour() const override;
    void prepareToPlay (double newSampleRate, int samplesPerBlock) override;
    void setMode (Mode newMode, juce::NotificationType n = juce::dontSendNotification) override;
    int getNumChildProcessors() const override;
    Processor* getChildProcessor (int index) override;
    const Processor* getChildProcessor (int index) const override;
    void reset (int voiceIndex) override;
    void handleQuorEvent (const QuorEvent& e) override;
    void allNotesOff() override;
    bool isPlaying (int voiceIndex) const override;
    float startVoice (int voiceIndex) override;
    void stopVoice (int voiceIndex) override;
    void setInternalAttribute (int, float) override             {}
    float getAttribute (int) const override                     { return -1.0f; }
    ModulatorState* createSubclassedState (int) const override  { return nullptr; }
    void calculateBlock (int, int) override                     {}
    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    //==============================================================================
    /** The active voice-start modulators combined for one voice. Audio thread. */
    float getConstantVoiceValue (int voiceIndex) const noexcept;

    /** Called with every active modulator and event right after the modulator saw the event. */
    void setPostEventFunction (std::function<void (Modulator*, const QuorEvent&)> f);

    void setTableValueConverter (std::function<juce::String (float)> converter);

    ModulatorChainHandler& getModulatorHandler() noexcept       { return *handler; }

    /** The product of the active monophonic envelopes' start values of the last started voice. */
    float getMonophonicEnvelopeStartValue() const noexcept      { return monophonicStartValue; }

    bool isVoiceStartChain() const noexcept                     { return voiceStartOnly; }
    /** A voice-start chain offers only voice-start modulators through its factory. */
    void setIsVoiceStartChain (bool shouldBe);

    /** The chain's voice-start value of voice `i` at its last start. */
    float getVoiceConstant (int voiceIndex) const noexcept;

    static juce::String getGainValueText (float value);
    static juce::String getPitchValueText (float value);

private:
    friend class ModulatorChainHandler;

    /** A new factory for the mode, without constrainer. */
    void installFactoryType (Mode m);

    std::function<void (Modulator*, const QuorEvent&)> postEventFunction;
    juce::BigInteger activeVoices;
    std::unique_ptr<FactoryType> factory;
    std::unique_ptr<ModulatorChainHandler> handler;
    juce::OwnedArray<VoiceStartModulator> voiceStartModulators;
    juce::OwnedArray<EnvelopeModulator> envelopeModulators;
    juce::OwnedArray<TimeVariantModulator> timeVariantModulators;
    juce::OwnedArray<Modulator> otherModulators;
    juce::Array<Modulator*> allModulators;
    juce::WeakReference<Processor> parentProcessor;
    juce::Identifier chainIdentifier;
    std::array<float, 256> voiceConstants;
    float monophonicStartValue = 1.0f;
    bool voiceStartOnly = false;
};

//==============================================================================
/** The edit interface of a modulator chain and keeper of its active lists.

    The lists are double-buffered: an edit builds the inactive copy from the chain order, the
    bypass states and the monophonic flags, then publishes it with one atomic store. Before an
    edit reuses a copy, and again after it published the new one, it waits until no reader holds
    the other copy, so a modulator that left the lists may be deleted once the edit returns;
    readers never wait. Edits are
    serialised by the handler's own lock, which the audio thread never takes, so modulators must
    not be bypassed from the audio thread.

    A chain holds at most 32 modulators of each kind (voice-start, time-variant, envelope);
    `addModulator` refuses more with a failed result, and `add` then deletes the refused module
    and reports the failure on the console.
*/
class ModulatorChain::ModulatorChainHandler : public Chain::Handler,
                                              public Processor::BypassListener
{
public:
    explicit ModulatorChainHandler (ModulatorChain& c);
    ~ModulatorChainHandler() override;

    void add (Processor* newProcessor, Processor* siblingToInsertBefore) override;
    void remove (Processor* processorToBeRemoved, bool deleteProcessor = true) override;
    Processor* getProcessor (int index) override;
    const Processor* getProcessor (int index) const override;
    int getNumProcessors() const override;
    void clear() override;
    void bypassStateChanged (Processor* p, bool isBypassed) override;

    /** Adds the modulator, taking ownership on success; refuses a 33rd modulator of a kind and
        then leaves the modulator to the caller.
    */
    juce::Result addModulator (Modulator* newModulator, Processor* siblingToInsertBefore);

    std::function<juce::String (float)> tableValueConverter;

private:
    friend class ModulatorChain::ActiveListsReader;

    /** Rebuilds the inactive copy of the lists and publishes it. Call under `writeLock`. */
    void rebuildActiveLists();

    ModulatorChain& chain;
    juce::CriticalSection writeLock;
    ActiveLists lists[2];
    std::atomic<int> current { 0 };
    std::atomic<int> numReaders[2] {};
};

//==============================================================================
class ModulatorChain::ActiveListsReader
{
public:
    explicit ActiveListsReader (const ModulatorChain& c) noexcept;
    ~ActiveListsReader();

    const ActiveLists* operator->() const noexcept      { return lists; }
    const ActiveLists& operator*() const noexcept       { return *lists; }

private:
    ModulatorChainHandler& handler;
    int index = 0;
    const ActiveLists* lists = nullptr;

    JUCE_DECLARE_NON_COPYABLE (ActiveListsReader)
};

} // namespace quor
