#include "core/runtime/MasterClock.h"

#include "ThreadTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <limits>
#include <thread>
#include <tuple>
#include <vector>

namespace
{
using Clock = quor::MasterClock;
using Position = juce::AudioPlayHead::CurrentPositionInfo;

Position hostPosition (double bpm = 120.0, double ppq = 0.0, bool playing = false)
{
    Position p;
    p.bpm = bpm;
    p.ppqPosition = ppq;
    p.isPlaying = playing;
    return p;
}

/** A printable form of a block's result: change, first grid event, resync, timestamp, grid index. */
auto grid (const Clock::GridInfo& g)
{
    return std::make_tuple (g.change, g.firstGridEvent, g.resync, static_cast<int> (g.timestamp), g.gridIndex);
}

const auto noChange = grid ({});

/** A clock at 48 kHz and 120 BPM with a grid of eighth notes (12000 samples) in "InternalOnly"
    mode, stopped, fed blocks of 512 samples.
*/
class MasterClock : public ::testing::Test
{
protected:
    static constexpr int blockSize = 512;
    static constexpr int eighthNote = 8;

    MasterClock()
    {
        clock.prepareToPlay (48000.0, blockSize);
        clock.setSyncMode (Clock::InternalOnly);
        clock.setEnableGrid (true, eighthNote);
    }

    Clock::GridInfo block (const Position& p = hostPosition())
    {
        return clock.processAndCheckGrid (blockSize, p);
    }

    /** Starts the internal clock at the given offset and runs the block that applies it. */
    void startPlaying (int offset = 0)
    {
        ASSERT_TRUE (clock.startInternalClock (offset));
        ASSERT_TRUE (block().change || ! clock.isGridEnabled());
        ASSERT_EQ (clock.getCurrentPlayState(), Clock::PlayingInternally);
    }

    Clock clock;
};

TEST_F (MasterClock, OutOfRangeGridIndexReadsQuarterNote)
{
    Clock newClock;

    newClock.prepareToPlay (48000.0, 512);
    EXPECT_EQ (newClock.getGridTempoIndex(), 19);
    EXPECT_EQ (newClock.getSamplesPerGridStep(), 24000);

    newClock.setEnableGrid (true, 11); // "1/16"
    EXPECT_EQ (newClock.getSamplesPerGridStep(), 6000);

    newClock.prepareToPlay (96000.0, 256);
    EXPECT_EQ (newClock.getSamplesPerGridStep(), 12000);
    EXPECT_EQ (newClock.getBlockSize(), 256);
}

TEST_F (MasterClock, ReportsStartAndGridStepsAcrossBlocks)
{
    ASSERT_EQ (clock.getSamplesPerGridStep(), 12000);
    ASSERT_TRUE (clock.startInternalClock (100));

    EXPECT_EQ (grid (block()), grid ({ true, true, false, 100, 0 }));
    EXPECT_EQ (clock.getSamplesToNextGrid(), 11900);
    EXPECT_EQ (clock.getUptime(), 412);

    for (int i = 1; i <= 23; ++i)
    {
        EXPECT_EQ (grid (block()), noChange) << "block " << i;
        EXPECT_EQ (clock.getSamplesToNextGrid(), 11900 - i * blockSize);
    }

    EXPECT_EQ (clock.getSamplesToNextGrid(), 124);
    EXPECT_EQ (grid (block()), grid ({ true, false, false, 124, 1 }));
    EXPECT_EQ (clock.getSamplesToNextGrid(), 11612);
    EXPECT_EQ (clock.getUptime(), 412 + 24 * blockSize);

    for (int i = 0; i < 22; ++i)
        EXPECT_EQ (grid (block()), noChange);

    EXPECT_EQ (grid (block()), grid ({ true, false, false, 11612 - 22 * blockSize, 2 }));
}

TEST_F (MasterClock, StopAndRestartResetTheCount)
{
    startPlaying();

    for (int i = 0; i < 30; ++i)
        block();

    ASSERT_EQ (clock.getGridCounter(), 1);

    ASSERT_TRUE (clock.stopInternalClock (50));
    EXPECT_EQ (clock.getRequestedPlayState(), Clock::Stopped);
    EXPECT_EQ (grid (block()), noChange);
    EXPECT_EQ (clock.getCurrentPlayState(), Clock::Stopped);
    EXPECT_EQ (clock.getUptime(), blockSize - 50);
    EXPECT_EQ (clock.getGridCounter(), 0);
    EXPECT_EQ (clock.getStartOffset(), 0);

    EXPECT_EQ (grid (block()), noChange);
    EXPECT_EQ (clock.getUptime(), 0);
    EXPECT_FALSE (clock.stopInternalClock (0));

    ASSERT_TRUE (clock.startInternalClock (200));
    EXPECT_EQ (grid (block()), grid ({ true, true, false, 200, 0 }));
    EXPECT_EQ (clock.getSamplesToNextGrid(), 11800);
    EXPECT_EQ (clock.getUptime(), blockSize - 200);
}

TEST_F (MasterClock, StartAndStopRequestsFollowModeAndState)
{
    struct Case
    {
        const char* name;
        int mode;
        bool playingBefore, start;
        bool accepted, flagAfter;
    };

    const Case cases[] = {
        { "start while inactive",         Clock::Inactive,       false, true,  false, false },
        { "start while stopped",          Clock::InternalOnly,   false, true,  true,  true },
        { "start in an external mode",    Clock::ExternalOnly,   false, true,  true,  true },
        { "start in an unknown mode",     17,                          false, true,  true,  true },
        { "start while playing",          Clock::PreferInternal, true,  true,  false, true },
        { "stop while stopped",           Clock::SyncInternal,   false, false, false, false },
        { "stop while playing",           Clock::PreferExternal, true,  false, true,  false }
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        Clock caseClock;
        caseClock.setSyncMode (c.mode);

        if (c.playingBefore)
        {
            ASSERT_TRUE (caseClock.startInternalClock (0));
            caseClock.processAndCheckGrid (512, hostPosition());
        }

        const auto stateBefore = caseClock.getRequestedPlayState();

        EXPECT_EQ (c.start ? caseClock.startInternalClock (64) : caseClock.stopInternalClock (64), c.accepted);
        EXPECT_EQ (caseClock.isInternalClockStarted(), c.flagAfter);
        EXPECT_EQ (caseClock.getRequestedPlayState(), c.accepted ? (c.start ? Clock::PlayingInternally : Clock::Stopped)
                                                             : stateBefore);
        EXPECT_EQ (caseClock.getStartOffset(), c.accepted ? 64 : 0);
    }
}

TEST_F (MasterClock, GridSyncRequestMarksOnlyTheNextStep)
{
    startPlaying();
    clock.sendGridSyncOnNextCallback();

    auto nextStep = [this]
    {
        for (int i = 0; i < 100; ++i)
            if (const auto g = block(); g.change)
                return g;

        return Clock::GridInfo();
    };

    const auto first = nextStep();
    EXPECT_TRUE (first.change);
    EXPECT_TRUE (first.firstGridEvent);
    EXPECT_FALSE (clock.isGridSyncRequested());

    const auto second = nextStep();
    EXPECT_TRUE (second.change);
    EXPECT_FALSE (second.firstGridEvent);
}

TEST_F (MasterClock, InactiveModeReportsNothingButFollowsTempo)
{
    ASSERT_TRUE (clock.startInternalClock (10));
    clock.setSyncMode (Clock::Inactive);

    EXPECT_EQ (grid (block (hostPosition (90.0))), noChange);
    EXPECT_EQ (clock.getCurrentPlayState(), Clock::Stopped);
    EXPECT_EQ (clock.getLastTempo(), 90.0);
    EXPECT_EQ (clock.getSamplesPerGridStep(), 16000);

    clock.setSyncMode (Clock::InternalOnly);
    EXPECT_EQ (grid (block (hostPosition (90.0))), grid ({ true, true, false, 10, 0 }));
}

TEST_F (MasterClock, LinkedTempoKeepsStepLengthInInternalModes)
{
    struct Case
    {
        int mode;
        bool linked, followsTempo;
    };

    const Case cases[] = {
        { Clock::InternalOnly,   true,  false },
        { Clock::PreferInternal, true,  false },
        { Clock::SyncInternal,   true,  false },
        { Clock::ExternalOnly,   true,  true },
        { Clock::PreferExternal, true,  true },
        { Clock::InternalOnly,   false, true }
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (Clock::syncModeNames[c.mode]) + (c.linked ? " linked" : ""));

        block (hostPosition (120.0));
        ASSERT_EQ (clock.getSamplesPerGridStep(), 12000);

        clock.setSyncMode (c.mode);
        clock.setLinkBpmToSyncMode (c.linked);
        block (hostPosition (90.0));

        EXPECT_EQ (clock.getSamplesPerGridStep(), c.followsTempo ? 16000 : 12000);
        EXPECT_EQ (clock.getLastTempo(), c.followsTempo ? 90.0 : 120.0);

        clock.setLinkBpmToSyncMode (false);
        clock.setSyncMode (Clock::InternalOnly);
    }
}

TEST_F (MasterClock, SyncInternalFollowsHostPosition)
{
    clock.setSyncMode (Clock::SyncInternal);
    startPlaying();

    // Quarter 2.25 is sample 54000, halfway into an eighth.
    EXPECT_EQ (grid (block (hostPosition (120.0, 2.25, true))), noChange);
    EXPECT_EQ (clock.getUptime(), 54000 + blockSize);
    EXPECT_EQ (clock.getSamplesToNextGrid(), 6000 - blockSize);

    // 188 samples before quarter 3.0: the step falls inside the block.
    EXPECT_EQ (grid (block (hostPosition (120.0, 3.0 - 1.0 / 128.0, true))), grid ({ true, false, false, 188, 1 }));
    EXPECT_EQ (clock.getSamplesToNextGrid(), 188 - blockSize + 12000);

    // A stopped host leaves the clock running on its own count.
    EXPECT_EQ (grid (block (hostPosition (120.0, 0.0, false))), noChange);
    EXPECT_EQ (clock.getUptime(), 71812 + 2 * blockSize);
}

TEST_F (MasterClock, SyncInternalWithoutPositiveStepSkipsAlignment)
{
    struct Case
    {
        const char* name;
        double sampleRate, bpm;
    };

    const Case cases[] = {
        { "zero sample rate",             0.0,     120.0 },
        { "step shorter than one sample", 48000.0, 1.0e8 },
        { "negative tempo",               48000.0, -120.0 }
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        Clock caseClock;
        caseClock.prepareToPlay (c.sampleRate, 512);
        caseClock.setSyncMode (Clock::SyncInternal);
        caseClock.setEnableGrid (true, 8);
        ASSERT_TRUE (caseClock.startInternalClock (0));
        caseClock.processAndCheckGrid (512, hostPosition (c.bpm));

        const auto step = caseClock.getSamplesPerGridStep();
        ASSERT_LE (step, 0);

        const auto countBefore = caseClock.getSamplesToNextGrid();
        const auto g = caseClock.processAndCheckGrid (512, hostPosition (c.bpm, 3.3, true));

        EXPECT_EQ (caseClock.getUptime(), static_cast<juce::int64> (60.0 / c.bpm * c.sampleRate * 3.3) + 512);
        EXPECT_EQ (caseClock.getSamplesToNextGrid(), countBefore - 512 + (g.change ? step : 0));
    }
}

TEST_F (MasterClock, OverdueStepIsReportedAtBlockStart)
{
    startPlaying();
    clock.setEnableGrid (false, eighthNote);

    for (int i = 0; i < 30; ++i)
        EXPECT_EQ (grid (block()), noChange);

    ASSERT_EQ (clock.getSamplesToNextGrid(), 12000 - 30 * blockSize);

    clock.setEnableGrid (true, eighthNote);
    EXPECT_EQ (grid (block()), grid ({ true, false, false, 0, 1 }));
    EXPECT_EQ (clock.getSamplesToNextGrid(), 12000 - 31 * blockSize + 12000);
}

TEST_F (MasterClock, StartOutsideTheBlockIsReportedInsideIt)
{
    struct Case
    {
        int offset;
        juce::uint16 timestamp;
    };

    for (const auto& c : { Case { 511, 511 }, Case { 600, 511 }, Case { -5, 0 } })
    {
        SCOPED_TRACE (c.offset);

        ASSERT_TRUE (clock.startInternalClock (c.offset));
        EXPECT_EQ (grid (block()), grid ({ true, true, false, c.timestamp, 0 }));
        EXPECT_EQ (clock.getSamplesToNextGrid(), 12000 - c.offset);
        EXPECT_EQ (clock.getUptime(), blockSize - c.offset);

        ASSERT_TRUE (clock.stopInternalClock (0));
        block();
    }
}

TEST_F (MasterClock, WithGridOffStartsAndRunsWithoutEvents)
{
    clock.setEnableGrid (false, eighthNote);
    ASSERT_TRUE (clock.startInternalClock (0));

    for (int i = 0; i < 100; ++i)
        EXPECT_EQ (grid (block()), noChange);

    EXPECT_EQ (clock.getCurrentPlayState(), Clock::PlayingInternally);
    EXPECT_EQ (clock.getUptime(), 100 * blockSize);
}

TEST_F (MasterClock, CountdownStopsAtItsLowestValueWhileGridIsOff)
{
    startPlaying();
    clock.setEnableGrid (false, eighthNote);

    constexpr int hugeBlock = 1 << 24;

    for (int i = 0; i < 200; ++i)
        EXPECT_EQ (grid (clock.processAndCheckGrid (hugeBlock, hostPosition())), noChange);

    EXPECT_EQ (clock.getSamplesToNextGrid(), std::numeric_limits<int>::min());
    EXPECT_EQ (clock.getUptime(), blockSize + 200LL * hugeBlock);
}

using quor::test::waitUntil;

TEST_F (MasterClock, AudioThreadAppliesEachRequestAtItsOffset)
{
    constexpr int numStarts = 200;

    std::vector<int> reported;
    reported.reserve (numStarts);
    std::atomic<bool> finished { false };

    std::thread audioThread ([&]
    {
        const auto position = hostPosition();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);

        while (! finished && std::chrono::steady_clock::now() < deadline)
        {
            const auto g = clock.processAndCheckGrid (blockSize, position);

            if (g.change && g.firstGridEvent)
                reported.push_back (g.timestamp);
        }
    });

    std::vector<int> requested;
    bool allApplied = true;

    for (int i = 0; i < numStarts && allApplied; ++i)
    {
        const auto offset = (i * 37) % 512;
        requested.push_back (offset);

        allApplied = clock.startInternalClock (offset)
                  && waitUntil ([&] { return clock.getCurrentPlayState() == Clock::PlayingInternally; })
                  && clock.stopInternalClock ((i * 11) % 512)
                  && waitUntil ([&] { return clock.getCurrentPlayState() == Clock::Stopped; });
    }

    finished = true;
    audioThread.join();

    ASSERT_TRUE (allApplied);
    EXPECT_EQ (reported, requested);
}

} // namespace
