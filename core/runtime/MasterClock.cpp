#include "core/runtime/MasterClock.h"

#include <cmath>
#include <limits>

namespace quor
{

namespace
{
    /** Integer part of a value, held to the range of the target type (NaN gives 0), so that a
        tempo or position from a misbehaving host cannot overflow the conversion.
    */
    template <typename IntType>
    IntType truncateToRange (double value) noexcept
    {
        if (std::isnan (value))
            return 0;

        constexpr auto lowest = static_cast<double> (std::numeric_limits<IntType>::lowest());
        constexpr auto highest = static_cast<double> (std::numeric_limits<IntType>::max());

        if (value <= lowest)
            return std::numeric_limits<IntType>::lowest();

        if (value >= highest)
            return std::numeric_limits<IntType>::max();

        return static_cast<IntType> (value);
    }

    int saturateToInt (juce::int64 value) noexcept
    {
        return static_cast<int> (juce::jlimit<juce::int64> (std::numeric_limits<int>::lowest(),
                                                            std::numeric_limits<int>::max(),
                                                            value));
    }

    /** Listeners index their block with the timestamp, so it is held inside the block: an overdue
        step or an out-of-block start offset is reported at the nearest sample of the block.
    */
    juce::uint16 toBlockTimestamp (int offset, int numSamples) noexcept
    {
        const auto lastSample = juce::jlimit (0, static_cast<int> (std::numeric_limits<juce::uint16>::max()), numSamples - 1);
        return static_cast<juce::uint16> (juce::jlimit (0, lastSample, offset));
    }

    bool isInternalMode (int mode) noexcept
    {
        return mode == MasterClock::InternalOnly || mode == MasterClock::PreferInternal || mode == MasterClock::SyncInternal;
    }
}

int MasterClock::computeSamplesPerGridStep (double bpm) const noexcept
{
    return truncateToRange<int> (sampleRate.load() * TempoSyncer::getTempoFactor (gridTempoIndex.load())
                                 * TempoSyncer::getSecondsPerQuarter (bpm));
}

void MasterClock::prepareToPlay (double newSampleRate, int newBlockSize) noexcept
{
    sampleRate = newSampleRate;
    blockSize = newBlockSize;
    samplesPerGridStep = computeSamplesPerGridStep (lastTempo.load());
}

void MasterClock::setEnableGrid (bool shouldBeEnabled, int newTempoIndex) noexcept
{
    gridTempoIndex = newTempoIndex;
    gridEnabled = shouldBeEnabled;

    if (shouldBeEnabled)
        samplesPerGridStep = computeSamplesPerGridStep (lastTempo.load());
}

bool MasterClock::requestPlayState (int timestamp, bool shouldPlay) noexcept
{
    const auto mode = syncMode.load();

    if (mode == Inactive)
        return false;

    internalClockStarted = shouldPlay;

    const auto current = currentState.load();

    if (current == (shouldPlay ? PlayingInternally : Stopped))
        return false;

    if (current == PlayingWithHost && ! isInternalMode (mode))
        return false;

    // The offset goes first: the audio thread reads it once it sees the new state.
    startOffset = timestamp;
    requestedState = shouldPlay ? PlayingInternally : Stopped;
    return true;
}

MasterClock::GridInfo MasterClock::processAndCheckGrid (int numSamples, const juce::AudioPlayHead::CurrentPositionInfo& position) noexcept
{
    GridInfo info;

    const auto mode = syncMode.load();
    const auto gridOn = gridEnabled.load();
    auto stepLength = samplesPerGridStep.load();

    if (! (linkBpmToSyncMode.load() && isInternalMode (mode)) && position.bpm != lastTempo.load())
    {
        lastTempo = position.bpm;

        if (gridOn)
        {
            stepLength = computeSamplesPerGridStep (position.bpm);
            samplesPerGridStep = stepLength;
        }
    }

    if (mode == Inactive)
        return info;

    if (mode == SyncInternal && position.isPlaying)
    {
        const auto hostUptime = truncateToRange<juce::int64> (TempoSyncer::getSecondsPerQuarter (position.bpm)
                                                              * sampleRate.load() * position.ppqPosition);
        uptime = hostUptime;

        // Without a positive step length there is no grid to align to.
        if (stepLength > 0)
            samplesToNextGrid = stepLength - static_cast<int> (hostUptime % stepLength);
    }

    const auto requested = requestedState.load();
    const auto current = currentState.load();

    if (requested == current)
    {
        if (current == Stopped)
        {
            uptime = 0;
            return info;
        }

        uptime = uptime.load() + numSamples;

        const auto samplesBefore = samplesToNextGrid.load();
        const auto samplesAfter = saturateToInt (static_cast<juce::int64> (samplesBefore) - numSamples);

        if (samplesAfter < 0 && gridOn)
        {
            const auto newIndex = gridCounter.load() + 1;
            gridCounter = newIndex;

            info.change = true;
            info.firstGridEvent = gridSyncRequested.exchange (false);
            info.timestamp = toBlockTimestamp (samplesBefore, numSamples);
            info.gridIndex = newIndex;

            samplesToNextGrid = saturateToInt (static_cast<juce::int64> (samplesAfter) + stepLength);
        }
        else
        {
            samplesToNextGrid = samplesAfter;
        }

        return info;
    }

    const auto offset = startOffset.exchange (0);

    currentState = requested;
    uptime = static_cast<juce::int64> (numSamples) - offset;
    gridCounter = 0;

    if (requested != Stopped && gridOn)
    {
        samplesToNextGrid = saturateToInt (static_cast<juce::int64> (stepLength) - offset);

        info.change = true;
        info.firstGridEvent = true;
        info.timestamp = toBlockTimestamp (offset, numSamples);
        info.gridIndex = 0;
    }

    return info;
}

//==============================================================================
void MasterClock::setLastTempo (double newTempo) noexcept
{
    lastTempo = newTempo;

    if (gridEnabled.load())
        samplesPerGridStep = computeSamplesPerGridStep (newTempo);
}

juce::AudioPlayHead::CurrentPositionInfo MasterClock::createInternalPosition() const noexcept
{
    juce::AudioPlayHead::CurrentPositionInfo p;

    const auto tempo = lastTempo.load();
    const auto samples = uptime.load();
    const auto rate = sampleRate.load();

    p.bpm = tempo;
    p.timeSigNumerator = 4;
    p.timeSigDenominator = 4;
    p.timeInSamples = samples;
    p.isPlaying = currentState.load() != Stopped;

    const auto milliseconds = rate > 0.0 ? truncateToRange<juce::int64> ((double) samples * 1000.0 / rate) : 0;
    const auto quarterInMilliseconds = (float) (60.0 / (tempo == 0.0 ? 120.0 : tempo))
                                     * TempoSyncer::getTempoFactor (TempoSyncer::defaultTempoIndex) * 1000.0f;

    p.ppqPosition = (double) ((float) milliseconds / quarterInMilliseconds);
    return p;
}

MasterClock::GridInfo MasterClock::synchroniseWithHost (int numSamples, const juce::AudioPlayHead::CurrentPositionInfo& hostPosition) noexcept
{
    GridInfo info;

    const auto mode = syncMode.load();

    if (mode == Inactive)
        return info;

    const auto gridOn = gridEnabled.load();
    const auto gridLength = (double) TempoSyncer::getTempoFactor (gridTempoIndex.load());
    const auto shouldPlay = hostPosition.isPlaying;

    if (shouldPlay != (currentState.load() == PlayingWithHost))
    {
        startOffset = 0;

        int newState = PlayingWithHost;

        if (! shouldPlay)
            newState = (internalClockStarted.load() && ! stopOnExternalStop.load()) ? PlayingInternally : Stopped;

        requestedState = newState;

        if (mode == PreferExternal && currentState.load() == PlayingInternally && newState == PlayingWithHost)
        {
            info.change = true;
            info.firstGridEvent = true;
            info.gridIndex = 0;
        }

        currentState = newState;

        if (newState == PlayingWithHost && gridOn)
        {
            if (std::abs (std::fmod (hostPosition.ppqPosition, gridLength)) <= 0.1)
            {
                info.change = true;
                info.firstGridEvent = true;
                info.timestamp = 0;
                info.gridIndex = truncateToRange<int> (std::round (hostPosition.ppqPosition / gridLength));
                gridSyncRequested = false;
            }
            else
            {
                gridSyncRequested = true;
            }
        }
    }

    const auto rate = sampleRate.load();
    const auto secondsPerQuarter = TempoSyncer::getSecondsPerQuarter (hostPosition.bpm);
    const auto newUptime = truncateToRange<juce::int64> (secondsPerQuarter * rate * hostPosition.ppqPosition);
    const auto oldUptime = uptime.load();
    uptime = newUptime;

    if (newUptime < oldUptime || newUptime >= oldUptime + 3 * (juce::int64) blockSize.load())
    {
        if (! hostPosition.isPlaying)
            return info;

        info.resync = true;
    }

    if (! hostPosition.isPlaying || ! gridOn || gridLength <= 0.0)
        return info;

    const auto stepIndex = truncateToRange<int> ((numSamples / (secondsPerQuarter * rate) + hostPosition.ppqPosition) / gridLength);

    if (stepIndex == truncateToRange<int> (hostPosition.ppqPosition / gridLength))
        return info;

    const auto tempo = lastTempo.load();
    const auto lastSecondsPerQuarter = tempo == 0.0 ? 0.5 : 60.0 / tempo;
    const auto offset = (float) rate * (float) lastSecondsPerQuarter * (float) (stepIndex * gridLength - hostPosition.ppqPosition);

    info.change = true;
    info.gridIndex = stepIndex;
    info.timestamp = toBlockTimestamp (truncateToRange<int> ((double) offset), numSamples);

    if (gridSyncRequested.exchange (false))
        info.firstGridEvent = true;

    return info;
}

} // namespace quor
