#include "core/controller/ScopedGlitchDetector.h"

#include "core/controller/DebugLogger.h"
#include "core/modulation/ModulationTestModules.h"
#include "modules/sound_generators/ModulatorSynthChain.h"
#include "modules/sound_generators/SynthTestModules.h"
#include "resources/TemporaryAppData.h"
#include "ThreadTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

using namespace quor;
using namespace quor::test;

using Location = DebugLogger::Location;

namespace
{
    /** The time that the scopes read: it only moves when a test moves it. */
    std::atomic<double> now { 1000.0 };
    std::atomic<int> numClockReads { 0 };

    double manualClock() noexcept
    {
        ++numClockReads;
        return now.load();
    }

    int countOccurrences (const juce::String& text, const juce::String& part)
    {
        int n = 0;

        for (auto i = text.indexOf (part); i >= 0; i = text.indexOf (i + 1, part))
            ++n;

        return n;
    }

    /** Runs a scope that lasts `durationMs` on the manual clock. */
    void runScope (Processor* module, Location location, double durationMs)
    {
        const ScopedGlitchDetector detector (module, location);
        now = now.load() + durationMs;
    }

    /** A scope of every location starts, so that no offender is left from before. */
    void letEveryLocationReport()
    {
        for (int l = 1; l < static_cast<int> (Location::numLocations); ++l)
            const ScopedGlitchDetector detector (nullptr, static_cast<Location> (l));
    }
}

/** A controller with a running debug log in a temporary folder and a module to time, on a
    clock that the test moves.
*/
class ScopedGlitchDetectorTest : public ::testing::Test
{
protected:
    ScopedGlitchDetectorTest()
    {
        ScopedGlitchDetector::setClock (&manualClock);
        numClockReads = 0;
        letEveryLocationReport();
        module.prepareToPlay (44100.0, 512);
    }

    ~ScopedGlitchDetectorTest() override
    {
        logger().stopLogging();
        ScopedGlitchDetector::setClock (nullptr);
    }

    DebugLogger& logger()   { return mc.getDebugLogger(); }

    void startLog()
    {
        const auto r = logger().startLogging();
        ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
        readPosition = logger().getLogFile().loadFileAsString().length();
    }

    /** Flushes the log and returns what the flush added. */
    juce::String flushNewRecords()
    {
        logger().timerCallback();
        const auto all = logger().getLogFile().loadFileAsString();
        const auto added = all.substring (readPosition);
        readPosition = all.length();
        return added;
    }

    TemporaryAppData appData;
    ModuleTestController mc;
    TestModule module { &mc, "Probed" };
    int readPosition = 0;
};

//==============================================================================
TEST_F (ScopedGlitchDetectorTest, ReportsOneWarningOnlyForScopesOverTheirShareOfTheBlock)
{
    struct Case
    {
        const char* what;
        Location location;
        double sampleRate;
        int blockSize;
        double durationMs;
        const char* expectedLines;   // null: no warning
    };

    // 512 samples at 44100 Hz last 11.61 ms, 256 at 48000 Hz 5.33 ms, 64 at 44100 Hz 1.45 ms.
    const Case cases[] =
    {
        { "main callback over 70%", Location::MainRenderCallback, 44100.0, 512, 8.2,
          "- Location: `Probed::MainRenderCallback`  \n- Voice Amount: **0**  \n- Limit: `70.0%` Avg: `" },
        { "main callback under 70%", Location::MainRenderCallback, 44100.0, 512, 8.0, nullptr },
        { "synth chain over 50%", Location::SynthChainRendering, 48000.0, 256, 2.7,
          "- Location: `Probed::SynthChainRendering`  \n- Voice Amount: **0**  \n- Limit: `50.0%` Avg: `" },
        { "synth chain under 50%", Location::SynthChainRendering, 48000.0, 256, 2.6, nullptr },
        { "voice effects over 10%", Location::VoiceEffectRendering, 44100.0, 64, 0.15,
          "- Location: `Probed::VoiceEffectRendering`  \n- Voice Amount: **0**  \n- Limit: `10.0%` Avg: `" },
        { "voice effects under 10%", Location::VoiceEffectRendering, 44100.0, 64, 0.14, nullptr },
        { "location without a budget", Location::SynthPreVoiceRendering, 44100.0, 512, 500.0, nullptr },
        { "sample-management location", Location::DeleteOneSample, 44100.0, 512, 500.0, nullptr },
        { "last location", Location::SamplePreloadThread, 44100.0, 512, 500.0, nullptr },
        { "unprepared module", Location::MainRenderCallback, -1.0, -1, 500.0, nullptr },
        { "block size 0", Location::MainRenderCallback, 44100.0, 0, 500.0, nullptr },
        { "sample rate 0", Location::MainRenderCallback, 0.0, 512, 500.0, nullptr },
    };

    const juce::String expectedPeaks[] = { "Peak: `70.6%`", {}, "Peak: `50.6%`", {}, "Peak: `10.3%`" };

    startLog();

    for (int i = 0; i < juce::numElementsInArray (cases); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (c.what);

        TestModule probed (&mc, "Probed");
        probed.prepareToPlay (c.sampleRate, c.blockSize);
        letEveryLocationReport();

        runScope (&probed, c.location, c.durationMs);
        const auto records = flushNewRecords();

        if (c.expectedLines == nullptr)
        {
            EXPECT_EQ (records, juce::String());
            continue;
        }

        EXPECT_EQ (countOccurrences (records, "### PerformanceWarning\n"), 1);
        EXPECT_TRUE (records.contains (c.expectedLines)) << records;
        EXPECT_TRUE (records.contains (expectedPeaks[i])) << records;
    }
}

TEST_F (ScopedGlitchDetectorTest, ReadsNoClockAndReportsNothingWhileNoLogRuns)
{
    const auto countBefore = ScopedGlitchDetector::getNumMeasurements (Location::MainRenderCallback);

    runScope (&module, Location::MainRenderCallback, 1000.0);

    {
        // Started before the log: it has no start to measure from, so it stays unmeasured.
        const ScopedGlitchDetector detector (&module, Location::MainRenderCallback);
        startLog();
        now = now.load() + 1000.0;
    }

    EXPECT_EQ (numClockReads.load(), 0);
    EXPECT_EQ (ScopedGlitchDetector::getNumMeasurements (Location::MainRenderCallback), countBefore);
    EXPECT_EQ (flushNewRecords(), juce::String());
}

TEST_F (ScopedGlitchDetectorTest, StaysQuietAfterAWarningUntilTheOffendingLocationStartsAgain)
{
    startLog();

    runScope (&module, Location::MainRenderCallback, 50.0);
    runScope (&module, Location::SynthChainRendering, 50.0);
    runScope (&module, Location::MainRenderCallback, 0.0);
    runScope (&module, Location::SynthChainRendering, 50.0);

    const auto records = flushNewRecords();

    EXPECT_EQ (countOccurrences (records, "### PerformanceWarning\n"), 2);
    EXPECT_EQ (countOccurrences (records, "`Probed::MainRenderCallback`"), 1);
    EXPECT_EQ (countOccurrences (records, "`Probed::SynthChainRendering`"), 1);
    EXPECT_LT (records.indexOf ("MainRenderCallback"), records.indexOf ("SynthChainRendering"));
}

TEST_F (ScopedGlitchDetectorTest, ReportsNothingForAModuleDeletedDuringItsScope)
{
    startLog();

    auto doomed = std::make_unique<TestModule> (&mc, "Doomed");
    doomed->prepareToPlay (44100.0, 512);

    {
        const ScopedGlitchDetector detector (doomed.get(), Location::MainRenderCallback);
        doomed.reset();
        now = now.load() + 50.0;
    }

    EXPECT_EQ (flushNewRecords(), juce::String());

    // The slot is still free: the next slow scope reports.
    runScope (&module, Location::MainRenderCallback, 50.0);
    EXPECT_EQ (countOccurrences (flushNewRecords(), "### PerformanceWarning\n"), 1);
}

TEST_F (ScopedGlitchDetectorTest, AveragesEveryMeasuredScopeOfTheLocation)
{
    startLog();

    // 2% of 11.61 ms is 0.232 ms: the first scope passes, the second reports.
    runScope (&module, Location::SampleStart, 0.1);
    runScope (&module, Location::SampleStart, 0.5);

    const auto blockMs = 512 * 1000.0 / 44100.0;
    const auto averageMs = ScopedGlitchDetector::getTotalTime (Location::SampleStart)
                         / ScopedGlitchDetector::getNumMeasurements (Location::SampleStart);

    const auto records = flushNewRecords();

    EXPECT_TRUE (records.contains ("- Limit: `2.0%` Avg: `" + juce::String (averageMs / blockMs * 100.0, 2)
                                   + "%`, Peak: `4.3%`  \n")) << records;
}

TEST_F (ScopedGlitchDetectorTest, ScopesThatOverrunTogetherOnTwoThreadsWriteOneWarning)
{
    startLog();

    Gate bothStarted[2], finish;
    std::atomic<bool> timedOut { false };

    auto timeWork = [&] (Location location, Gate& started)
    {
        const ScopedGlitchDetector detector (&module, location);
        started.open();

        if (! finish.wait())
            timedOut = true;
    };

    std::thread a (timeWork, Location::MainRenderCallback, std::ref (bothStarted[0]));
    std::thread b (timeWork, Location::SynthChainRendering, std::ref (bothStarted[1]));

    const auto started = bothStarted[0].wait() && bothStarted[1].wait();
    now = now.load() + 50.0;
    finish.open();
    a.join();
    b.join();

    ASSERT_TRUE (started);
    ASSERT_FALSE (timedOut.load());
    EXPECT_EQ (countOccurrences (flushNewRecords(), "### PerformanceWarning\n"), 1);
}

TEST_F (ScopedGlitchDetectorTest, RenderersTimeTheirWorkAtTheirLocations)
{
    // The root hands its children to the message thread for deletion; the test waits for them.
    const auto liveBefore = LiveModuleCount::getCount().load();
    auto root = std::make_unique<ModulatorSynthChain> (&mc, "Master Chain", 256);
    mc.root = root.get();

    // A gain envelope keeps the note sounding after the block.
    auto& synth = *new TestSoundGenerator (&mc, "Synth", 4);
    synth.getGainChain()->getHandler()->add (new TestEnvelope (&mc, "Env", Modulation::GainMode), nullptr);
    root->getHandler()->add (&synth, nullptr);
    root->prepareToPlay (44100.0, 512);
    synth.setSynthTimerInterval (0, 0.01);
    startAudio (mc);

    startLog();

    const Location locations[] = { Location::SynthChainRendering, Location::SynthRendering, Location::TimerCallback,
                                   Location::SynthVoiceRendering, Location::MasterEffectRendering,
                                   Location::VoiceEffectRendering, Location::NoteOnCallback };
    // The timer event at 441 splits the block into two voice-rendering ranges; the master
    // effects run once for the synth and once for the root chain.
    const int expectedScopes[] = { 1, 1, 1, 2, 2, 1, 1 };

    int before[juce::numElementsInArray (locations)];

    for (int i = 0; i < juce::numElementsInArray (locations); ++i)
        before[i] = ScopedGlitchDetector::getNumMeasurements (locations[i]);

    juce::AudioSampleBuffer buffer (2, 512);
    buffer.clear();

    EventBuffer events;
    events.addEvent (makeNoteOn (60, 100, 0, 1));
    synth.renderNextBlock (buffer, events);
    synth.getEffectChain()->renderVoice (0, buffer, 0, 512);
    root->renderNextBlock (buffer, EventBuffer());

    for (int i = 0; i < juce::numElementsInArray (locations); ++i)
        EXPECT_EQ (ScopedGlitchDetector::getNumMeasurements (locations[i]) - before[i], expectedScopes[i])
            << DebugLogger::getNameForLocation (locations[i]);

    // No time passed on the test's clock, so nothing overran.
    EXPECT_EQ (flushNewRecords(), juce::String());

    // A warning counts the voices of the module's root chain: the note still sounds.
    runScope (&synth, Location::SynthRendering, 50.0);
    const auto records = flushNewRecords();
    EXPECT_TRUE (records.contains ("- Location: `Synth::SynthRendering`  \n- Voice Amount: **1**  \n")) << records;

    mc.root = nullptr;
    root.reset();
    EXPECT_TRUE (pumpMessagesUntil ([liveBefore] { return LiveModuleCount::getCount().load() == liveBefore; }));
}

TEST (ScopedGlitchDetector, HasABudgetOnlyForAudioPathLocations)
{
    const std::pair<Location, double> budgets[] =
    {
        { Location::Empty, 0.0 }, { Location::MainRenderCallback, 0.7 }, { Location::SynthChainRendering, 0.5 },
        { Location::SynthPostVoiceRendering, 0.0 }, { Location::SynthRendering, 0.15 }, { Location::TimerCallback, 0.04 },
        { Location::SynthVoiceRendering, 0.2 }, { Location::MultiMicSampleRendering, 0.1 }, { Location::SampleRendering, 0.1 },
        { Location::SampleLoaderReadOperation, 0.0 }, { Location::MasterEffectRendering, 0.3 }, { Location::ConvolutionRendering, 0.1 },
        { Location::VoiceEffectRendering, 0.1 }, { Location::ScriptFXRendering, 0.15 }, { Location::ScriptFXRenderingPost, 0.0 },
        { Location::ModulatorChainVoiceRendering, 0.05 }, { Location::ModulatorChainTimeVariantRendering, 0.04 },
        { Location::DspInstanceRendering, 0.0 }, { Location::NoteOnCallback, 0.05 }, { Location::NoteOffCallback, 0.0 },
        { Location::ScriptMidiEventCallback, 0.04 }, { Location::SampleStart, 0.02 }, { Location::DeleteOneSample, 0.0 },
        { Location::SamplePreloadThread, 0.0 }, { Location::numLocations, 0.0 }, { static_cast<Location> (-1), 0.0 },
    };

    for (const auto& [location, budget] : budgets)
        EXPECT_EQ (ScopedGlitchDetector::getBudget (location), budget) << static_cast<int> (location);
}
