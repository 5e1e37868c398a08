#include "core/controller/DebugLogger.h"

#include "core/controller/ApplicationDataFolders.h"
#include "core/controller/DebugLoggerMessages.h"
#include "core/controller/MainController.h"
#include "core/controller/PendingRecordQueue.h"
#include "core/controller/ProjectInfo.h"
#include "core/module_model/Processor.h"
#include "core/runtime/QuorEvent.h"
#include "modules/sound_generators/ModulatorSynthChain.h"
#include "scripting/processors/JavascriptMidiProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cstring>
#include <iterator>

namespace quor
{

namespace
{
    using ProjectInfo::companyName;
    using ProjectInfo::productName;
    using ProjectInfo::productVersion;

    constexpr const char* logFileName = "Debuglog";
    constexpr const char* logFileExtension = ".txt";

    constexpr const char* dumpFileName = "QUOR_One_Second_Dump.wav";
    constexpr int dumpBitsPerSample = 24;

    constexpr float outOfRangeLimit = 32.0f;

    /** Copies at most maxBytes of the text's UTF-8 bytes, never cutting a character in two. */
    int copyUtf8 (juce::StringRef text, char* dest, int maxBytes) noexcept
    {
        const auto* source = text.text.getAddress();
        auto numBytes = static_cast<int> (std::strlen (source));

        if (numBytes > maxBytes)
        {
            numBytes = maxBytes;

            // Continuation bytes look like 10xxxxxx: back up to the first byte of a character.
            while (numBytes > 0 && (static_cast<unsigned char> (source[numBytes]) & 0xc0) == 0x80)
                --numBytes;
        }

        std::memcpy (dest, source, static_cast<size_t> (numBytes));
        return numBytes;
    }

    struct DesktopFolderOverride
    {
        juce::SpinLock lock;
        juce::File folder;
    };

    DesktopFolderOverride& getDesktopFolderOverride()
    {
        static DesktopFolderOverride o;
        return o;
    }

    /** JUCE opens the file browser on Linux by starting a process, which fails without a display. */
    bool hasDisplay()
    {
       #if JUCE_LINUX || JUCE_BSD
        return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty()
            || juce::SystemStats::getEnvironmentVariable ("WAYLAND_DISPLAY", {}).isNotEmpty();
       #else
        return true;
       #endif
    }

    /** Writes the recording as a 24-bit stereo WAV file; false when the file could not be written. */
    bool writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& recording, double sampleRate)
    {
        auto stream = std::make_unique<juce::FileOutputStream> (file, 16384);

        if (! stream->openedOk())
            return false;

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate,
                                                                              juce::AudioChannelSet::stereo(),
                                                                              dumpBitsPerSample, {}, 0));

        if (writer == nullptr)
            return false;

        // The writer owns the stream now and closes it when it goes.
        stream.release();
        return writer->writeFromAudioSampleBuffer (recording, 0, recording.getNumSamples());
    }

    bool isRunningInAppSandbox()
    {
       #if JUCE_MAC
        return juce::SystemStats::getEnvironmentVariable ("APP_SANDBOX_CONTAINER_ID", {}).isNotEmpty();
       #else
        return false;
       #endif
    }
}

//==============================================================================
/** The queues that producers fill and the flush empties. */
struct DebugLogger::PendingRecords
{
    /** A failure with the lock holder's trace of a priority inversion on the audio lock. The
        trace is a shared copy of the text, taken without allocating; the flush releases it.
    */
    struct FailureEntry
    {
        Failure failure;
        juce::String lockHolderTrace;
    };

    /** A text record in fixed storage, so that no producer allocates. */
    struct TextEntry
    {
        int index = 0;
        int callbackIndex = 0;
        double time = 0.0;
        int numBytes = 0;
        char bytes[maxTextBytes] = {};
    };

    PendingRecordQueue<FailureEntry> failures { 256 };
    PendingRecordQueue<TextEntry> texts { 256 };
    PendingRecordQueue<Event> events { 256 };
    PendingRecordQueue<PerformanceWarning> performanceWarnings { 256 };
    PendingRecordQueue<AudioSettingChange> audioSettingChanges { 16 };

    // Control callbacks run on the message and the scripting thread, never on the audio thread.
    juce::CriticalSection parameterLock;
    juce::Array<ParameterChange> parameterChanges;

    /** Flush side: something to write, or a drop to report. */
    bool hasRecords() const
    {
        {
            const juce::ScopedLock sl (parameterLock);

            if (! parameterChanges.isEmpty())
                return true;
        }

        return failures.hasPublishedRecord() || texts.hasPublishedRecord() || events.hasPublishedRecord()
            || performanceWarnings.hasPublishedRecord() || audioSettingChanges.hasPublishedRecord();
    }
};

//==============================================================================
DebugLogger::DebugLogger (MainController* mc)
    : owner (mc),
      pending (std::make_unique<PendingRecords>())
{
}

DebugLogger::~DebugLogger()
{
    stopTimer();
}

//==============================================================================
juce::Result DebugLogger::startLogging()
{
    JUCE_ASSERT_MESSAGE_THREAD

    const auto folder = getLogFolder();
    auto file = folder.getChildFile (juce::String (logFileName) + logFileExtension);

    for (int number = 2; file.exists(); ++number)
        file = folder.getChildFile (juce::String (logFileName) + " (" + juce::String (number) + ")" + logFileExtension);

    logFile = file;

    if (logFile.create().failed())
        return failToStart ("Can't create the debug log file " + logFile.getFullPathName());

    errorCount = 0;
    callbackIndex = 0;
    lastSampleRate = -1.0;
    lastBlockSize = -1;
    startTime = juce::Time::getMillisecondCounterHiRes();

    {
        juce::FileOutputStream out (logFile, 16384);

        const auto written = out.openedOk()
                          && out.writeText (getHeader() + getSystemSpecs(), false, false, nullptr);

        out.flush();

        if (! written || out.getStatus().failed())
            return failToStart ("Can't write the debug log file " + logFile.getFullPathName());
    }

    logging = true;
    startTimer (flushIntervalMs);

    callListeners ([] (Listener& l) { l.logStarted(); });
    return juce::Result::ok();
}

juce::Result DebugLogger::failToStart (const juce::String& reason)
{
    if (logging.load())
        stopLogging();

    return juce::Result::fail (reason);
}

void DebugLogger::stopLogging()
{
    JUCE_ASSERT_MESSAGE_THREAD

    logging = false;
    stopTimer();

    callListeners ([] (Listener& l) { l.logEnded(); });
}

juce::Result DebugLogger::toggleLogging()
{
    if (isLogging())
    {
        stopLogging();
        return juce::Result::ok();
    }

    return startLogging();
}

bool DebugLogger::isLogging() const noexcept
{
    return logging.load() && errorCount.load() < maxErrors;
}

juce::File DebugLogger::getLogFolder() const
{
    return quor::getLogFolder();
}

juce::File DebugLogger::getLogFile() const
{
    return logFile;
}

void DebugLogger::showLogFolder() const
{
    getLogFolder().revealToUser();
}

//==============================================================================
juce::String DebugLogger::getHeader() const
{
    juce::String s;

    s << "# Debug Log file\n\n\n"
      << "Product: **" << companyName << " - " << productName << "**  \n"
      << "Version: **" << productVersion << "**  \n"
      << "Time created: **" << juce::Time::getCurrentTime().formatted ("%d.%B %Y - %H:%M:%S") << "**  \n\n";

    return s;
}

juce::String DebugLogger::getSystemSpecs() const
{
    using juce::SystemStats;

    juce::String s ("## System specification\n\n");

    const auto addLine = [&s] (const char* label, const juce::String& value)
    {
        s << label << value << "**  \n";
    };

    // The user's name and the host's path are left out: users send their logs around.
    addLine ("Device: **", SystemStats::getDeviceDescription());
    addLine ("CPU vendor: **", SystemStats::getCpuVendor());
    addLine ("CPU cores: **", juce::String (SystemStats::getNumCpus()));
    addLine ("CPU speed: **", juce::String (SystemStats::getCpuSpeedInMegahertz()));
    addLine ("Memory size: **", juce::String (SystemStats::getMemorySizeInMegabytes()));
    addLine ("Page size: **", juce::String (SystemStats::getPageSize()));
    addLine ("OS: **", SystemStats::getOperatingSystemName() + (SystemStats::isOperatingSystem64Bit() ? " 64bit" : ""));

    switch (juce::PluginHostType::getPluginLoadedAs())
    {
        case juce::AudioProcessor::wrapperType_AudioUnit:  addLine ("Plugin Format: **", "AU"); break;
        case juce::AudioProcessor::wrapperType_AAX:        addLine ("Plugin Format: **", "AAX"); break;
        case juce::AudioProcessor::wrapperType_VST:        addLine ("Plugin Format: **", "VST"); break;
        default: break;
    }

    addLine ("Host: **", juce::PluginHostType().getHostDescription());
    addLine ("Process bit architecture: **", sizeof (void*) == 8 ? "64 bit" : "32 bit");
    addLine ("Sandboxed: **", isRunningInAppSandbox() ? " Yes" : " No");

    s << "\n";
    return s;
}

juce::String DebugLogger::getNameForFailure (FailureType type)
{
    static constexpr const char* names[] = { "Empty", "SampleRateChange", "Assertion", "BufferSizeChange",
                                             "PerformanceWarning", "BurstLeft", "BurstRight", "ClickLeft",
                                             "ClickRight", "AudioThreadWasLocked", "Discontinuity",
                                             "PriorityInversion", "SampleLoadingError", "StreamingFailure",
                                             "SoftBypassFailure", "numFailureTypes" };

    const auto code = static_cast<int> (type);
    return juce::isPositiveAndBelow (code, (int) std::size (names)) ? names[code] : "Unknown failure";
}

juce::String DebugLogger::getNameForLocation (Location location)
{
    static constexpr const char* names[] = { "Empty", "MainRenderCallback", "SynthChainRendering",
                                             "SynthPreVoiceRendering", "SynthPostVoiceRenderingGainMod",
                                             "SynthPostVoiceRendering", "SynthRendering", "TimerCallback",
                                             "SynthVoiceRendering", "MultiMicSampleRendering", "SampleRendering",
                                             "SampleLoaderPreFillVoiceBufferRead", "SampleLoaderPreFillVoiceBufferWrite",
                                             "SampleLoaderPostFillVoiceBuffer", "SampleLoaderPostFillVoiceBufferWrapped",
                                             "SampleVoiceBufferFill", "SampleVoiceBufferFillPost",
                                             "SampleLoaderReadOperation", "MasterEffectRendering",
                                             "ConvolutionRendering", "VoiceEffectRendering", "ScriptFXRendering",
                                             "ScriptFXRenderingPost", "ModulatorChainVoiceRendering",
                                             "ModulatorChainTimeVariantRendering", "DspInstanceRendering",
                                             "DspInstanceRenderingPost", "NoteOnCallback", "NoteOffCallback",
                                             "ScriptMidiEventCallback", "SampleStart", "DeleteOneSample",
                                             "DeleteAllSamples", "AddOneSample", "AddMultipleSamples",
                                             "SampleMapLoading", "SampleMapLoadingFromFile", "SamplePreloadThread",
                                             "numLocations" };

    const auto code = static_cast<int> (location);
    return juce::isPositiveAndBelow (code, (int) std::size (names)) ? names[code] : "Unknown Location";
}

juce::String DebugLogger::getErrorSummary() const
{
    return "# Errors: " + juce::String (errorCount.load()) + ", Last Error Type: " + lastErrorType;
}

double DebugLogger::getWarningLevelFactor() const noexcept
{
    switch (warningLevel)
    {
        case 0:  return 3.0;
        case 1:  return 2.0;
        default: return 1.0;
    }
}

void DebugLogger::addListener (Listener* l)
{
    JUCE_ASSERT_MESSAGE_THREAD
    listeners.add (l);
}

void DebugLogger::removeListener (Listener* l)
{
    JUCE_ASSERT_MESSAGE_THREAD

    // A dead entry reads as null, so a null argument removes exactly the dead entries.
    for (int i = listeners.size(); --i >= 0;)
        if (listeners.getReference (i).get() == l)
            listeners.remove (i);
}

template <typename Function>
void DebugLogger::callListeners (Function&& f)
{
    // A copy: a listener may add or remove listeners while it is told.
    const auto toNotify = listeners;

    for (const auto& l : toNotify)
        if (auto* listener = l.get())
            f (*listener);
}

//==============================================================================
template <typename RecordType>
void DebugLogger::fillRecordHeader (RecordType& r) noexcept
{
    r.index = messageCounter.fetch_add (1);
    r.callbackIndex = callbackIndex.load();
    r.time = getCurrentTime();
}

void DebugLogger::logMessage (juce::StringRef text) noexcept
{
    // Only a running log collects texts, so nothing piles up while no log runs.
    if (! logging.load())
        return;

    const auto added = pending->texts.push ([&] (PendingRecords::TextEntry& e)
    {
        fillRecordHeader (e);
        e.numBytes = copyUtf8 (text, e.bytes, maxTextBytes);
    });

    if (! added)
        ++numDroppedRecords;
}

void DebugLogger::logParameterChange (Processor* module, const juce::Identifier& componentId, const juce::var& newValue)
{
    if (! logging.load() || module == nullptr || componentId.isNull() || errorCount.load() >= maxErrors)
        return;

    auto* script = dynamic_cast<JavascriptMidiProcessor*> (module);

    if (script == nullptr || ! script->isFront())
        return;

    ParameterChange change;
    fillRecordHeader (change);
    change.id = componentId;
    change.module = module;
    change.value = newValue;

    const juce::ScopedLock sl (pending->parameterLock);

    for (auto& existing : pending->parameterChanges)
    {
        if (existing.id == componentId)
        {
            // One record per control and flush, carrying the latest value; its index stays.
            existing.callbackIndex = change.callbackIndex;
            existing.location = change.location;
            existing.time = change.time;
            existing.module = change.module;
            existing.value = change.value;
            return;
        }
    }

    pending->parameterChanges.add (change);
}

void DebugLogger::checkAudioCallbackProperties (double sampleRate, int blockSize) noexcept
{
    if (! isLogging())
        return;

    ++callbackIndex;

    const auto previousSampleRate = lastSampleRate.load();

    // Written as a negation so that a NaN rate always counts as a change.
    if (! (sampleRate == previousSampleRate))
    {
        logAudioSettingChange (FailureType::SampleRateChange, previousSampleRate, sampleRate);
        lastSampleRate = sampleRate;
    }

    const auto previousBlockSize = lastBlockSize.load();

    if (blockSize != previousBlockSize)
    {
        logAudioSettingChange (FailureType::BufferSizeChange, (double) previousBlockSize, (double) blockSize);
        lastBlockSize = blockSize;
    }
}

void DebugLogger::logAudioSettingChange (FailureType settingType, double oldValue, double newValue) noexcept
{
    if (! isLogging())
        return;

    const auto added = pending->audioSettingChanges.push ([&] (AudioSettingChange& c)
    {
        fillRecordHeader (c);
        c.location = Location::MainRenderCallback;
        c.settingType = settingType;
        c.oldValue = oldValue;
        c.newValue = newValue;
    });

    if (! added)
        ++numDroppedRecords;
}

void DebugLogger::checkPriorityInversion (juce::CriticalSection& audioLock) noexcept
{
    if (! isLogging())
        return;

    if (audioLock.tryEnter())
    {
        audioLock.exit();
        return;
    }

    Failure f;
    fillRecordHeader (f);
    f.callbackIndex -= 1;
    f.location = Location::MainRenderCallback;
    f.failureType = FailureType::PriorityInversion;

    // A shared copy of the text: no allocation. When the trace is being replaced right now,
    // the failure goes without one rather than waiting.
    juce::String trace;

    {
        const juce::SpinLock::ScopedTryLockType sl (lockHolderTraceLock);

        if (sl.isLocked())
            trace = lockHolderTrace;
    }

    addFailureWithTrace (f, trace);
}

void DebugLogger::checkSpinLockPriorityInversion (std::atomic<juce::int32>& spinLockWord, Processor* module,
                                                  const juce::Identifier& id) noexcept
{
    if (! isLogging())
        return;

    juce::int32 expected = 0;

    if (spinLockWord.compare_exchange_strong (expected, 1))
    {
        spinLockWord.store (0);
        return;
    }

    Failure f;
    fillRecordHeader (f);
    f.id = id;
    f.module = module;
    f.location = Location::DspInstanceRendering;
    f.failureType = FailureType::PriorityInversion;
    addFailure (f);
}

void DebugLogger::logPerformanceWarning (const PerformanceData& measurement) noexcept
{
    if (! isLogging())
        return;

    PerformanceWarning w;
    fillRecordHeader (w);
    w.module = measurement.module;
    w.location = measurement.location;

    // The voices of the tree that the measured module belongs to, read without a lock: the
    // audio thread that renders them is the usual caller.
    auto* mc = measurement.module != nullptr ? measurement.module->getMainController() : owner;
    auto* root = mc != nullptr ? mc->getMainSynthChain() : nullptr;
    w.voiceAmount = root != nullptr ? root->getNumActiveVoices() : 0;
    w.timeCopy = w.time;
    w.measurement = measurement;
    addPerformanceWarning (w);
}

bool DebugLogger::checkSampleData (Processor* module, Location location, bool isLeftChannel,
                                   const float* samples, int numSamples, const juce::Identifier& id) noexcept
{
    if (! isLogging())
        return true;

    // Starting from 0 changes nothing (0 is inside the range) and gives 0 for an empty block.
    // A NaN compares false both ways, so it never moves a bound and never counts.
    float minimum = 0.0f, maximum = 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto s = samples[i];
        minimum = s < minimum ? s : minimum;
        maximum = s > maximum ? s : maximum;
    }

    int numOutOfRange = 0;
    double value = 0.0;

    if (maximum > outOfRangeLimit)
    {
        for (int i = 0; i < numSamples; ++i)
            numOutOfRange += samples[i] > outOfRangeLimit ? 1 : 0;

        value = maximum;
    }

    if (minimum < -outOfRangeLimit)
    {
        for (int i = 0; i < numSamples; ++i)
            numOutOfRange += samples[i] < -outOfRangeLimit ? 1 : 0;

        value = minimum;
    }

    if (numOutOfRange == 0)
        return true;

    Failure f;
    fillRecordHeader (f);
    f.id = id;
    f.module = module;
    f.location = location;

    if (numOutOfRange == 1)
        f.failureType = isLeftChannel ? FailureType::ClickLeft : FailureType::ClickRight;
    else
        f.failureType = isLeftChannel ? FailureType::BurstLeft : FailureType::BurstRight;

    f.value = value;
    addFailure (f);
    return false;
}

void DebugLogger::checkAssertion (Processor* module, Location location, bool conditionResult, double extraValue) noexcept
{
    if (! isLogging() || conditionResult)
        return;

    Failure f;
    fillRecordHeader (f);
    f.module = module;
    f.location = location;
    f.failureType = FailureType::Assertion;
    f.value = extraValue;
    addFailure (f);
}

void DebugLogger::logEvent (const QuorEvent& e) noexcept
{
    if (! isLogging())
        return;

    const auto added = pending->events.push ([&] (Event& r)
    {
        fillRecordHeader (r);
        r.event = e;
    });

    if (! added)
        ++numDroppedRecords;
}

void DebugLogger::addFailure (const Failure& f) noexcept
{
    addFailureWithTrace (f, {});
}

void DebugLogger::addFailureWithTrace (const Failure& f, const juce::String& lockHolderTraceToCarry) noexcept
{
    const auto added = pending->failures.push ([&] (PendingRecords::FailureEntry& e)
    {
        e.failure = f;
        e.lockHolderTrace = lockHolderTraceToCarry;
    });

    if (! added)
        ++numDroppedRecords;
}

void DebugLogger::addPerformanceWarning (const PerformanceWarning& w) noexcept
{
    if (! pending->performanceWarnings.push ([&] (PerformanceWarning& e) { e = w; }))
        ++numDroppedRecords;
}

double DebugLogger::getCurrentTime() const noexcept
{
    return (juce::Time::getMillisecondCounterHiRes() - startTime.load()) * 0.001;
}

void DebugLogger::setLockHolderTrace (const juce::String& trace)
{
    auto newTrace = trace;

    {
        const juce::SpinLock::ScopedLockType sl (lockHolderTraceLock);
        std::swap (lockHolderTrace, newTrace);
    }

    // The previous trace is released here, outside the lock.
}

//==============================================================================
void DebugLogger::timerCallback()
{
    JUCE_ASSERT_MESSAGE_THREAD

    messageCounter = 0;

    if (! pending->hasRecords() && numDroppedRecords.load() == 0)
        return;

    juce::FileOutputStream out (logFile, 512);

    if (! out.openedOk())
    {
        // The records stay queued: they go into the next log, which starts with a fresh file.
        stopLogging();
        return;
    }

    juce::Array<Failure> failures;
    juce::Array<StringMessage> texts;
    juce::Array<Event> events;
    juce::Array<PerformanceWarning> performanceWarnings;
    juce::Array<AudioSettingChange> audioSettingChanges;
    juce::Array<ParameterChange> parameterChanges;

    pending->failures.popAll ([&] (PendingRecords::FailureEntry& e)
    {
        if (e.lockHolderTrace.isNotEmpty())
            pendingTrace = e.lockHolderTrace;

        failures.add (e.failure);
    });

    pending->texts.popAll ([&] (const PendingRecords::TextEntry& e)
    {
        StringMessage m;
        m.index = e.index;
        m.callbackIndex = e.callbackIndex;
        m.time = e.time;
        m.text = juce::String::fromUTF8 (e.bytes, e.numBytes);
        texts.add (m);
    });

    pending->events.popAll ([&] (const Event& e) { events.add (e); });
    pending->performanceWarnings.popAll ([&] (const PerformanceWarning& w) { performanceWarnings.add (w); });
    pending->audioSettingChanges.popAll ([&] (const AudioSettingChange& c) { audioSettingChanges.add (c); });

    {
        const juce::ScopedLock sl (pending->parameterLock);
        parameterChanges.addArray (pending->parameterChanges);
        pending->parameterChanges.clearQuick();
    }

    const auto numDropped = numDroppedRecords.exchange (0);

    auto write = [&] (const Message& m)
    {
        out.writeText (m.toString (-1), false, false, nullptr);
        out.writeByte ('\n');

        if (m.needsStackTrace() && pendingTrace.isNotEmpty())
        {
            out.writeText ("#### Stack back trace\n\n```\n" + pendingTrace + "```\n\n", false, false, nullptr);
            pendingTrace = {};
        }
    };

    for (const auto& w : performanceWarnings)    write (w);
    for (const auto& e : events)                 write (e);
    for (const auto& f : failures)               write (f);
    for (const auto& t : texts)                  write (t);
    for (const auto& c : audioSettingChanges)    write (c);
    for (const auto& p : parameterChanges)       write (p);

    if (numDropped > 0)
        out.writeText ("**Dropped records** Count: `" + juce::String (numDropped) + "`  \n", false, false, nullptr);

    const auto numErrors = failures.size() + performanceWarnings.size();

    if (numErrors > 0)
    {
        callListeners ([] (Listener& l) { l.errorDetected(); });
        errorCount += numErrors;
    }

    out.flush();

    if (out.getStatus().failed())
        stopLogging();
}

//==============================================================================
void DebugLogger::dumpRecording (juce::AudioBuffer<float> recording, double sampleRate)
{
    // The dump writes a stereo file.
    jassert (recording.getNumChannels() == 2);

    if (recording.getNumChannels() != 2)
        return;

    {
        const juce::ScopedLock sl (recordingLock);
        std::swap (recordingBuffer, recording);
        recordingSampleRate = sampleRate;
    }

    // A recording that was still waiting is released here, outside the lock.
    recordDumper.triggerAsyncUpdate();
}

int DebugLogger::getNumRecordedSamples() const
{
    const juce::ScopedLock sl (recordingLock);
    return recordingBuffer.getNumSamples();
}

void DebugLogger::setShowDumpInFileBrowser (bool shouldShow) noexcept
{
    showDumpInFileBrowser = shouldShow;
}

juce::File DebugLogger::getDesktopFolder()
{
    {
        auto& o = getDesktopFolderOverride();
        const juce::SpinLock::ScopedLockType sl (o.lock);

        if (o.folder != juce::File())
            return o.folder;
    }

    return juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
}

void DebugLogger::setDesktopFolder (const juce::File& newFolder)
{
    auto& o = getDesktopFolderOverride();
    const juce::SpinLock::ScopedLockType sl (o.lock);
    o.folder = newFolder;
}

void DebugLogger::RecordDumper::handleAsyncUpdate()
{
    logger->writeRecordingDump();
}

void DebugLogger::writeRecordingDump()
{
    JUCE_ASSERT_MESSAGE_THREAD

    // Taken out whole, so that a recording handed over while this one is written keeps waiting
    // for its own dump instead of being emptied with this one.
    juce::AudioBuffer<float> recording (2, 0);
    double sampleRate = 0.0;

    {
        const juce::ScopedLock sl (recordingLock);
        std::swap (recording, recordingBuffer);
        sampleRate = recordingSampleRate;
    }

    const auto file = getDesktopFolder().getChildFile (dumpFileName);

    // The stream appends to an existing file, so an earlier dump has to go first.
    const auto isFileFree = ! file.existsAsFile() || file.deleteFile();
    const auto written = isFileFree && writeWavFile (file, recording, sampleRate);

    if (written && showDumpInFileBrowser && hasDisplay())
        file.revealToUser();

    callListeners ([] (Listener& l) { l.recordStateChanged (false); });
}

} // namespace quor
