#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

namespace quor
{

class MainController;
class Processor;
class QuorEvent;

/** The optional diagnostic log that a user switches on to report audio problems.

    While a log runs, "Debuglog.txt" (or a numbered sibling) in the log folder receives a header,
    a description of the machine and then the records that producers make: failed checks of
    audio data and assertions, priority inversions, performance warnings, sample-rate and
    block-size changes, events, control changes of the front interface and free texts. Producers
    only queue a record; every 200 ms a timer on the message thread (the flush) takes the queued
    records, turns them into text and appends them to the file. After 200 failures and
    performance warnings the checks stop recording until the next start.

    Apart from the log, it writes a recording of the output that a producer hands over to the
    user's desktop as a WAV file, so that a user can send what a problem sounded like.

    Owned by the main controller. Starting, stopping, the flush, the dump of a recording, the
    listeners and every notification belong to the message thread. The producers may be called
    from any thread, the audio thread included: they never wait, lock, allocate or touch a file.
    Each claims one slot of a queue that was allocated at construction (256 failures, 256 texts,
    256 events, 256 performance warnings, 16 audio-setting changes); a record that finds its
    queue full is dropped, and the next flush writes how many were dropped. `logParameterChange`
    is the exception: it is called by control callbacks (message or scripting thread) and may
    allocate and wait for a lock. Handing over a recording is not for the audio thread either.
*/
class DebugLogger : public juce::Timer
{
public:
    /** What went wrong; the codes are stored in records. */
    enum class FailureType : int
    {
        Empty = 0,
        SampleRateChange,
        Assertion,
        BufferSizeChange,
        PerformanceWarning,
        BurstLeft,
        BurstRight,
        ClickLeft,
        ClickRight,
        AudioThreadWasLocked,
        Discontinuity,
        PriorityInversion,
        SampleLoadingError,
        StreamingFailure,
        SoftBypassFailure,
        numFailureTypes
    };

    /** Where in the processing a record was made. Producers pass these codes; the logger stores
        them and prints their names.
    */
    enum class Location : int
    {
        Empty = 0,
        MainRenderCallback,
        SynthChainRendering,
        SynthPreVoiceRendering,
        SynthPostVoiceRenderingGainMod,
        SynthPostVoiceRendering,
        SynthRendering,
        TimerCallback,
        SynthVoiceRendering,
        MultiMicSampleRendering,
        SampleRendering,
        SampleLoaderPreFillVoiceBufferRead,
        SampleLoaderPreFillVoiceBufferWrite,
        SampleLoaderPostFillVoiceBuffer,
        SampleLoaderPostFillVoiceBufferWrapped,
        SampleVoiceBufferFill,
        SampleVoiceBufferFillPost,
        SampleLoaderReadOperation,
        MasterEffectRendering,
        ConvolutionRendering,
        VoiceEffectRendering,
        ScriptFXRendering,
        ScriptFXRenderingPost,
        ModulatorChainVoiceRendering,
        ModulatorChainTimeVariantRendering,
        DspInstanceRendering,
        DspInstanceRenderingPost,
        NoteOnCallback,
        NoteOffCallback,
        ScriptMidiEventCallback,
        SampleStart,
        DeleteOneSample,
        DeleteAllSamples,
        AddOneSample,
        AddMultipleSamples,
        SampleMapLoading,
        SampleMapLoadingFromFile,
        SamplePreloadThread,
        numLocations
    };

    // The record kinds, defined in DebugLoggerMessages.h.
    struct Message;
    struct Failure;
    struct StringMessage;
    struct ParameterChange;
    struct PerformanceWarning;
    struct AudioSettingChange;
    struct Event;

    /** One over-budget measurement of the glitch detection. Limit is a fraction of the block's
        time budget (1.0 = the whole budget), average and peak are percent of it.
    */
    struct PerformanceData
    {
        Location location = Location::Empty;
        float peak = 0.0f;
        float average = 0.0f;
        float limit = 0.0f;
        Processor* module = nullptr;
    };

    /** Told about the life of the log, always on the message thread. Held by weak reference, so
        a listener that forgets to unregister is skipped.
    */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        virtual void logStarted() {}
        virtual void logEnded() {}

        /** After a flush that wrote at least one failure or performance warning. */
        virtual void errorDetected() {}

        /** With false after a handed-over recording has been written to the desktop. */
        virtual void recordStateChanged (bool /*isRecording*/) {}

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    //==============================================================================
    explicit DebugLogger (MainController* owner);

    /** Stops the flush; records still queued and a recording that waits for its dump are freed
        without being written.
    */
    ~DebugLogger() override;

    //==============================================================================
    /** Begins a new log file (also while a log runs), writes its header and system description
        and starts the flush. When the file cannot be created or written, no log runs afterwards
        (a running one is stopped) and the result says why.
    */
    juce::Result startLogging();

    /** Stops the flush and tells the listeners. Records queued before are kept: the first flush
        after the next start writes them into the new file.
    */
    void stopLogging();

    /** Stops a log that `isLogging`, otherwise starts one (a saturated log starts anew). */
    juce::Result toggleLogging();

    /** A log runs and has written fewer than 200 failures and performance warnings. */
    bool isLogging() const noexcept;

    /** "Logs" in the framework's application-data folder, created when missing. */
    juce::File getLogFolder() const;

    /** The file of the running or the last log. */
    juce::File getLogFile() const;

    void showLogFolder() const;

    /** The product, its version and the time: the first lines of every log. */
    juce::String getHeader() const;

    /** The machine, operating system and plug-in host, written after the header. */
    juce::String getSystemSpecs() const;

    /** The name of a failure type, "Unknown failure" for a code outside the table. */
    static juce::String getNameForFailure (FailureType type);

    /** The name of a location, "Unknown Location" for a code outside the table. */
    static juce::String getNameForLocation (Location location);

    /** "# Errors: " with the error count and the last error type, for the control strip. */
    juce::String getErrorSummary() const;

    /** How much the glitch detection stretches its budgets: 3.0, 2.0 or 1.0 by warning level. */
    double getWarningLevelFactor() const noexcept;

    void addListener (Listener* l);

    /** Removes every entry of the listener; null removes the entries whose listener has died. */
    void removeListener (Listener* l);

    //==============================================================================
    /** Queues a free text while a log runs (also a saturated one); otherwise the text is
        dropped. At most `maxTextBytes` UTF-8 bytes are kept, cut at a character boundary.
    */
    void logMessage (juce::StringRef text) noexcept;

    /** Queues a control change of the front interface script: nothing for other modules. Changes
        of one control (by component id) between two flushes make one record with the latest
        value. Message or scripting thread.
    */
    void logParameterChange (Processor* module, const juce::Identifier& componentId, const juce::var& newValue);

    /** Called at the start of every audio callback: counts the callback and records a change of
        the sample rate or the block size.
    */
    void checkAudioCallbackProperties (double sampleRate, int blockSize) noexcept;

    /** Records a sample-rate (`SampleRateChange`) or block-size (`BufferSizeChange`) change. */
    void logAudioSettingChange (FailureType settingType, double oldValue, double newValue) noexcept;

    /** Tries the audio lock without waiting; when another thread holds it, records a priority
        inversion with the stack trace of the last lock holder.
    */
    void checkPriorityInversion (juce::CriticalSection& audioLock) noexcept;

    /** Records a priority inversion when the caller's spin lock is held. It probes the word with
        one compare-and-swap from 0 to 1 and, when that succeeded, sets it back to 0; it never
        waits.
    */
    void checkSpinLockPriorityInversion (std::atomic<juce::int32>& spinLockWord, Processor* module,
                                         const juce::Identifier& id) noexcept;

    /** Records a section that exceeded its time budget. */
    void logPerformanceWarning (const PerformanceData& measurement) noexcept;

    /** Records a copy of an event. */
    void logEvent (const QuorEvent& e) noexcept;

    /** Records a click (one sample) or a burst (more) of samples beyond +-32. Returns false when
        it recorded a failure, true when the block was clean or the check did not run. NaN
        samples never fail.
    */
    bool checkSampleData (Processor* module, Location location, bool isLeftChannel,
                          const float* samples, int numSamples, const juce::Identifier& id = {}) noexcept;

    /** Records an `Assertion` failure with the extra value when the condition is false. */
    void checkAssertion (Processor* module, Location location, bool conditionResult, double extraValue) noexcept;

    /** Queues copies of finished records; the checks above use them. */
    void addFailure (const Failure& f) noexcept;
    void addPerformanceWarning (const PerformanceWarning& w) noexcept;

    /** Seconds since the last start. */
    double getCurrentTime() const noexcept;

    /** Replaces the stack trace of the thread that last took the audio lock; the next priority
        inversion on the audio lock carries it into the log. Not for the audio thread.
    */
    void setLockHolderTrace (const juce::String& trace);

    //==============================================================================
    /** Takes a two-channel recording of the output and triggers its dump: on the message thread
        it is written to "QUOR_One_Second_Dump.wav" in the desktop folder (replacing the file of
        an earlier dump) as a 24-bit stereo WAV file at the given sample rate, then emptied, and
        the listeners are told `recordStateChanged (false)`. A recording handed over while the
        previous one still waits replaces it. Works whether or not a log runs.

        Any thread except the audio thread: triggering the dump posts a message to the system,
        which may allocate and wait.
    */
    void dumpRecording (juce::AudioBuffer<float> recording, double sampleRate);

    /** The samples per channel of the recording that waits for its dump; 0 once it is written. */
    int getNumRecordedSamples() const;

    /** Whether a written dump is shown in the platform's file browser; on by default. Without a
        display it never is. Message thread.
    */
    void setShowDumpInFileBrowser (bool shouldShow) noexcept;

    /** Where recordings are dumped: the user's desktop folder. */
    static juce::File getDesktopFolder();

    /** Replaces the desktop folder for the whole process; an empty file returns to the
        platform's folder. This keeps tests and tools off the real desktop.
    */
    static void setDesktopFolder (const juce::File& newFolder);

    //==============================================================================
    /** The flush: writes every queued record to the log file. Message thread. */
    void timerCallback() override;

    static constexpr int maxErrors = 200;
    static constexpr int flushIntervalMs = 200;
    static constexpr int maxTextBytes = 512;

private:
    struct PendingRecords;

    /** Writes a handed-over recording on the message thread. */
    class RecordDumper : public juce::AsyncUpdater
    {
    public:
        explicit RecordDumper (DebugLogger* l) noexcept   : logger (l) {}

        void handleAsyncUpdate() override;

    private:
        DebugLogger* const logger;
    };

    void writeRecordingDump();

    juce::Result failToStart (const juce::String& reason);

    template <typename RecordType>
    void fillRecordHeader (RecordType& r) noexcept;

    void addFailureWithTrace (const Failure& f, const juce::String& lockHolderTraceToCarry) noexcept;

    template <typename Function>
    void callListeners (Function&& f);

    MainController* const owner;

    std::atomic<bool> logging { false };
    juce::File logFile;

    std::atomic<double> startTime { 0.0 };
    std::atomic<int> errorCount { 0 };
    std::atomic<int> callbackIndex { 0 };
    std::atomic<int> messageCounter { 0 };
    std::atomic<int> numDroppedRecords { 0 };

    // Written and read by the audio callback only, apart from the resets at a start.
    std::atomic<double> lastSampleRate { -1.0 };
    std::atomic<int> lastBlockSize { -1 };

    const int warningLevel = 2;

    std::unique_ptr<PendingRecords> pending;

    juce::Array<juce::WeakReference<Listener>> listeners;

    juce::SpinLock lockHolderTraceLock;
    juce::String lockHolderTrace;

    // Message thread: the trace that the flush writes after the next record that needs one.
    juce::String pendingTrace;

    // Shown by the control strip; nothing sets it yet.
    juce::String lastErrorType;

    // Guards the recording and its rate, which the dump takes over on the message thread.
    juce::CriticalSection recordingLock;
    juce::AudioBuffer<float> recordingBuffer { 2, 0 };
    double recordingSampleRate = 0.0;

    bool showDumpInFileBrowser = true;

    // Last, so that a pending dump is cancelled before anything it would use goes away.
    RecordDumper recordDumper { this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DebugLogger)
};

} // namespace quor
