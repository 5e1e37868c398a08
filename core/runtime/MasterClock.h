#pragma once

#include "core/runtime/TempoSyncer.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace quor
{

/** The transport clock of one plug-in instance: every block it follows the tempo (or keeps its
    own), keeps a running sample position while it plays and reports when a step of the grid, a
    note value from the tempo table, falls inside the block, so that the block processing can send
    grid events to scripts and DSP nodes.

    The main controller owns one. Scripts drive it through the transport handler's setters (sync
    mode, grid, starting and stopping the internal clock, grid resync, tempo linking); a requested
    start or stop takes effect in the next call of `processAndCheckGrid`, at the requested sample
    offset inside that block.

    Threads: the setters run on the script or message thread (the start and stop requests also on
    the audio thread); `processAndCheckGrid` runs on the audio thread and never allocates, locks or
    throws. The clock has no lock: every field is atomic, and a start or stop request writes its
    offset before the state it asks for, so the block that sees the new state reads its offset.

    A new clock has the grid off, grid tempo index 19 (past the table, read as "1/4"), sync mode
    "Inactive", one sample per grid step, a block size of 512, 44100 Hz and 120 BPM, and is
    stopped.
*/
class MasterClock
{
public:
    /** How the clock relates to the host's transport; scripts see these names as constants. The
        value is stored unchecked, and values outside this list behave like the external modes.
    */
    enum SyncMode : int
    {
        Inactive = 0,
        ExternalOnly,
        InternalOnly,
        PreferInternal,
        PreferExternal,
        SyncInternal,
        numSyncModes
    };

    static constexpr const char* syncModeNames[numSyncModes] =
    {
        "Inactive", "ExternalOnly", "InternalOnly", "PreferInternal", "PreferExternal", "SyncInternal"
    };

    /** The current and the requested play state. */
    enum PlayState : int
    {
        Stopped = 0,
        PlayingInternally = 1,   // started by a script through the internal clock
        PlayingWithHost = 2
    };

    /** What happened in one block. */
    struct GridInfo
    {
        bool change = false;             // a grid step or a start happened in this block
        bool firstGridEvent = false;     // the step starts playback or answers a grid resync request
        bool resync = false;             // the musical position jumped (set only by the host synchronisation)
        juce::uint16 timestamp = 0;      // sample offset of the event inside the block
        int gridIndex = 0;
    };

    MasterClock() noexcept = default;

    //==============================================================================
    /** Takes the processing sample rate and block size and recomputes the samples per grid step
        from the grid's note value and the last tempo. Called while the controller is prepared.
    */
    void prepareToPlay (double newSampleRate, int newBlockSize) noexcept;

    //==============================================================================
    // Written by the script API's transport handler.

    void setSyncMode (int newSyncMode) noexcept                        { syncMode = newSyncMode; }

    /** Stores the flag and the grid's index into the tempo table (an index outside it reads the
        factor of "1/4"); enabling recomputes the samples per grid step from the last tempo.
    */
    void setEnableGrid (bool shouldBeEnabled, int newTempoIndex) noexcept;

    /** Asks the internal clock to start at the given sample offset of the next block. Nothing
        happens in "Inactive" mode; otherwise the internal-clock-started flag is set, and the
        request is stored unless the internal clock already plays, or the host's clock plays and
        the mode is not one of the internal modes ("InternalOnly", "PreferInternal",
        "SyncInternal").
        @returns true when the request was stored.
    */
    bool startInternalClock (int timestamp) noexcept                   { return requestPlayState (timestamp, true); }

    /** Asks the clock to stop at the given sample offset of the next block; the same rules as
        `startInternalClock`, except that the flag is cleared and a stopped clock refuses.
        @returns true when the request was stored.
    */
    bool stopInternalClock (int timestamp) noexcept                    { return requestPlayState (timestamp, false); }

    /** Marks the next grid step as a first grid event, so that a listener can resync to it. */
    void sendGridSyncOnNextCallback() noexcept                         { gridSyncRequested = true; }

    void setStopInternalClockOnExternalStop (bool shouldStop) noexcept { stopOnExternalStop = shouldStop; }

    /** While set, the internal modes keep the grid step length of the last stored tempo instead
        of following the tempo passed to `processAndCheckGrid`.
    */
    void setLinkBpmToSyncMode (bool shouldLink) noexcept               { linkBpmToSyncMode = shouldLink; }

    //==============================================================================
    /** Advances the clock by one block and reports a start or a grid step inside it.

        Takes the position's tempo (unless tempo linking holds it), applies a pending start or stop
        at its offset, and otherwise moves the sample count and the countdown to the next grid step
        on by the block. In "SyncInternal" mode, while the host plays, the sample count is first
        taken from the host's musical position. Reported timestamps always lie inside the block.

        Audio thread only; never allocates, locks or throws.
    */
    GridInfo processAndCheckGrid (int numSamples, const juce::AudioPlayHead::CurrentPositionInfo& position) noexcept;

    //==============================================================================
    // Used by the controller's block processing on the audio thread; none of these allocates,
    // locks or throws.

    /** Follows the host's transport for one block in the external modes: starts or stops with
        the host, takes the sample count from the host's musical position and reports a grid step
        that falls inside the block. A jump of the position while the host plays is reported as a
        resync. In "Inactive" mode nothing happens.
    */
    GridInfo synchroniseWithHost (int numSamples, const juce::AudioPlayHead::CurrentPositionInfo& hostPosition) noexcept;

    /** The transport of the internal clock: its last tempo, 4/4, its sample count, whether it
        plays and the quarter-note position derived from the sample count.
    */
    juce::AudioPlayHead::CurrentPositionInfo createInternalPosition() const noexcept;

    /** Stores the tempo in force; with the grid on, the samples per grid step follow it. */
    void setLastTempo (double newTempo) noexcept;

    void setRequestedPlayState (int newState) noexcept                 { requestedState = newState; }

    /** Whether the host played in the last block that the internal clock handled; the clock
        stops a pending play request when the host stops.
    */
    bool wasHostPlaying() const noexcept                               { return hostWasPlaying; }
    void setHostWasPlaying (bool wasPlaying) noexcept                  { hostWasPlaying = wasPlaying; }

    //==============================================================================
    int getSyncMode() const noexcept                                   { return syncMode; }
    bool isGridEnabled() const noexcept                                { return gridEnabled; }
    int getGridTempoIndex() const noexcept                             { return gridTempoIndex; }
    juce::int64 getUptime() const noexcept                             { return uptime; }
    int getSamplesToNextGrid() const noexcept                          { return samplesToNextGrid; }
    int getSamplesPerGridStep() const noexcept                         { return samplesPerGridStep; }
    int getGridCounter() const noexcept                                { return gridCounter; }
    bool isBpmLinkedToSyncMode() const noexcept                        { return linkBpmToSyncMode; }
    double getSampleRate() const noexcept                              { return sampleRate; }
    int getBlockSize() const noexcept                                  { return blockSize; }
    double getLastTempo() const noexcept                               { return lastTempo; }
    int getStartOffset() const noexcept                                { return startOffset; }
    int getCurrentPlayState() const noexcept                           { return currentState; }
    int getRequestedPlayState() const noexcept                         { return requestedState; }
    bool isGridSyncRequested() const noexcept                          { return gridSyncRequested; }
    bool isInternalClockStarted() const noexcept                       { return internalClockStarted; }
    bool shouldStopInternalClockOnExternalStop() const noexcept        { return stopOnExternalStop; }

    /** Returns the clock to the state of a new preset: no grid (tempo index past the table),
        inactive, stopped, nothing counted. The rate, block size, samples per step, last tempo
        and the two link and stop settings keep their values. Called with the voices killed.
    */
    void reset() noexcept
    {
        gridEnabled = false;
        gridTempoIndex = TempoSyncer::numTempos;
        syncMode = Inactive;
        uptime = 0;
        samplesToNextGrid = 0;
        gridCounter = 0;
        startOffset = 0;
        currentState = Stopped;
        requestedState = Stopped;
        gridSyncRequested = false;
        internalClockStarted = false;
        hostWasPlaying = false;
    }

private:
    bool requestPlayState (int timestamp, bool shouldPlay) noexcept;

    /** Samples per grid step for the grid's note value at that tempo and sample rate. */
    int computeSamplesPerGridStep (double bpm) const noexcept;

    std::atomic<bool> gridEnabled { false };
    std::atomic<int> gridTempoIndex { TempoSyncer::numTempos };
    std::atomic<int> syncMode { Inactive };
    std::atomic<juce::int64> uptime { 0 };
    std::atomic<int> samplesToNextGrid { 0 };
    std::atomic<int> samplesPerGridStep { 1 };
    std::atomic<int> gridCounter { 0 };
    std::atomic<bool> linkBpmToSyncMode { false };
    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<int> blockSize { 512 };
    std::atomic<double> lastTempo { 120.0 };
    std::atomic<int> startOffset { 0 };
    std::atomic<int> currentState { Stopped };
    std::atomic<int> requestedState { Stopped };
    std::atomic<bool> gridSyncRequested { false };
    std::atomic<bool> internalClockStarted { false };
    std::atomic<bool> stopOnExternalStop { false };
    std::atomic<bool> hostWasPlaying { false };

    static_assert (std::atomic<double>::is_always_lock_free && std::atomic<juce::int64>::is_always_lock_free,
                   "the audio thread reads the clock without locking");

    JUCE_DECLARE_NON_COPYABLE (MasterClock)
};

} // namespace quor
