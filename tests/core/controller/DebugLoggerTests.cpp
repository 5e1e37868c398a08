#include "core/controller/ApplicationDataFolders.h"
#include "core/controller/DebugLogger.h"
#include "core/controller/DebugLoggerMessages.h"
#include "core/runtime/QuorEvent.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "core/module_model/TestModules.h"
#include "TestController.h"
#include "ThreadTestHelpers.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

using quor::DebugLogger;
using Location = DebugLogger::Location;
using FailureType = DebugLogger::FailureType;
using EventType = quor::QuorEvent::Type;

namespace
{
    /** Replaces the values of the lines that depend on the clock and the machine with "#". */
    juce::String maskVaryingValues (const juce::String& log)
    {
        static const char* const maskedLabels[] = { "Time created: **", "Device: **", "CPU vendor: **",
                                                    "CPU cores: **", "CPU speed: **", "Memory size: **",
                                                    "Page size: **", "OS: **", "Host: **", "- Time: **" };

        juce::StringArray lines;
        lines.addTokens (log, "\n", {});

        for (auto& line : lines)
            for (auto* label : maskedLabels)
                if (line.startsWith (label))
                    line = label + juce::String ("#") + line.fromFirstOccurrenceOf (label, false, false)
                                                           .fromFirstOccurrenceOf ("**", true, false);

        return lines.joinIntoString ("\n");
    }

    int countOccurrences (const juce::String& text, const juce::String& part)
    {
        int n = 0;

        for (auto i = text.indexOf (part); i >= 0; i = text.indexOf (i + 1, part))
            ++n;

        return n;
    }

    struct CountingListener : public DebugLogger::Listener
    {
        void logStarted() override      { ++numStarted; }
        void logEnded() override        { ++numEnded; }
        void errorDetected() override   { ++numErrorsDetected; }
        void recordStateChanged (bool isRecording) override   { recordStates.add (isRecording); }

        int numStarted = 0, numEnded = 0, numErrorsDetected = 0;
        juce::Array<bool> recordStates;
    };

    /** A stereo recording whose samples follow from their position, distinct per channel. */
    juce::AudioBuffer<float> makeRecording (int numSamples)
    {
        juce::AudioBuffer<float> b (2, numSamples);

        for (int i = 0; i < numSamples; ++i)
        {
            b.setSample (0, i, (float) (i % 200) / 256.0f - 0.4f);
            b.setSample (1, i, -0.5f * b.getSample (0, i));
        }

        return b;
    }

    std::unique_ptr<juce::AudioFormatReader> openWavFile (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (file.createInputStream().release(), true));
    }

    /** Holds a lock on another thread until released. */
    class LockHolder
    {
    public:
        explicit LockHolder (juce::CriticalSection& lockToHold)
            : thread ([this, &lockToHold]
              {
                  const juce::ScopedLock sl (lockToHold);
                  held.open();
                  release.wait();
              })
        {
            held.wait();
        }

        ~LockHolder()
        {
            release.open();
            thread.join();
        }

    private:
        quor::test::Gate held, release;
        std::thread thread;
    };
}

/** A logger whose application data and desktop live in a temporary folder, and that never
    opens a file browser.
*/
class DebugLoggerTest : public ::testing::Test
{
protected:
    DebugLoggerTest()
    {
        quor::setUserApplicationSupportFolder (root);
        DebugLogger::setDesktopFolder (desktop);
        desktop.createDirectory();
        logger.setShowDumpInFileBrowser (false);
    }

    ~DebugLoggerTest() override
    {
        quor::setUserApplicationSupportFolder ({});
        DebugLogger::setDesktopFolder ({});
        root.deleteRecursively();
    }

    void start()
    {
        const auto r = logger.startLogging();
        ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
    }

    /** Flushes and returns what the log holds after its header and system description. */
    juce::String flushAndReadRecords()
    {
        logger.timerCallback();
        return logger.getLogFile().loadFileAsString().fromFirstOccurrenceOf ("Sandboxed: ** No**  \n\n", false, false);
    }

    const juce::File root { juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getChildFile ("DebugLoggerTest-" + juce::Uuid().toString()) };
    const juce::File desktop { root.getChildFile ("Desktop") };
    const juce::File dumpFile { desktop.getChildFile ("QUOR_One_Second_Dump.wav") };

    quor::test::TestController mc;
    DebugLogger logger { &mc };
};

//==============================================================================
TEST_F (DebugLoggerTest, WritesHeaderSystemDescriptionAndRecordsInKindOrder)
{
    quor::JavascriptMidiProcessor frontScript { &mc, "Interface" };
    frontScript.addToFront (true);

    juce::CriticalSection audioLock;
    const float click[] = { 0.0f, 40.0f, 0.0f };

    start();

    logger.logMessage ("Sampler loaded");
    logger.checkAudioCallbackProperties (44100.0, 512);
    logger.logParameterChange (&frontScript, "Volume", 0.25);
    logger.logParameterChange (&frontScript, "Volume", 0.5);
    logger.checkSampleData (nullptr, Location::SampleRendering, true, click, 3, "Voice1");
    logger.checkAssertion (nullptr, Location::SynthRendering, false, 0.0);
    logger.logPerformanceWarning ({ Location::SynthChainRendering, 120.5f, 80.25f, 0.5f, nullptr });
    logger.setLockHolderTrace ("frame 1\nframe 2\n");

    quor::QuorEvent noteOn (EventType::NoteOn, 61, 100, 1), noteOff (EventType::NoteOff, 61, 0, 1);
    noteOn.setEventId (5);
    noteOn.setTimestamp (64);
    noteOff.setEventId (5);
    noteOff.setTimestamp (300);
    logger.logEvent (noteOn);
    logger.logEvent (noteOff);

    {
        LockHolder holder (audioLock);
        logger.checkPriorityInversion (audioLock);
    }

    logger.timerCallback();

    const auto expected = juce::String (R"(# Debug Log file


Product: **Quendrivale - Tavoranth**__
Version: **1.0.0**__
Time created: **#**__

## System specification

Device: **#**__
CPU vendor: **#**__
CPU cores: **#**__
CPU speed: **#**__
Memory size: **#**__
Page size: **#**__
OS: **#**__
Host: **#**__
Process bit architecture: **64 bit**__
Sandboxed: ** No**__

### PerformanceWarning
- Time: **#**__ / CallbackIndex: **1**__
- Location: `SynthChainRendering`__
- Voice Amount: **0**__
- Limit: `50.0%` Avg: `80.25%`, Peak: `120.5%`__
**NoteOn** CI: `1` ID: `5` TS: `64` V1: `C#3`, V2: `100`, Ch: `1`__
**NoteOff** CI: `1` ID: `5` TS: `300` V1: `C#3`, V2: `0`, Ch: `1`__
### ClickLeft
- Time: **#**__ / CallbackIndex: **1**__
- Location: `Voice1::SampleRendering`__
- AdditionalInfo: **40.000**__


### Assertion
- Time: **#**__ / CallbackIndex: **1**__
- Location: `SynthRendering`__


### PriorityInversion
- Time: **#**__ / CallbackIndex: **0**__
- Location: `MainRenderCallback`__


#### Stack back trace

```
frame 1
frame 2
```

Sampler loaded(CI: `0`)__
### SampleRateChange
- Time: **#**__ / CallbackIndex: **1**__
- Old: **-1**__
- New: **44100**__


### BufferSizeChange
- Time: **#**__ / CallbackIndex: **1**__
- Old: **-1**__
- New: **512**__


**Parameter Change** ID: `Volume` value: `0.5`  CI: `1`__
)").replace ("__", "  ");

    EXPECT_EQ (maskVaryingValues (logger.getLogFile().loadFileAsString()), expected);
    EXPECT_EQ (logger.getLogFile(), root.getChildFile ("QUOR/Logs/Debuglog.txt"));
}

TEST_F (DebugLoggerTest, StartsANumberedSiblingWhenTheNameIsTaken)
{
    const auto logs = root.getChildFile ("QUOR/Logs");

    for (auto* expectedName : { "Debuglog.txt", "Debuglog (2).txt", "Debuglog (3).txt" })
    {
        start();

        EXPECT_EQ (logger.getLogFile(), logs.getChildFile (expectedName));
        EXPECT_TRUE (logger.getLogFile().loadFileAsString().startsWith ("# Debug Log file\n\n\nProduct: **"));
    }

    EXPECT_EQ (logger.getLogFolder(), logs);
    EXPECT_TRUE (logs.isDirectory());
}

TEST_F (DebugLoggerTest, StopsRecordingChecksAfter200ErrorsButKeepsWritingTexts)
{
    start();

    for (int i = 0; i < 150; ++i)
        logger.checkAssertion (nullptr, Location::Empty, false, 1.0);

    logger.timerCallback();
    EXPECT_TRUE (logger.isLogging());
    EXPECT_EQ (logger.getErrorSummary(), "# Errors: 150, Last Error Type: ");

    for (int i = 0; i < 60; ++i)
        logger.checkAssertion (nullptr, Location::Empty, false, 1.0);

    logger.timerCallback();
    EXPECT_FALSE (logger.isLogging());
    EXPECT_EQ (logger.getErrorSummary(), "# Errors: 210, Last Error Type: ");

    float burst[] = { 50.0f, 50.0f };
    logger.checkAssertion (nullptr, Location::Empty, false, 1.0);
    EXPECT_TRUE (logger.checkSampleData (nullptr, Location::Empty, true, burst, 2));
    logger.checkAudioCallbackProperties (48000.0, 256);
    logger.logEvent (quor::QuorEvent (EventType::NoteOn, 60, 100, 1));
    logger.logMessage ("still here");

    const auto records = flushAndReadRecords();
    EXPECT_EQ (countOccurrences (records, "### Assertion"), 210);
    EXPECT_EQ (countOccurrences (records, "### "), 210);
    EXPECT_FALSE (records.contains ("**NoteOn**"));
    EXPECT_TRUE (records.endsWith ("still here(CI: `0`)  \n"));

    // A saturated log is not running as far as the toggle is concerned: it starts a new one.
    EXPECT_TRUE (logger.toggleLogging().wasOk());
    EXPECT_TRUE (logger.isLogging());
    EXPECT_EQ (logger.getLogFile().getFileName(), "Debuglog (2).txt");
}

TEST_F (DebugLoggerTest, RecordsFromSeveralThreadsAllArriveAfterAFlush)
{
    constexpr int numPerThread = 80;

    start();

    quor::test::Gate go;
    std::atomic<int> numFinished { 0 };

    const auto textProducer = [&] (juce::String name)
    {
        go.wait();

        for (int i = 0; i < numPerThread; ++i)
            logger.logMessage (name + " " + juce::String (i) + ";");

        ++numFinished;
    };

    // Everything this thread hands over is prepared before it starts, like an audio callback.
    const auto audioProducer = [&]
    {
        std::vector<float> block (512, 0.0f);
        block[100] = 40.0f;
        std::atomic<juce::int32> heldSpinLock { 1 };
        const juce::Identifier dspName ("Dsp");

        go.wait();

        for (int i = 0; i < numPerThread; ++i)
        {
            quor::QuorEvent noteOn (EventType::NoteOn, 60, 100, 1);
            noteOn.setEventId (i);

            logger.checkAudioCallbackProperties (44100.0, 512);
            logger.logEvent (noteOn);
            logger.checkSampleData (nullptr, Location::SampleRendering, true, block.data(), (int) block.size());
            logger.checkSpinLockPriorityInversion (heldSpinLock, nullptr, dspName);
        }

        ++numFinished;
    };

    std::thread a (textProducer, "A"), b (textProducer, "B"), audio (audioProducer);
    go.open();

    // Flushes while the producers run, then once more after they have finished.
    const auto end = juce::Time::getMillisecondCounter() + 10000;

    while (numFinished.load() < 3 && juce::Time::getMillisecondCounter() < end)
        logger.timerCallback();

    a.join();
    b.join();
    audio.join();

    const auto records = flushAndReadRecords();

    EXPECT_EQ (countOccurrences (records, "### ClickLeft"), numPerThread);
    EXPECT_EQ (countOccurrences (records, "### PriorityInversion"), numPerThread);
    EXPECT_EQ (countOccurrences (records, "### SampleRateChange"), 1);
    EXPECT_EQ (countOccurrences (records, "### BufferSizeChange"), 1);
    EXPECT_FALSE (records.contains ("Dropped records"));

    for (int i = 0; i < numPerThread; ++i)
        EXPECT_EQ (countOccurrences (records, "**NoteOn** CI: `" + juce::String (i + 1) + "` ID: `" + juce::String (i) + "`"), 1)
            << "event " << i;

    for (auto* name : { "A", "B" })
    {
        int lastPosition = -1;

        for (int i = 0; i < numPerThread; ++i)
        {
            const auto text = juce::String (name) + " " + juce::String (i) + ";";
            const auto position = records.indexOf (text);

            EXPECT_EQ (countOccurrences (records, text), 1) << text;
            EXPECT_GT (position, lastPosition) << text << " out of order";
            lastPosition = position;
        }
    }
}

TEST_F (DebugLoggerTest, ReportsAndStopsWhenTheLogFileCannotBeCreated)
{
    CountingListener listener;
    logger.addListener (&listener);

    // A file where the framework folder should be: no folder and no log can be made below it.
    const auto blockedRoot = root.getChildFile ("blocked");
    ASSERT_TRUE (blockedRoot.createDirectory());
    ASSERT_TRUE (blockedRoot.getChildFile ("QUOR").replaceWithText ("not a folder"));

    quor::setUserApplicationSupportFolder (blockedRoot);

    auto result = logger.startLogging();
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().startsWith ("Can't create the debug log file "));
    EXPECT_FALSE (logger.isLogging());
    EXPECT_FALSE (logger.isTimerRunning());
    EXPECT_EQ (listener.numStarted, 0);

    // A running log that cannot move on to a new file ends instead of pretending to log.
    quor::setUserApplicationSupportFolder (root);
    start();
    quor::setUserApplicationSupportFolder (blockedRoot);

    result = logger.startLogging();
    EXPECT_TRUE (result.failed());
    EXPECT_FALSE (logger.isLogging());
    EXPECT_FALSE (logger.isTimerRunning());
    EXPECT_EQ (listener.numStarted, 1);
    EXPECT_EQ (listener.numEnded, 1);

    logger.logMessage ("lost?");
    logger.checkAssertion (nullptr, Location::Empty, false, 1.0);
    EXPECT_EQ (listener.numErrorsDetected, 0);
}

TEST_F (DebugLoggerTest, StopsWhenTheLogCannotBeWrittenAndKeepsTheRecordsForTheNextLog)
{
    CountingListener listener;
    logger.addListener (&listener);

    start();
    const auto firstLog = logger.getLogFile();

    logger.checkAssertion (nullptr, Location::SampleStart, false, 2.0);

    // A folder in place of the log file: it cannot be opened for appending.
    ASSERT_TRUE (firstLog.deleteFile());
    ASSERT_TRUE (firstLog.createDirectory());

    logger.timerCallback();
    EXPECT_FALSE (logger.isLogging());
    EXPECT_FALSE (logger.isTimerRunning());
    EXPECT_EQ (listener.numEnded, 1);
    EXPECT_EQ (listener.numErrorsDetected, 0);

    start();
    EXPECT_NE (logger.getLogFile(), firstLog);

    const auto records = flushAndReadRecords();
    EXPECT_TRUE (records.startsWith ("### Assertion\n"));
    EXPECT_TRUE (records.contains ("- Location: `SampleStart`  \n- AdditionalInfo: **2.000**  \n"));
}

TEST_F (DebugLoggerTest, CollectsNothingWhileNoLogRuns)
{
    quor::JavascriptMidiProcessor frontScript { &mc, "Interface" };
    frontScript.addToFront (true);
    juce::CriticalSection audioLock;
    std::atomic<juce::int32> heldSpinLock { 1 };
    const float burst[] = { 50.0f, 50.0f };

    const auto produceEverything = [&]
    {
        logger.logMessage ("text");
        logger.logParameterChange (&frontScript, "Volume", 1.0);
        logger.checkAudioCallbackProperties (44100.0, 512);
        logger.logAudioSettingChange (FailureType::SampleRateChange, 1.0, 2.0);
        logger.checkSampleData (nullptr, Location::Empty, true, burst, 2);
        logger.checkAssertion (nullptr, Location::Empty, false, 1.0);
        logger.checkSpinLockPriorityInversion (heldSpinLock, nullptr, {});
        logger.logPerformanceWarning ({ Location::SynthRendering, 1.0f, 1.0f, 1.0f, nullptr });
        logger.logEvent (quor::QuorEvent (EventType::Controller, 1, 64, 1));

        LockHolder holder (audioLock);
        logger.checkPriorityInversion (audioLock);
    };

    // Before the first log, and between two logs.
    produceEverything();
    start();
    logger.stopLogging();
    produceEverything();

    start();
    EXPECT_EQ (flushAndReadRecords(), juce::String());
}

TEST_F (DebugLoggerTest, WritesRecordsPendingAtStopIntoTheNextLog)
{
    start();
    const auto firstLog = logger.getLogFile();

    logger.logMessage ("before the stop");
    logger.checkAssertion (nullptr, Location::Empty, false, 1.0);
    logger.logEvent (quor::QuorEvent (EventType::Controller, 1, 64, 1));
    logger.stopLogging();

    start();
    const auto records = flushAndReadRecords();

    EXPECT_TRUE (records.startsWith ("**Controller** CI: `0` ID: `0` TS: `0` V1: `1`, V2: `64`, Ch: `1`  \n### Assertion\n"));
    EXPECT_TRUE (records.contains ("before the stop(CI: `0`)"));
    EXPECT_FALSE (firstLog.loadFileAsString().contains ("before the stop"));
}

TEST_F (DebugLoggerTest, ChecksSampleDataForClicksAndBursts)
{
    const auto nan = std::nanf ("");

    struct Case
    {
        std::vector<float> samples;
        bool isLeftChannel;
        const char* expectedRecord;     // null: clean
    };

    const Case cases[] = {
        { { 0.0f, 40.0f, 0.0f },        true,  "### ClickLeft\n" },
        { { 40.0f, -50.0f },            true,  "### BurstLeft\n" },
        { { 33.0f, 33.0f },             false, "### BurstRight\n" },
        { { -33.0f },                   false, "### ClickRight\n" },
        { { 32.0f, -32.0f, 1.0f },      true,  nullptr },
        { { nan, nan },                 true,  nullptr },
        { {},                           true,  nullptr },
    };

    const char* const expectedValues[] = { "**40.000**", "**-50.000**", "**33.000**", "**-33.000**" };

    start();

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        const auto isClean = logger.checkSampleData (nullptr, Location::SampleRendering, c.isLeftChannel,
                                                     c.samples.data(), (int) c.samples.size());

        const auto records = flushAndReadRecords();
        logger.getLogFile().replaceWithText ("Sandboxed: ** No**  \n\n", false, false, nullptr);

        if (c.expectedRecord == nullptr)
        {
            EXPECT_TRUE (isClean) << "case " << i;
            EXPECT_EQ (records, juce::String()) << "case " << i;
        }
        else
        {
            EXPECT_FALSE (isClean) << "case " << i;
            EXPECT_TRUE (records.startsWith (c.expectedRecord)) << "case " << i << ": " << records;
            EXPECT_EQ (countOccurrences (records, "### "), 1) << "case " << i;
            EXPECT_TRUE (records.contains ("- AdditionalInfo: " + juce::String (expectedValues[i]))) << "case " << i;
        }
    }
}

TEST_F (DebugLoggerTest, RecordsOnlyChangedAudioSettings)
{
    start();

    logger.checkAudioCallbackProperties (44100.0, 512);
    logger.timerCallback();

    // Unchanged: nothing. A NaN rate never equals the stored one.
    logger.checkAudioCallbackProperties (44100.0, 512);
    EXPECT_EQ (flushAndReadRecords().fromFirstOccurrenceOf ("New: **512**  \n\n\n", false, false), juce::String());

    logger.checkAudioCallbackProperties (std::nan (""), 256);
    logger.checkAudioCallbackProperties (std::nan (""), 256);

    const auto records = flushAndReadRecords().fromFirstOccurrenceOf ("New: **512**  \n\n\n", false, false);
    EXPECT_EQ (countOccurrences (records, "### SampleRateChange\n"), 2);
    EXPECT_EQ (countOccurrences (records, "### BufferSizeChange\n"), 1);
    EXPECT_TRUE (records.contains ("- Old: **512**  \n- New: **256**  \n"));
    EXPECT_TRUE (records.contains ("CallbackIndex: **4**"));
}

TEST_F (DebugLoggerTest, WritesTheLockHolderTraceOnceAfterTheNextInversion)
{
    juce::CriticalSection audioLock;
    std::atomic<juce::int32> heldSpinLock { 1 };
    start();

    logger.setLockHolderTrace ("holder frames\n");

    {
        LockHolder holder (audioLock);
        logger.checkPriorityInversion (audioLock);
    }

    // Inversions on a DSP spin lock carry no trace of their own.
    logger.checkSpinLockPriorityInversion (heldSpinLock, nullptr, "Dsp");
    logger.timerCallback();
    logger.checkSpinLockPriorityInversion (heldSpinLock, nullptr, "Dsp");

    // A free lock: the probe takes and releases it, nothing is recorded.
    logger.checkPriorityInversion (audioLock);

    const auto records = flushAndReadRecords();
    EXPECT_EQ (countOccurrences (records, "### PriorityInversion"), 3);
    EXPECT_EQ (countOccurrences (records, "#### Stack back trace"), 1);
    EXPECT_TRUE (records.contains ("`MainRenderCallback`  \n\n\n#### Stack back trace\n\n```\nholder frames\n```\n\n### PriorityInversion\n"));
}

TEST_F (DebugLoggerTest, ProbesASpinLockWithoutKeepingIt)
{
    start();

    std::atomic<juce::int32> freeSpinLock { 0 }, heldSpinLock { 1 };
    logger.checkSpinLockPriorityInversion (freeSpinLock, nullptr, "Filter");
    logger.checkSpinLockPriorityInversion (heldSpinLock, nullptr, "Filter");

    EXPECT_EQ (freeSpinLock.load(), 0);
    EXPECT_EQ (heldSpinLock.load(), 1);

    const auto records = flushAndReadRecords();
    EXPECT_EQ (countOccurrences (records, "### PriorityInversion\n"), 1);
    EXPECT_TRUE (records.contains ("- Location: `Filter::DspInstanceRendering`  \n"));
}

TEST_F (DebugLoggerTest, KeepsOneParameterChangePerControlOfTheFrontScript)
{
    quor::JavascriptMidiProcessor frontScript { &mc, "Interface" }, otherScript { &mc, "Other" };
    quor::test::TestModule plainModule { &mc, "Plain" };
    frontScript.addToFront (true);

    start();

    logger.logParameterChange (&frontScript, "Volume", 0.1);
    logger.logParameterChange (&frontScript, "Pan", "left");
    logger.logParameterChange (&frontScript, "Volume", 0.7);
    logger.logParameterChange (&otherScript, "Volume", 0.3);
    logger.logParameterChange (&plainModule, "Volume", 0.3);
    logger.logParameterChange (nullptr, "Volume", 0.3);
    logger.logParameterChange (&frontScript, {}, 0.3);

    EXPECT_EQ (flushAndReadRecords(), "**Parameter Change** ID: `Volume` value: `0.7`  CI: `0`  \n"
                                      "**Parameter Change** ID: `Pan` value: `left`  CI: `0`  \n");
}

TEST_F (DebugLoggerTest, DropsAndCountsRecordsBeyondTheQueueCapacity)
{
    start();

    for (int i = 0; i < 300; ++i)
        logger.checkAssertion (nullptr, Location::Empty, false, 1.0);

    const auto records = flushAndReadRecords();
    EXPECT_EQ (countOccurrences (records, "### Assertion"), 256);
    EXPECT_TRUE (records.endsWith ("**Dropped records** Count: `44`  \n"));

    // Counted once: the next flush has nothing to say.
    logger.logMessage ("next");
    EXPECT_TRUE (flushAndReadRecords().endsWith ("Count: `44`  \nnext(CI: `0`)  \n"));
}

TEST_F (DebugLoggerTest, CutsLongTextsAtACharacterBoundary)
{
    start();

    // Two bytes per character, one byte out of step with the limit.
    const auto longText = "x" + juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), DebugLogger::maxTextBytes);
    logger.logMessage (longText);

    const auto written = flushAndReadRecords().upToFirstOccurrenceOf ("(CI:", false, false);
    EXPECT_EQ (written, longText.substring (0, DebugLogger::maxTextBytes / 2));
}

TEST_F (DebugLoggerTest, TellsLiveListenersAboutTheLog)
{
    CountingListener listener;
    auto goneListener = std::make_unique<CountingListener>();

    logger.addListener (&listener);
    logger.addListener (goneListener.get());
    goneListener.reset();

    start();
    logger.logMessage ("just text");
    logger.timerCallback();
    EXPECT_EQ (listener.numErrorsDetected, 0);

    logger.checkAssertion (nullptr, Location::Empty, false, 1.0);
    logger.timerCallback();
    logger.stopLogging();

    EXPECT_EQ (listener.numStarted, 1);
    EXPECT_EQ (listener.numErrorsDetected, 1);
    EXPECT_EQ (listener.numEnded, 1);

    logger.removeListener (nullptr);
    logger.removeListener (&listener);
    start();
    EXPECT_EQ (listener.numStarted, 1);
}

TEST_F (DebugLoggerTest, DumpsARecordingToTheDesktopAsA24BitStereoWavFile)
{
    CountingListener listener;
    logger.addListener (&listener);

    // Each dump replaces the file of the one before; a stream that appended would keep the old one.
    ASSERT_TRUE (dumpFile.replaceWithText ("an earlier file"));

    struct Case
    {
        int numSamples;
        double sampleRate;
    };

    const Case cases[] = { { 44100, 44100.0 }, { 4800, 96000.0 }, { 0, 48000.0 } };

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        const auto recording = makeRecording (c.numSamples);

        logger.dumpRecording (recording, c.sampleRate);
        EXPECT_EQ (logger.getNumRecordedSamples(), c.numSamples) << "case " << i;

        ASSERT_TRUE (quor::test::pumpMessagesUntil ([&] { return listener.recordStates.size() == (int) i + 1; }))
            << "case " << i;
        EXPECT_FALSE (listener.recordStates.getLast()) << "case " << i;
        EXPECT_EQ (logger.getNumRecordedSamples(), 0) << "case " << i;

        const auto reader = openWavFile (dumpFile);
        ASSERT_NE (reader, nullptr) << "case " << i;
        EXPECT_EQ (reader->numChannels, 2u) << "case " << i;
        EXPECT_EQ (reader->bitsPerSample, 24u) << "case " << i;
        EXPECT_EQ (reader->sampleRate, c.sampleRate) << "case " << i;
        EXPECT_EQ (reader->lengthInSamples, (juce::int64) c.numSamples) << "case " << i;

        juce::AudioBuffer<float> readBack (2, c.numSamples);
        reader->read (&readBack, 0, c.numSamples, 0, true, true);

        for (int ch = 0; ch < 2; ++ch)
            for (int s = 0; s < c.numSamples; ++s)
                ASSERT_NEAR (readBack.getSample (ch, s), recording.getSample (ch, s), 1.0e-6)
                    << "case " << i << ", channel " << ch << ", sample " << s;
    }
}

TEST_F (DebugLoggerTest, DumpsOnlyTheLatestRecordingHandedOverBeforeTheDump)
{
    CountingListener listener;
    logger.addListener (&listener);

    logger.dumpRecording (makeRecording (100), 44100.0);
    logger.dumpRecording (makeRecording (200), 48000.0);

    ASSERT_TRUE (quor::test::pumpMessagesUntil ([&] { return ! listener.recordStates.isEmpty(); }));
    quor::test::pumpMessagesFor (50);
    EXPECT_EQ (listener.recordStates.size(), 1);

    const auto reader = openWavFile (dumpFile);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 200);
    EXPECT_EQ (reader->sampleRate, 48000.0);
}

TEST_F (DebugLoggerTest, EmptiesTheRecordingAndTellsListenersWhenTheDumpCannotBeWritten)
{
    CountingListener listener;
    logger.addListener (&listener);

    // A folder in the dump's place is left alone; no file can be written there.
    ASSERT_TRUE (dumpFile.createDirectory());

    logger.dumpRecording (makeRecording (100), 44100.0);
    ASSERT_TRUE (quor::test::pumpMessagesUntil ([&] { return ! listener.recordStates.isEmpty(); }));

    EXPECT_FALSE (listener.recordStates.getFirst());
    EXPECT_EQ (logger.getNumRecordedSamples(), 0);
    EXPECT_TRUE (dumpFile.isDirectory());
}

TEST_F (DebugLoggerTest, DropsARecordingThatWaitsWhenTheLoggerGoes)
{
    {
        DebugLogger shortLived { &mc };
        shortLived.setShowDumpInFileBrowser (false);
        shortLived.dumpRecording (makeRecording (100), 44100.0);
    }

    quor::test::pumpMessagesFor (50);
    EXPECT_FALSE (dumpFile.exists());
}

TEST (DebugLoggerRecords, PrintTheirTexts)
{
    DebugLogger::Failure allOk;

    DebugLogger::Failure assertion;
    assertion.failureType = FailureType::Assertion;
    assertion.time = 1.5;
    assertion.callbackIndex = 7;
    assertion.location = Location::numLocations;

    auto unknownPlace = assertion;
    unknownPlace.failureType = static_cast<FailureType> (16);
    unknownPlace.location = static_cast<Location> (39);
    unknownPlace.value = std::nan ("");

    DebugLogger::StringMessage text;
    text.text = "Loaded";
    text.callbackIndex = 3;

    DebugLogger::AudioSettingChange otherSetting;
    otherSetting.settingType = FailureType::Discontinuity;

    DebugLogger::Event noteOn, highNote, controller;
    noteOn.event = quor::QuorEvent (quor::QuorEvent::Type::NoteOn, 60, 100, 1);
    noteOn.event.setTimestamp (12);
    noteOn.callbackIndex = 2;
    highNote.event = quor::QuorEvent (quor::QuorEvent::Type::NoteOff, 130, 0, 2);
    controller.event = quor::QuorEvent (quor::QuorEvent::Type::Controller, 1, 64, 16);

    struct Case
    {
        const DebugLogger::Message& record;
        int listIndex;
        juce::String expected;
    };

    const Case cases[] = {
        { allOk, -1, "All OK" },
        { assertion, -1, "### Assertion\n- Time: **1.50**   / CallbackIndex: **7**  \n- Location: `numLocations`  \n\n" },
        { assertion, 3, "### #3: Assertion\n- Time: **1.50**   / CallbackIndex: **7**  \n- Location: `numLocations`  \n\n" },
        { unknownPlace, -1, "### Unknown failure\n- Time: **1.50**   / CallbackIndex: **7**  \n- Location: `Unknown Location`  \n"
                            "- AdditionalInfo: **nan**  \n\n" },
        { text, -1, "Loaded(CI: `3`)  " },
        { otherSetting, -1, "### Discontinuity\n- Time: **0.00**   / CallbackIndex: **0**  \n" },
        { noteOn, -1, "**NoteOn** CI: `2` ID: `0` TS: `12` V1: `C3`, V2: `100`, Ch: `1`  " },
        { highNote, -1, "**NoteOff** CI: `0` ID: `0` TS: `0` V1: ``, V2: `0`, Ch: `2`  " },
        { controller, -1, "**Controller** CI: `0` ID: `0` TS: `0` V1: `1`, V2: `64`, Ch: `16`  " },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.record.toString (c.listIndex), c.expected);

    EXPECT_FALSE (assertion.needsStackTrace());

    DebugLogger::Failure inversion;
    inversion.failureType = FailureType::PriorityInversion;
    EXPECT_TRUE (inversion.needsStackTrace());

    EXPECT_EQ (DebugLogger::getNameForFailure (FailureType::numFailureTypes), "numFailureTypes");
    EXPECT_EQ (DebugLogger::getNameForFailure (static_cast<FailureType> (-1)), "Unknown failure");
    EXPECT_EQ (DebugLogger::getNameForLocation (Location::SamplePreloadThread), "SamplePreloadThread");
}
