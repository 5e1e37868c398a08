#pragma once

#include "core/controller/GlobalScriptCompileBroadcaster.h"
#include "core/controller/OverlayMessageBroadcaster.h"
#include "core/controller/SimpleReadWriteLock.h"
#include "core/midi/TempoListener.h"
#include "core/runtime/EventBuffer.h"
#include "core/runtime/MasterClock.h"
#include "dsp_graph/core/NodePropertyRegistry.h"
#include "scripting/api/NeuralNetwork.h"
#include "ui/complex_data/MultiChannelAudioBuffer.h"
#include "ui/widgets/ThreadWithQuasiModalProgressWindow.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>

namespace juce
{
    class ApplicationCommandManager;
    class AudioProcessor;

    namespace dsp { template <typename SampleType> class Oversampling; }
}

namespace quor
{

template <typename... Ps> class LambdaBroadcaster;

class AutoSaver;
class ControlledObject;
class CustomKeyboardState;
class DebugLogger;
class EventIdHandler;
class ExpansionHandler;
class GlobalQuorLookAndFeel;
class JavascriptThreadPool;
class MidiControllerAutomationHandler;
class ModuleStateManager;
class ModulatorSynthChain;
class PooledUIUpdater;
class QuorRLottieManager;
class RLottieManager;

}

namespace dravix
{
    class OpaqueNode;
}

namespace quor
{

namespace dispatch
{
    class RootObject;

    namespace library
    {
        class CustomAutomationSourceManager;
        class ProcessorHandler;
    }
}

/** The hub of one plug-in instance.

    Exactly one exists per instance: the frontend processor derives from it and builds it first,
    before the module tree. It creates, owns and finally tears down every runtime service of the
    instance (the notification layer, the script and sample threads, the locks, the kill-state
    handler, the console, the preset and automation handlers, fonts and look-and-feel, the debug
    logger) and runs the audio blocks the host hands over. The module tree's root is supplied by
    the derived class.

    Construction and destruction run on the message thread. The accessors may be called from any
    thread; what each service allows is stated on the service.
*/
class MainController : public GlobalScriptCompileBroadcaster,
                       public OverlayMessageBroadcaster,
                       public ThreadWithQuasiModalProgressWindow::Holder,
                       private juce::Timer
{
public:
    class BlockChunker;
    class CodeHandler;
    class GlobalAsyncModuleHandler;
    class KillStateHandler;
    class LockFreeDispatcher;
    class PluginBypassHandler;
    class ProcessorChangeHandler;
    class SampleManager;
    class UserPresetHandler;

    /** A typeface that the interface can use by id, with the advance width of the characters
        32 to 126 at height 1 (every other entry is 0), for measuring text without a font.
    */
    struct CustomTypeface
    {
        CustomTypeface (juce::Typeface::Ptr t = nullptr, juce::Identifier i = {});

        /** The id, or the typeface's own name when the id is empty. */
        juce::String getName() const;

        juce::Typeface::Ptr typeface;
        juce::Identifier id;
        float widths[128] = {};
    };

    MainController();
    ~MainController() override;

    /** The root of the module tree, supplied by the derived class. */
    virtual ModulatorSynthChain* getMainSynthChain() = 0;
    virtual const ModulatorSynthChain* getMainSynthChain() const = 0;

    /** The controller built last in this process, or null once any controller has been
        destroyed. Message thread only; dialogs use it to pick their look-and-feel.
    */
    static MainController* getMostRecentController() noexcept;

    //==============================================================================
    KillStateHandler& getKillStateHandler() noexcept                    { return *killStateHandler; }
    const KillStateHandler& getKillStateHandler() const noexcept        { return *killStateHandler; }
    SampleManager& getSampleManager() const noexcept                    { return *sampleManager; }
    JavascriptThreadPool& getJavascriptThreadPool() const noexcept      { return *javascriptThreadPool; }
    PooledUIUpdater* getGlobalUIUpdater() const noexcept                { return globalUIUpdater.get(); }
    DebugLogger& getDebugLogger() const noexcept                        { return *debugLogger; }
    CodeHandler& getConsoleHandler() noexcept                           { return *codeHandler; }
    LockFreeDispatcher& getLockFreeDispatcher() noexcept                { return *lockFreeDispatcher; }
    dispatch::RootObject& getRootDispatcher() noexcept                  { return *rootDispatcher; }
    dispatch::library::ProcessorHandler& getProcessorHandler() noexcept { return *processorHandler; }
    dispatch::library::CustomAutomationSourceManager& getCustomAutomationSourceManager() noexcept { return *customAutomationSourceManager; }
    MasterClock& getMasterClock() noexcept                              { return *masterClock; }
    EventIdHandler& getEventHandler() noexcept                          { return *eventIdHandler; }
    UserPresetHandler& getUserPresetHandler() noexcept                  { return *userPresetHandler; }
    ModuleStateManager& getModuleStateManager() noexcept                { return *moduleStateManager; }
    MidiControllerAutomationHandler& getMacroManagerAutomation() noexcept { return *midiAutomationHandler; }
    ExpansionHandler& getExpansionHandler() noexcept                    { return *expansionHandler; }

    /** Null while the controller is still building the services that come before it. */
    ExpansionHandler* getExpansionHandlerIfCreated() noexcept           { return createdExpansionHandler; }
    CustomKeyboardState& getKeyboardState() noexcept                    { return *keyboardState; }
    GlobalAsyncModuleHandler& getGlobalAsyncModuleHandler() noexcept    { return *asyncModuleHandler; }
    ProcessorChangeHandler& getProcessorChangeHandler() noexcept        { return *processorChangeHandler; }
    juce::UndoManager* getControlUndoManager() noexcept                 { return controlUndoManager.get(); }
    juce::UndoManager& getMainUndoManager() noexcept                    { return mainUndoManager; }
    juce::ApplicationCommandManager& getCommandManager() noexcept       { return *commandManager; }
    GlobalQuorLookAndFeel& getGlobalLookAndFeel() noexcept              { return *mainLookAndFeel; }
    const juce::Font& getGlobalFont() const noexcept                    { return globalFont; }
    juce::DynamicObject::Ptr getGlobalVariableObject() const noexcept   { return globalVariableObject; }
    juce::DynamicObject::Ptr getPlayHeadObject() const noexcept         { return playHeadObject; }

    /** The audio lock: held by the block processing while it renders, and by any other thread
        that changes what the audio thread reads. Its lock kind is `AudioLock`.
    */
    juce::CriticalSection& getLock() const noexcept                     { return processLock; }

    /** The lock that module iterators are built under; its lock kind is `IteratorLock`. */
    juce::CriticalSection& getIteratorLock() const noexcept             { return iteratorLock; }

    EventBuffer& getMasterEventBuffer() noexcept                        { return masterEventBuffer; }
    EventBuffer& getOutputEventBuffer() noexcept                        { return outputEventBuffer; }
    SimpleReadWriteLock& getOutputEventLock() noexcept                  { return outputEventLock; }

    /** Set by the frontend processor before its final clearing: deferred work then runs at once. */
    void setIsBeingDeleted() noexcept                                   { teardown = true; }
    bool isBeingDeleted() const noexcept                                { return teardown; }

    bool isLoadingPreset() const noexcept                               { return presetLoading; }
    void setLoadingPreset (bool isLoading) noexcept                     { presetLoading = isLoading; }

    bool hasUnsavedChanges() const noexcept                             { return unsavedChanges; }
    void setUnsavedChanges (bool hasChanges) noexcept                   { unsavedChanges = hasChanges; }

    ModulatorSynthChain* getMacroChain() const noexcept                 { return macroChain; }
    void setMacroChain (ModulatorSynthChain* chain) noexcept            { macroChain = chain; }

    juce::Array<CustomTypeface>& getCustomTypefaces() noexcept          { return customTypefaces; }
    const CustomTypeface& getDefaultFont() const noexcept               { return defaultFont; }

    NeuralNetwork::Holder& getNeuralNetworks() noexcept                 { return neuralNetworks; }

    /** Whether master effects fade their soft bypass in and out; off while a
        `ScopedSoftBypassDisabler` lives. Any thread.
    */
    bool areSoftBypassRampsAllowed() const noexcept                     { return allowSoftBypassRamps.load(); }

    //==============================================================================
    /** Tells every registered controlled object that is still alive, in registration order,
        that the instance is shutting down (`ControlledObject::onControllerShutdown`), then empties
        the list, so each object hears it at most once. The frontend processor calls it first
        thing in its destructor, before the module tree goes; the controller's own destructor
        calls it again. Called on the thread that destroys the instance.
    */
    void notifyShutdown();

    /** Removes every entry of the registered-object list that refers to the object; with a null
        object, every entry whose object is gone. Any thread but the audio thread.
    */
    void unregisterControlledObject (ControlledObject* object);

    //==============================================================================
    /** The running time: seconds of audio processed since the controller started. Sound
        generators stamp voice starts and schedule their timers with it. Any thread.
    */
    double getUptime() const noexcept                                   { return uptime.load(); }

    /** Moves the running time on by one processed chunk; nothing while the host sample rate is
        not known. Called by the block processing on the audio thread.
    */
    void advanceUptime (int numSamples, double rate) noexcept
    {
        // Only the block processing writes it: a release store spares the audio thread the
        // fence of a sequentially consistent one on every chunk.
        if (rate > 0.0)
            uptime.store (uptime.load (std::memory_order_relaxed) + numSamples / rate, std::memory_order_release);
    }

    /** The tempo in force in beats per minute: the host's, the end user's global tempo or 120.
        Any thread.
    */
    double getBpm() const noexcept                                      { return bpm.load(); }

    /** Registers the listener once for tempo, transport and resync callbacks; held weakly.
        Then, also when it was registered already, tells it the tempo (120 while there is none),
        the signature and the transport of the last chunk, on the calling thread. Takes the audio
        lock, so not on the audio thread.
    */
    void addTempoListener (TempoListener* listener);

    /** Unregisters the listener under the audio lock; null removes the entries whose listener
        is gone.
    */
    void removeTempoListener (TempoListener* listener);

    /** Whether the listener is registered for tempo callbacks. Any thread but the audio thread. */
    bool isTempoListenerRegistered (TempoListener* listener) const;

    /** Registers the listener once for beat and grid callbacks; held weakly. Nothing is called on
        it here. Takes the audio lock, so not on the audio thread.
    */
    void addMusicalUpdateListener (TempoListener* listener);

    /** Unregisters the listener under the audio lock; null removes the entries whose listener
        is gone.
    */
    void removeMusicalUpdateListener (TempoListener* listener);

    //==============================================================================
    /** Installs the script's look-and-feel object, or with null removes it: the main
        look-and-feel becomes a script-driven one, or the framework's global one again when a
        script-driven one was in place. Message thread.
    */
    void setCurrentScriptLookAndFeel (juce::ReferenceCountedObject* newLaf) override;

    /** The animation manager, created and initialised on the first request. Message thread. */
    juce::WeakReference<RLottieManager> getRLottieManager();

    /** The typeface of the first entry whose id (or, without one, typeface name) is the name. */
    static juce::Typeface::Ptr findCustomTypeface (const juce::Array<CustomTypeface>& list, const juce::String& name);

    /** The width of the text in an embedded font from the stored character widths: per
        character its width (0 for control characters and anything beyond 126) plus the
        kerning, times the size. An unknown font measures with the default entry. Message thread.
    */
    float getStringWidthFromEmbeddedFont (const juce::String& text, const juce::String& fontName, float fontSize, float kerning) const;

    /** The font for a name: "Default" is the global font (13 high whatever the size), an
        embedded typeface by id, else the name without " Bold" and " Italic", styled by them.
        Message thread.
    */
    juce::Font getFontFromString (const juce::String& fontName, float fontSize) const;

    /** Connects the compiled node to every runtime source of the instance (the neural networks),
        or disconnects it. Called with the preset-loading locks held; not on the audio thread.
    */
    void connectNodeToRuntimeTargets (dravix::OpaqueNode& node, bool add);

    //==============================================================================
    /** Replaces the whole module tree with the one stored in the tree: a "Processor" tree of
        type "SynthChain" or an "extended_snippet" that holds one. A tree of another type is
        ignored; an invalid tree is refused with a message and the current tree stays. Message
        thread.
    */
    void loadModuleTreePreset (const juce::ValueTree& v);

    /** Clears the controller and builds the tree from the preset on the sample loading thread
        while the voices are silenced (at once on the calling thread before the first block). The
        sample manager's preload message shows the progress. Any thread but the audio thread.
    */
    void loadPresetInternal (const juce::ValueTree& v);

    /** Tears the module tree down to an empty root chain and resets every per-preset service,
        on the sample loading thread with the voices silenced; at once on the calling thread
        while the instance is being destroyed or before the first block. Any thread but the
        audio thread.
    */
    void clearPreset();

    /** Kills the voices of every sound generator through the kill-state handler. Any thread but
        the audio thread.
    */
    void allNotesOff (bool immediately);

    //==============================================================================
    /** The entry for every host block: it cuts the block into chunks and processes each. */
    BlockChunker& getBlockChunker() noexcept                            { return *blockChunker; }

    PluginBypassHandler& getPluginBypassHandler() noexcept              { return *bypassHandler; }

    /** Derives every size and rate of the block path from the host's rate and block size,
        re-prepares the module tree and announces the new buffer settings on the console. A rate
        or block size that is not positive is ignored. Called by the frontend's prepare, after a
        change of the oversampling factor and after a new maximum block size; not on the audio
        thread.
    */
    void prepareToPlay (double sampleRate, int blockSize);

    /** Chooses the oversampling factor for the minimum processing rate and, when it or the
        channel count changed, hands the rebuild of the oversampler to the sample loading thread.
        @returns true when a rebuild was handed on.
    */
    bool refreshOversampling();

    /** Sizes the working buffer used when the root chain has more than two channels; it never
        shrinks. Not on the audio thread; takes the audio lock.
    */
    void updateMultiChannelBuffer (int numChannels);

    /** Renders one chunk, no longer than the chunk limit: kill-state fades, transport and
        tempo, the module tree and the outgoing MIDI. Audio thread only (or the offline render
        thread); never allocates or waits.
    */
    void processChunk (juce::AudioSampleBuffer& buffer, juce::MidiBuffer& midiMessages);

    /** Stores the upper bound of one processing call (held to 16 ... 512) and prepares again
        when the host has prepared. Not on the audio thread.
    */
    void setMaximumBlockSize (int newBlockSize);
    int getMaximumBlockSize() const noexcept                            { return maximumBlockSize; }

    /** Stores the lowest internal sample rate wanted (held to 1 ... 384000) and returns whether
        that starts a change of the oversampling. Not on the audio thread.
    */
    bool setMinimumSamplerate (double newMinimumRate);
    double getMinimumSamplerate() const noexcept                        { return minimumSamplerate; }

    int getOversamplingFactor() const noexcept                          { return oversamplingFactor; }

    /** The largest host block that is processed in one piece; 0 before the first preparation. */
    int getChunkLimit() const noexcept                                  { return juce::jmin (maximumBlockSize.load(), hostBlockSize.load()); }

    /** The block size and sample rate of the last preparation, at the host's rate. */
    int getOriginalBufferSize() const noexcept                          { return hostBlockSize; }
    double getOriginalSamplerate() const noexcept                       { return hostSampleRate; }

    /** The largest chunk and the rate at which the module tree runs (host values times the
        oversampling factor); -1 before the first preparation.
    */
    int getProcessingBlockSize() const noexcept                         { return processingBlockSize.load(); }
    double getProcessingSampleRate() const noexcept                     { return processingSampleRate; }

    /** The position in host samples of the chunk being processed inside its host block. */
    int getChunkOffset() const noexcept                                 { return chunkOffset; }

    /** The load of the last chunks in percent of the block duration (peak with decay). */
    float getCpuUsage() const noexcept                                  { return cpuUsage.load(); }

    /** The host block size copied when the last chunk started to render, and that start in
        seconds of the high-resolution clock.
    */
    int getMeasuredBlockSize() const noexcept                           { return measuredBlockSize.load(); }
    double getBlockStartTime() const noexcept                           { return blockStartTime.load(); }

    /** True when called on the audio thread inside the rendering of a chunk. */
    bool isInsideAudioRendering() const noexcept
    {
        return inRender.load() && renderThread.load() == juce::Thread::getCurrentThreadId();
    }

    /** Whether the transport of the last chunk played. Any thread. */
    bool isPlaying() const noexcept                                     { return playing.load(); }

    /** The transport of the last chunk. Audio thread. */
    const juce::AudioPlayHead::CurrentPositionInfo& getLastPosInfo() const noexcept { return lastPosInfo; }

    const juce::AudioSampleBuffer& getMultiChannelBuffer() const noexcept { return multiChannelBuffer; }

    /** Sends the processing sample rate and block size after each preparation. */
    LambdaBroadcaster<double, int>& getSpecBroadcaster() noexcept       { return *specBroadcaster; }

    /** Sends the length of an incoming chunk whenever it differs from the last one, on the
        audio thread, so its listener functions must be real-time safe. Configured with the
        pooled updater (see `LambdaBroadcaster` on the audio thread); a send that meets a listener
        change of another thread reaches the listeners on the next pooled tick instead.
    */
    LambdaBroadcaster<int>& getBlockSizeBroadcaster() noexcept          { return *blockSizeBroadcaster; }

    /** The factor by which sound generators multiply their read increment at note start. */
    double getGlobalPitchFactor() const noexcept                        { return globalPitchFactor.load(); }

    /** Sets the factor to 2^(semitones / 12), semitones clamped to -12 ... 12. Any thread. */
    void setGlobalPitchFactor (double semitones) noexcept
    {
        globalPitchFactor.store (std::pow (2.0, juce::jlimit (-12.0, 12.0, semitones) / 12.0));
    }

private:
    friend class ControlledObject;
    friend class ScopedSoftBypassDisabler;

    void timerCallback() override;

    /** The part of `clearPreset` that runs with the voices silenced. */
    void resetPresetState();

    // Steps of `processChunk`; audio thread, under the audio lock.
    void processTransport (int numSamples);
    void updateTempo (double hostTempo, double positionTempo);
    void notifyTempoListeners (const juce::AudioPlayHead::CurrentPositionInfo& newPosition, const MasterClock::GridInfo& grid);
    void renderModuleTree (juce::AudioSampleBuffer& buffer, int numSamples);
    void sendOutgoingMidi (juce::MidiBuffer& midiMessages, int numSamples);

    /** Appends a weak reference to the object; called by its constructor. */
    void registerControlledObject (ControlledObject* object);

    // The members are built in this order and destroyed in reverse; see the constructor for
    // what each starts.
    bool teardown = false;
    std::atomic<double> uptime { 0.0 };
    std::unique_ptr<MasterClock> masterClock;
    MultiChannelAudioBuffer::XYZPool::Ptr xyzPool;
    std::unique_ptr<QuorRLottieManager> lottieManager;
    // Changed by the constructors and destructors of registering objects on any thread but the
    // audio thread, and emptied by the shutdown walk: the lock keeps them apart.
    juce::CriticalSection registeredObjectsLock;
    juce::Array<juce::WeakReference<ControlledObject>> registeredObjects;
    std::unique_ptr<PooledUIUpdater> globalUIUpdater;
    std::unique_ptr<dispatch::RootObject> rootDispatcher;
    std::unique_ptr<dispatch::library::ProcessorHandler> processorHandler;
    std::unique_ptr<dispatch::library::CustomAutomationSourceManager> customAutomationSourceManager;
    std::unique_ptr<PluginBypassHandler> bypassHandler;
    std::unique_ptr<LambdaBroadcaster<double, int>> specBroadcaster;
    std::unique_ptr<LambdaBroadcaster<int>> blockSizeBroadcaster;

    struct PreviewState
    {
        juce::AudioSampleBuffer buffer;
        double position = -1.0;
        double playbackRatio = 1.0;
        float fadeGain = 1.0f;
        bool fading = false;
    } preview;

    std::atomic<bool> allowSoftBypassRamps { true };
    mutable juce::CriticalSection processLock;
    mutable juce::CriticalSection iteratorLock;
    std::unique_ptr<juce::UndoManager> controlUndoManager;
    std::unique_ptr<JavascriptThreadPool> javascriptThreadPool;
    std::unique_ptr<BlockChunker> blockChunker;
    std::unique_ptr<CodeHandler> codeHandler;
    bool presetLoading = false;
    EventBuffer eventBuffer, masterEventBuffer, outputEventBuffer;
    SimpleReadWriteLock outputEventLock;
    std::unique_ptr<EventIdHandler> eventIdHandler;
    std::unique_ptr<LockFreeDispatcher> lockFreeDispatcher;
    std::unique_ptr<ModuleStateManager> moduleStateManager;
    std::unique_ptr<UserPresetHandler> userPresetHandler;
    std::unique_ptr<ProcessorChangeHandler> processorChangeHandler;
    std::unique_ptr<GlobalAsyncModuleHandler> asyncModuleHandler;
    std::unique_ptr<CustomKeyboardState> keyboardState;
    juce::AudioSampleBuffer multiChannelBuffer;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MainController)

    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler;
    double minimumSamplerate = 0.0;
    // Written by the preparation, read by the audio thread.
    std::atomic<int> maximumBlockSize { 512 }, oversamplingFactor { 1 }, hostBlockSize { 0 };
    std::atomic<double> hostSampleRate { 0.0 };
    juce::Array<CustomTypeface> customTypefaces;
    CustomTypeface defaultFont;
    juce::ValueTree embeddedFonts { "CustomFonts" };
    juce::DynamicObject::Ptr globalVariableObject;
    juce::DynamicObject::Ptr playHeadObject;
    ExpansionHandler* createdExpansionHandler = nullptr;   // set once the handler below exists
    std::unique_ptr<SampleManager> sampleManager;
    std::unique_ptr<ExpansionHandler> expansionHandler;
    std::function<void()> previewCallback;
    ModulatorSynthChain* macroChain = nullptr;
    std::unique_ptr<MidiControllerAutomationHandler> midiAutomationHandler;
    std::unique_ptr<KillStateHandler> killStateHandler;
    std::atomic<int> processingBlockSize { -1 };
    std::atomic<int> measuredBlockSize { 0 };
    int lastBlockSize = 0;
    juce::AudioPlayHead::CurrentPositionInfo lastPosInfo;
    std::atomic<double> noGlobalTempo { -1.0 };
    // Bound by the preparation, which a preset load may run while the audio thread starts a block.
    std::atomic<const std::atomic<double>*> globalTempo { &noGlobalTempo };   // the end user's tempo once prepared
    int chunkOffset = 0;
    std::unique_ptr<juce::ApplicationCommandManager> commandManager;
    std::unique_ptr<GlobalQuorLookAndFeel> mainLookAndFeel;
    juce::Font globalFont;
    juce::UndoManager mainUndoManager { 30000, 30 };
    std::unique_ptr<AutoSaver> autoSaver;
    std::unique_ptr<DebugLogger> debugLogger;
    std::atomic<juce::AudioProcessor*> audioProcessor { nullptr };
    std::atomic<float> cpuUsage { 0.0f };
    std::atomic<bool> inRender { false };
    std::atomic<juce::Thread::ThreadID> renderThread { nullptr };
    std::atomic<double> bpm { 120.0 };
    std::atomic<double> globalPitchFactor { 1.0 };
    juce::Array<juce::WeakReference<TempoListener>> tempoListeners;          // changed under processLock
    juce::Array<juce::WeakReference<TempoListener>> musicalUpdateListeners;  // changed under processLock
    std::atomic<bool> playing { false };
    bool unsavedChanges = false;
    NeuralNetwork::Holder neuralNetworks;
    std::atomic<double> processingSampleRate { -1.0 };
    std::atomic<double> blockStartTime { 0.0 };
    dravix::NodePropertyRegistry::Handle nodePropertyRegistry;

    JUCE_DECLARE_NON_COPYABLE (MainController)
};

} // namespace quor
