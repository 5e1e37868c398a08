#pragma once

#include "core/effects/EffectProcessorChain.h"
#include "core/midi/MidiProcessorChain.h"
#include "core/modulation/BufferedChain.h"
#include "core/module_model/ProcessorDocumentation.h"
#include "core/module_model/RoutableProcessor.h"
#include "core/runtime/EventBuffer.h"
#include "modules/sound_generators/ModulatorSynthVoice.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bitset>
#include <memory>

namespace quor
{

class UniformVoiceHandler;

/** The base of every sound generator: a JUCE synthesiser (voices, sounds, pedals), a module
    (identity, attributes, state, bypass) and a routing-matrix owner in one.

    Every generator owns four internal chains: a MIDI processor chain, a gain and a pitch
    modulation chain and an effect chain. Per block it copies the events, adds its timer and
    transport events, runs its MIDI chain, renders its voices between the event timestamps
    (starting, stopping, stealing and fading them), runs its effect chain and mixes the result
    through its routing matrix into the caller's buffer.

    Owned by the chain of its container (the root synth chain by the frontend). Built, prepared,
    restored and edited outside the audio thread; `renderNextBlock` and everything it calls run on
    the audio thread and never allocate or wait (more than 31 routed channels excepted). The
    attributes, the timers and the soft-bypass flag are atomic because scripts and the message
    thread set them while the audio thread reads them.
*/
class ModulatorSynth : public juce::Synthesiser,
                       public Processor,
                       public RoutableProcessor
{
public:
    enum SpecialParameters
    {
        Gain = 0,
        Balance,
        VoiceLimit,
        KillFadeTime,
        numModulatorSynthParameters
    };

    enum InternalChains
    {
        MidiChainIndex = 0,
        GainChainIndex,
        PitchChainIndex,
        EffectChainIndex,
        numInternalChains
    };

    /** Behind the module's own four editor states. */
    enum EditorStates
    {
        OverviewFolded = 4,
        MidiProcessorShown,
        GainModulationShown,
        PitchModulationShown,
        EffectChainShown,
        numModulatorSynthEditorStates
    };

    static constexpr int maxVoices = 256;
    static constexpr int numSynthTimers = 4;
    static constexpr int clockRasterOff = 4095;

    /** A fixed list of up to 256 pointers in the order they were added, of which at most 255
        are counted. Never allocates.
    */
    template <class T>
    struct FixedList
    {
        static constexpr int maxEntries = 255;

        bool contains (const T* item) const noexcept
        {
            return std::find (items.begin(), items.begin() + num, item) != items.begin() + num;
        }

        /** Appends unless the list is full; false when the item was dropped. */
        bool add (T* item) noexcept
        {
            if (num >= maxEntries)
                return false;

            items[(size_t) num++] = item;
            return true;
        }

        void addIfNotAlreadyThere (T* item) noexcept
        {
            if (! contains (item))
                add (item);
        }

        /** Removes the item; the last entry takes its place. */
        void remove (const T* item) noexcept
        {
            for (int i = 0; i < num; ++i)
            {
                if (items[(size_t) i] == item)
                {
                    items[(size_t) i] = items[(size_t) --num];
                    return;
                }
            }
        }

        void truncate (int newSize) noexcept                        { num = juce::jlimit (0, num, newSize); }
        void clear() noexcept                                       { num = 0; }
        bool isEmpty() const noexcept                               { return num == 0; }
        int size() const noexcept                                   { return num; }
        T** begin() noexcept                                        { return items.data(); }
        T** end() noexcept                                          { return items.data() + num; }
        T* const* begin() const noexcept                            { return items.data(); }
        T* const* end() const noexcept                              { return items.data() + num; }
        T* operator[] (int i) const noexcept                        { return items[(size_t) i]; }

        std::array<T*, maxVoices> items {};
        int num = 0;
    };

    using VoiceList = FixedList<ModulatorSynthVoice>;
    using SoundList = FixedList<ModulatorSynthSound>;

    /** Fills the sounds-to-start list for a note-on in place of the generator's own test of
        every sound. Audio thread.
    */
    class SoundCollectorBase
    {
    public:
        virtual ~SoundCollectorBase() = default;
        virtual void collectSounds (const QuorEvent& e, SoundList& soundsToStart) = 0;
    };

    /** The parameter and chain rows of every sound generator. */
    struct Documentation : public ProcessorDocumentation
    {
        Documentation();
    };

    ModulatorSynth (MainController* mc, const juce::String& id, int numVoicesToUse);
    ~ModulatorSynth() override;

    //==============================================================================
    // JUCE synthesiser entry points
    void noteOn (int midiChannel, int midiNoteNumber, float velocity) override;
    juce::SynthesiserVoice* findVoiceToSteal (juce::SynthesiserSound* soundToPlay, int midiChannel,
                                             int midiNoteNumber) const override;

    // The pedal and all-notes-off handling of JUCE's synthesiser, without its lock, so that the
    // audio thread never waits here. Channels outside 1 ... 16 are ignored.
    void allNotesOff (int midiChannel, bool allowTailOff) override;
    void handleSustainPedal (int midiChannel, bool isDown) override;
    void handleSostenutoPedal (int midiChannel, bool isDown) override;
    void handleSoftPedal (int, bool) override                   {}

    //==============================================================================
    // Module
    std::unique_ptr<ProcessorDocumentation> createDocumentation() const override;
    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;
    float getAttribute (int index) const override;
    void setInternalAttribute (int index, float newValue) override;
    float getDefaultValue (int index) const override;
    Processor* getChildProcessor (int index) override;
    const Processor* getChildProcessor (int index) const override;
    int getNumChildProcessors() const override                  { return numInternalChains; }
    int getNumInternalChains() const override                   { return numInternalChains; }
    ProcessorEditorBody* createEditor() override                { return nullptr; }
    juce::Colour getColour() const override                     { return juce::Colour (0xff414141); }
    void prepareToPlay (double newSampleRate, int samplesPerBlock) override;
    void setBypassed (bool shouldBeBypassed, dispatch::DispatchType t) override;

    using Processor::getSampleRate;

    /** The number of voice objects the generator holds. */
    using juce::Synthesiser::getNumVoices;

    /** The number of voices that were started and not yet released. */
    virtual int getNumActiveVoices() const                      { return activeVoices.num - pendingRemovalVoices.num; }

    /** The voice count the generator was built with. */
    int getVoiceAmount() const noexcept                         { return Processor::getNumVoices(); }

    //==============================================================================
    // Routing matrix owner
    void numSourceChannelsChanged() override;
    void numDestinationChannelsChanged() override;

    //==============================================================================
    // Block rendering (audio thread)

    /** Renders one block of the generator into the output buffer, with the block's events. */
    virtual void renderNextBlock (juce::AudioSampleBuffer& outputBuffer, const EventBuffer& inputEvents);

    /** Copies the events, adds timer and transport events and runs the MIDI processor chain; every
        event then lies below numSamples.
    */
    void preprocessEventBuffer (const EventBuffer& inputEvents, int numSamples);

    virtual void preVoiceRendering (int startSample, int numSamples);
    void renderActiveVoices (int startSample, int numSamples);
    void postVoiceRendering (int startSample, int numSamples);
    void calculateVoiceModulation (ModulatorSynthVoice* voice, int startSample, int numSamples);
    virtual void updatePeakMeters (int numSamples);

    void processEvent (const QuorEvent& e);
    virtual void handleQuorEvent (const QuorEvent& e);
    void handleNoteOnEvent (const QuorEvent& e);
    virtual void handleNoteOffEvent (const QuorEvent& e);

    /** Fills the sounds-to-start list for the note-on and returns its length (at most 255). */
    virtual int collectSoundsToBeStarted (const QuorEvent& e);
    virtual bool soundCanBePlayed (ModulatorSynthSound* sound, int midiChannel, int midiNoteNumber, float velocity);

    /** Makes room for `numSoundsToStart` voices within the effective voice limit; true when a
        voice had to go.
    */
    virtual bool handleVoiceLimit (int numSoundsToStart);
    int killOldestVoice (bool fadeAllowed);
    int killVoiceAndSiblings (ModulatorSynthVoice* v, bool fadeAllowed);
    virtual void handleRetriggeredNote (ModulatorSynthVoice* v);

    /** Tells the modulation and effect chains that the voice starts for this event. */
    virtual void preStartVoice (int voiceIndex, const QuorEvent& e);
    void startVoiceWithEvent (ModulatorSynthVoice* v, ModulatorSynthSound* s, const QuorEvent& e);

    void addSynthTimerEvents (int timerIndex, int numSamples);

    //==============================================================================
    // Voices

    /** Resets every voice at once and the master effects after them. */
    virtual void resetAllVoices();

    /** Fades every active voice out with the kill fade (a group member asks its group). */
    virtual void killAllVoices();

    /** False while soft-bypassed; otherwise whether a voice sounds or a master effect tails. */
    virtual bool isRenderingActive() const;

    /** Stores the limit (clamped to 2 ... 256) and derives the effective limit. */
    virtual void setVoiceLimit (int newVoiceLimit);
    int getVoiceLimit() const noexcept                          { return voiceLimit.load(); }
    int getEffectiveVoiceLimit() const noexcept                 { return effectiveVoiceLimit.load(); }

    /** Adds a "DefaultEnvelope" to the gain chain when it holds no envelope yet. */
    virtual void addDefaultGainEnvelope();

    /** False for generators whose voices start without a gain envelope. */
    virtual bool needsGainEnvelope() const                      { return true; }

    virtual void clearInternalBuffer();

    /** Keeps the shared voice table of the root chain, or drops it. */
    virtual void setUniformVoiceHandler (bool shouldBeEnabled, UniformVoiceHandler* handler);
    UniformVoiceHandler* getUniformVoiceHandler() const noexcept;

    //==============================================================================
    // Timers and clock events (any thread)

    /** Starts (interval in seconds above 0) or stops (0) one of the four synth timers. */
    void setSynthTimerInterval (int timerIndex, double intervalSeconds);
    double getSynthTimerInterval (int timerIndex) const noexcept;
    void stopSynthTimers() noexcept;

    /** The grid of song-position events that the root chain sends while the host plays:
        2^exponent events per quarter, `clockRasterOff` for none.
    */
    void setClockRasterExponent (int exponent) noexcept         { clockRasterExponent.store (exponent); }

    //==============================================================================
    // Access
    ModulatorChain* getGainChain() const noexcept               { return gainChain; }
    ModulatorChain* getPitchChain() const noexcept              { return pitchChain; }
    MidiProcessorChain* getMidiProcessorChain() const noexcept  { return midiProcessorChain.get(); }
    EffectProcessorChain* getEffectChain() const noexcept       { return effectChain.get(); }
    ModulatorChain::BufferedChainArray& getModChains() noexcept { return modChains; }

    /** The events of the block being rendered; master effects read them while they process. */
    EventBuffer& getEventBuffer() noexcept                      { return eventBuffer; }

    juce::AudioSampleBuffer& getInternalBuffer() noexcept       { return internalBuffer; }
    bool isInternalBufferClear() const noexcept                 { return internalBufferIsClear; }

    ModulatorSynthVoice* getVoice (int index) const;
    ModulatorSynthVoice* getLastStartedVoice() const noexcept   { return lastStartedVoice; }
    const VoiceList& getActiveVoices() const noexcept           { return activeVoices; }
    const VoiceList& getPendingRemovalVoices() const noexcept   { return pendingRemovalVoices; }

    /** Called by a voice that became free; it is taken out of the active list later. */
    void addToPendingRemoval (ModulatorSynthVoice* v) noexcept  { pendingRemovalVoices.addIfNotAlreadyThere (v); }

    /** The synth group that holds this generator, or null. */
    ModulatorSynth* getGroup() const noexcept                   { return parentGroup; }
    void setGroup (ModulatorSynth* g) noexcept                  { parentGroup = g; }

    /** Internal chains (0 MIDI, 1 gain, 2 pitch, 3 effects) that the generator skips. */
    void disableChain (int chainIndex, bool shouldBeDisabled)   { disabledChains.set ((size_t) chainIndex, shouldBeDisabled); }
    bool isChainDisabled (int chainIndex) const                 { return disabledChains.test ((size_t) chainIndex); }

    /** Replaces the sound collector under the audio lock while the generator is on air. */
    void setSoundCollector (std::unique_ptr<SoundCollectorBase> newCollector);

    float getBalance (bool getRightChannelGain) const noexcept
    {
        return getRightChannelGain ? rightBalanceGain.load() : leftBalanceGain.load();
    }

    void setIconColour (juce::Colour c) noexcept                { iconColour = c.getARGB(); }
    juce::Colour getIconColour() const noexcept                 { return juce::Colour (iconColour.load()); }

    bool isSoftBypassed() const noexcept                        { return softBypassed.load(); }
    bool isPitchBufferFilled() const noexcept                   { return pitchBufferFilled; }
    float getMidiInputActivity() const noexcept                 { return midiInputActivity; }

    void setKillRetriggeredNote (bool shouldKill) noexcept      { killRetriggeredNotes.store (shouldKill); }
    bool isKillingRetriggeredNotes() const noexcept             { return killRetriggeredNotes.load(); }

    bool areModChainsFinalised() const noexcept                 { return modChainsFinalised; }

    /** Gain 0 when the gain byte is -100 dB or less, else the decibels as a factor. */
    static float getEventGainFactor (const QuorEvent& e) noexcept;

protected:
    /** Makes the declared modulation chains; every concrete constructor calls it once, after it
        registered chains of its own behind the gain and pitch chains.
    */
    void finaliseModChains();

    /** Recomputes the kill-fade factor from the stored fade time and gives it to every voice. */
    void updateKillFadeFactor();

    ModulatorChain::BufferedChainArray modChains;
    ModulatorChain* gainChain = nullptr;
    ModulatorChain* pitchChain = nullptr;

    juce::AudioSampleBuffer internalBuffer;
    bool internalBufferIsClear = false;
    juce::AudioSampleBuffer scratchBuffers[2];

    EventBuffer eventBuffer;
    VoiceList activeVoices, pendingRemovalVoices;
    SoundList soundsToStart;
    ModulatorSynthVoice* lastStartedVoice = nullptr;
    bool pitchBufferFilled = false;

private:
    friend class ModulatorSynthVoice;
    friend class ModulatorSynthGroupVoice;

    void removePendingVoices() noexcept;
    void renderRange (int startSample, int numSamples);
    void addTransportEvents (int numSamples);
    void handleVolumeFade (const QuorEvent& e);
    void handlePitchFade (const QuorEvent& e);
    int resetVoiceAndSiblings (ModulatorSynthVoice* v);
    void applyMonophonicGain (int startSample, int numSamples);
    void mixIntoOutput (juce::AudioSampleBuffer& outputBuffer, float* const* channels, int numChannels, int numSamples);
    void handleDisplayValues (float* const* channels, int numChannels, const juce::AudioSampleBuffer& outputBuffer, int numSamples);
    bool isRootSynthChain() const;

    /** Gives every routable effect as many channels as the generator has sources (at most 16). */
    void matchEffectChannels();
    void resizeBuffer (juce::AudioSampleBuffer& b, int numChannels, int newBlockSize);

    std::unique_ptr<MidiProcessorChain> midiProcessorChain;
    std::unique_ptr<EffectProcessorChain> effectChain;
    std::unique_ptr<SoundCollectorBase> soundCollector;
    juce::WeakReference<UniformVoiceHandler> uniformVoiceHandler;
    std::bitset<numInternalChains> disabledChains;
    ModulatorSynth* parentGroup = nullptr;
    std::bitset<17> pedalsDown;

    std::atomic<float> gain { 0.25f };
    std::atomic<float> balance { 0.0f };
    std::atomic<float> leftBalanceGain { 1.0f }, rightBalanceGain { 1.0f };
    std::atomic<int> voiceLimit { -1 };
    std::atomic<int> effectiveVoiceLimit { 0 };
    std::atomic<float> killFadeTime { 20.0f };
    std::atomic<juce::uint32> iconColour { 0 };

    std::array<std::atomic<double>, numSynthTimers> timerIntervals {};
    std::array<std::atomic<double>, numSynthTimers> nextTimerCallbackTimes {};
    std::atomic<bool> synthTimersActive { false };

    std::atomic<int> clockRasterExponent { clockRasterOff };
    int lastClockGridIndex = -1;
    bool wasPlayingInLastBuffer = false;

    float midiInputActivity = 0.0f;
    bool needsGainEnvelopeFlag = true;
    std::atomic<bool> killRetriggeredNotes { true };
    std::atomic<bool> softBypassed { false };
    bool modChainsFinalised = false;

    JUCE_DECLARE_NON_COPYABLE (ModulatorSynth)
};

} // namespace quor
