#pragma once

#include "core/module_model/Chain.h"
#include "core/module_model/FactoryType.h"
#include "modules/sound_generators/ModulatorSynth.h"
#include "modules/sound_generators/ModulatorSynthGroupVoice.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>

namespace quor
{

/** Keeps containers out of a synth group: refuses "SynthChain", "GlobalModulatorContainer" and
    "SynthGroup". Owned by the group's factory; used outside the audio thread.
*/
class SynthGroupConstrainer : public FactoryType::Constrainer
{
public:
    SynthGroupConstrainer();

    bool allowType (const juce::Identifier& typeId) override;
    juce::String getDescription() const override                { return "No container modules"; }

private:
    juce::Array<FactoryType::ProcessorEntry> excludedTypes;
};

/** Lets a group child's effect chain take only the effects a group voice can render: types whose
    id contains "poly" (in any case) and "StereoFX". Owned by the child's effect factory; used
    outside the audio thread.
*/
class SynthGroupFXConstrainer : public FactoryType::Constrainer
{
public:
    bool allowType (const juce::Identifier& typeId) override;
    juce::String getDescription() const override                { return "Only Polyphonic FX"; }
};

//==============================================================================
/** A container sound generator whose voices drive the voices of up to eight child generators:
    every note plays one group voice, which starts voices in the children and mixes them as
    several detuned and panned copies (unisono), optionally with frequency modulation, where the
    output of one child (the modulator) drives the pitch of another (the carrier). The group's
    own gain, pitch and effect chains apply to the mix; its "Detune Mod" and "Spread Mod" chains
    modulate the unisono detune and spread.

    Created by the sound generator factory and owned by its container's chain; the group owns
    its children. Attributes are set from the message or script thread; the FM check is handed to
    the kill-state handler and runs on the sample loading thread under the audio lock. Handler
    edits run outside the audio thread under the controller's iterator and audio locks (while on
    air). The rendering is the generator's, on the audio thread, with the group voices; a child
    voice that finds no free voice at note start resets all voices, which takes the audio lock on
    the audio thread in that one failure case.
*/
class ModulatorSynthGroup : public ModulatorSynth,
                            public Chain
{
public:
    enum SpecialParameters
    {
        EnableFM = ModulatorSynth::numModulatorSynthParameters,
        CarrierIndex,
        ModulatorIndex,
        UnisonoVoiceAmount,
        UnisonoDetune,
        UnisonoSpread,
        ForceMono,
        KillSecondVoices,
        numSynthGroupParameters
    };

    enum InternalChains
    {
        DetuneModulation = ModulatorSynth::numInternalChains,
        SpreadModulation,
        numGroupInternalChains
    };

    static constexpr int maxChildren = 8;

    /** The records of the detune and spread chains in `modChains`. */
    static constexpr int detuneRecord = 2;
    static constexpr int spreadRecord = 3;

    /** The slot of the "other" sender that tells about the FM set-up and the children. */
    static constexpr int fmStateSlot = 4;

    /** The group's edit interface of its children. */
    class ModulatorSynthGroupHandler : public Chain::Handler
    {
    public:
        explicit ModulatorSynthGroupHandler (ModulatorSynthGroup& groupToHandle) : group (groupToHandle) {}

        /** Takes ownership of a sound generator and appends it. A module that is no sound
            generator, a ninth child (reported on the console) and a sampler whose voice count
            the user refuses to change are not added and stay with the caller.
        */
        void add (Processor* newProcessor, Processor* siblingToInsertBefore) override;
        void remove (Processor* processorToBeRemoved, bool deleteProcessor = true) override;
        Processor* getProcessor (int index) override;
        const Processor* getProcessor (int index) const override;
        int getNumProcessors() const override;

        /** Removes every child the way `remove` does, then deletes it. */
        void clear() override;

    private:
        /** Everything of a removal but the listeners, the FM check and the deletion. */
        void removeChild (ModulatorSynth* child);

        ModulatorSynthGroup& group;
    };

    /** The parameter and chain rows of the group. */
    struct Documentation : public ProcessorDocumentation
    {
        Documentation();
    };

    /** Asks whether to go on (true) or not; gets a title and a text. */
    using Confirmer = std::function<bool (const juce::String& title, const juce::String& text)>;

    /** Shows a message with a title and a text. */
    using Notifier = std::function<void (const juce::String& title, const juce::String& text)>;

    ModulatorSynthGroup (MainController* mc, const juce::String& id, int numVoicesToUse);
    ~ModulatorSynthGroup() override;

    //==============================================================================
    std::unique_ptr<ProcessorDocumentation> createDocumentation() const override;
    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;
    float getAttribute (int index) const override;
    void setInternalAttribute (int index, float newValue) override;
    float getDefaultValue (int index) const override;

    /** 0 to 5 the internal chains (MIDI, gain, pitch, effects, detune, spread), then the
        children; null beyond the last child.
    */
    Processor* getChildProcessor (int index) override;
    const Processor* getChildProcessor (int index) const override;
    int getNumChildProcessors() const override                  { return numGroupInternalChains + children.size(); }
    int getNumInternalChains() const override                   { return numGroupInternalChains; }

    /** The child voices that the active group voices hold. */
    int getNumActiveVoices() const override;

    void preVoiceRendering (int startSample, int numSamples) override;
    void handleQuorEvent (const QuorEvent& e) override;
    void prepareToPlay (double newSampleRate, int samplesPerBlock) override;
    void resetAllVoices() override;

    /** Fades out every active group voice and every child voice it started. */
    void killAllVoices() override;

    /** Asks every enabled child for its sounds of the note; the group starts its one sound. */
    int collectSoundsToBeStarted (const QuorEvent& e) override;
    void clearInternalBuffer() override;
    void handleRetriggeredNote (ModulatorSynthVoice* v) override;

    /** Makes room in the group and in every child asked for the note; true when some voice had
        to go.
    */
    bool handleVoiceLimit (int numSoundsToStart) override;

    juce::String getName() const override                       { return "Synthesiser Group"; }
    juce::Identifier getType() const override                   { return "SynthGroup"; }
    juce::String getDescription() const override                { return "A container for other Sound generators that allows FM and other additional synthesis types."; }

    //==============================================================================
    // Chain
    Chain::Handler* getHandler() override                       { return &handler; }
    const Chain::Handler* getHandler() const override           { return &handler; }
    FactoryType* getFactoryType() const override                { return factory.get(); }
    void setFactoryType (FactoryType* newFactoryType) override;
    Processor* getParentProcessor() override                    { return nullptr; }
    const Processor* getParentProcessor() const override        { return nullptr; }

    //==============================================================================
    /** Works out whether FM can run: it is enabled and the carrier and modulator numbers name
        two different children. Takes the audio lock while the group is on air.
    */
    void checkFmState();

    bool isFmCorrectlySetup() const noexcept                    { return fmCorrectlySetup.load(); }
    int getCarrierIndex() const noexcept                        { return carrierIndex.load(); }
    int getModulatorIndex() const noexcept                      { return modulatorIndex.load(); }

    /** The child with number k, counted from 1, or null. */
    ModulatorSynth* getChildSynth (int number) const noexcept;
    int getNumChildSynths() const noexcept                      { return children.size(); }

    ModulatorSynth* getCarrier() const noexcept                 { return getChildSynth (carrierIndex.load()); }
    ModulatorSynth* getFmModulator() const noexcept             { return getChildSynth (modulatorIndex.load()); }

    ModulatorSynthGroupVoice* getGroupVoice (int index) const noexcept;

    /** The child sound counts of the last note-on. */
    struct ChildSoundCount
    {
        ModulatorSynth* child = nullptr;
        int numSounds = 0;
    };

    int getNumChildSoundCounts() const noexcept                 { return numChildSoundCounts; }
    const ChildSoundCount& getChildSoundCount (int index) const noexcept { return childSoundCounts[(size_t) index]; }

    /** Replaces the question asked before a sampler's voice count is changed to the group's; by
        default the answer is yes without asking.
    */
    void setConfirmer (Confirmer newConfirmer);

    /** Replaces how the group reports that it removed a child's effects; by default the report
        goes to the controller's console.
    */
    void setNotifier (Notifier newNotifier);

private:
    friend class ModulatorSynthGroupVoice;

    /** Hands `checkFmState` to the kill-state handler and tells the "other" sender. */
    void deferFmCheck();
    void sendFmStateChange();

    /** The number of child voices free within the child's voice limit. */
    static int getNumFreeVoices (const ModulatorSynth& s) noexcept;

    std::array<ChildSoundCount, 256> childSoundCounts {};
    int numChildSoundCounts = 0;

    ModulatorChain* detuneChain = nullptr;
    ModulatorChain* spreadChain = nullptr;

    std::atomic<bool> forceMono { false };
    std::atomic<bool> fmEnabled { false };
    std::atomic<bool> fmCorrectlySetup { false };
    std::atomic<int> modulatorIndex { -1 };
    std::atomic<int> carrierIndex { -1 };
    std::atomic<bool> carrierIsSampler { false };
    std::atomic<int> unisonoVoiceAmount { 1 };
    std::atomic<double> unisonoDetuneAmount { 0.0 };
    std::atomic<float> unisonoSpreadAmount { 1.0f };
    std::atomic<bool> killSecondVoices { true };

    ModulatorSynthGroupHandler handler;
    const int groupVoiceCount;
    juce::BigInteger enabledChildren;
    juce::OwnedArray<ModulatorSynth> children;
    std::unique_ptr<FactoryType> factory;

    Confirmer confirmer;
    Notifier notifier;
    bool destroying = false;

    JUCE_DECLARE_NON_COPYABLE (ModulatorSynthGroup)
};

} // namespace quor
