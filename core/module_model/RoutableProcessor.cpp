#include "core/module_model/RoutableProcessor.h"

#include "core/module_model/Processor.h"

namespace quor
{

namespace
{
    /** Smoothed peaks below -90 dB are stored as silence. */
    constexpr float silenceThreshold = 3.1622778e-5f;

    /** The root synth chain may also write to the first four outputs of the plug-in. */
    constexpr int numRootOutputs = 4;

    bool isBelow (int value, int limit) noexcept
    {
        // Negative values wrap to large ones and count as too large.
        return static_cast<unsigned int> (value) < static_cast<unsigned int> (limit);
    }
}

//==============================================================================
RoutableProcessor::MatrixData::MatrixData (RoutableProcessor* ownerToUse)
    : owner (ownerToUse)
{
    jassert (owner != nullptr);

    for (int i = 0; i < NumMaxChannels; ++i)
    {
        channelConnections[(size_t) i].store (i < 2 ? i : -1);
        sendConnections[(size_t) i].store (-1);
    }

    updateConnectedChannelRange();
}

RoutableProcessor::MatrixData::~MatrixData()
{
    masterReference.clear();
}

void RoutableProcessor::MatrixData::init (Processor* p)
{
    processor = p != nullptr ? p : dynamic_cast<Processor*> (owner);
    initialised = true;
    resetToDefault();
}

void RoutableProcessor::MatrixData::resetToDefault()
{
    for (int i = 0; i < NumMaxChannels; ++i)
    {
        const auto index = (size_t) i;
        channelConnections[index].store (i < 2 ? i : -1);
        sendConnections[index].store (-1);
        sourceGainValues[index].store (0.0f);
        targetGainValues[index].store (0.0f);
    }

    updateConnectedChannelRange();
}

bool RoutableProcessor::MatrixData::isRootSynthChainMatrix() const
{
    // A matrix bound to another module than its owner (a graph node passes its script module)
    // never belongs to the root synth chain.
    return initialised && owner->isMainSynthChain()
            && (processor == nullptr || processor == dynamic_cast<Processor*> (owner));
}

int RoutableProcessor::MatrixData::countConnected (const ChannelArray& entries) const noexcept
{
    const int numSources = numSourceChannels.load();
    int numConnected = 0;

    for (int i = 0; i < numSources; ++i)
        if (entries[(size_t) i].load() != -1)
            ++numConnected;

    return numConnected;
}

void RoutableProcessor::MatrixData::dropOthersOfSameParity (ChannelArray& entries, int source) noexcept
{
    if (countConnected (entries) < 3)
        return;

    const int numSources = numSourceChannels.load();

    for (int i = source & 1; i < numSources; i += 2)
        if (i != source)
            entries[(size_t) i].store (-1);
}

bool RoutableProcessor::MatrixData::addConnection (int source, int destination)
{
    SimpleReadWriteLock::ScopedWriteLock sl (lock);

    if (! isBelow (destination, numDestinationChannels.load())
         && ! (isBelow (destination, numRootOutputs) && isRootSynthChainMatrix()))
        return false;

    if (! isBelow (source, numSourceChannels.load()))
        return false;

    channelConnections[(size_t) source].store (destination);

    if (isPairMode())
        dropOthersOfSameParity (channelConnections, source);

    updateConnectedChannelRange();
    return true;
}

bool RoutableProcessor::MatrixData::removeConnection (int source, int destination)
{
    SimpleReadWriteLock::ScopedWriteLock sl (lock);

    if (! isBelow (source, numSourceChannels.load()) || ! isBelow (destination, numDestinationChannels.load()))
        return false;

    channelConnections[(size_t) source].store (-1);

    // A stereo pair never ends up with fewer than two connections: channel 0 or 1 goes back to itself.
    if (isPairMode() && countConnected (channelConnections) < 2)
        channelConnections[(size_t) (source & 1)].store (source & 1);

    updateConnectedChannelRange();
    return true;
}

bool RoutableProcessor::MatrixData::addSendConnection (int source, int destination)
{
    SimpleReadWriteLock::ScopedWriteLock sl (lock);

    if (! isBelow (source, numSourceChannels.load()) || ! isBelow (destination, numDestinationChannels.load()))
        return false;

    sendConnections[(size_t) source].store (destination);

    if (isPairMode())
        dropOthersOfSameParity (sendConnections, source);

    updateConnectedChannelRange();
    return true;
}

bool RoutableProcessor::MatrixData::removeSendConnection (int source, int destination)
{
    SimpleReadWriteLock::ScopedWriteLock sl (lock);

    if (! isBelow (source, numSourceChannels.load()) || ! isBelow (destination, numDestinationChannels.load()))
        return false;

    // Unlike channel connections, sends are not refilled in pair mode: they start unconnected.
    sendConnections[(size_t) source].store (-1);

    updateConnectedChannelRange();
    return true;
}

void RoutableProcessor::MatrixData::setNumSourceChannels (int newNumChannels)
{
    const int capped = juce::jmin (newNumChannels, (int) NumMaxChannels);

    if (capped == numSourceChannels.load())
        return;

    {
        SimpleReadWriteLock::ScopedWriteLock sl (lock);
        numSourceChannels.store (juce::jmax (capped, 1));
        updateConnectedChannelRange();
    }

    owner->numSourceChannelsChanged();
}

void RoutableProcessor::MatrixData::setNumDestinationChannels (int newNumChannels)
{
    const int capped = juce::jmin (newNumChannels, (int) NumMaxChannels);

    if (capped != numDestinationChannels.load())
    {
        SimpleReadWriteLock::ScopedWriteLock sl (lock);
        numDestinationChannels.store (juce::jmax (capped, 1));
        updateConnectedChannelRange();
    }

    owner->numDestinationChannelsChanged();
}

void RoutableProcessor::MatrixData::handleDisplayValues (const juce::AudioSampleBuffer& source,
                                                         const juce::AudioSampleBuffer& destination,
                                                         bool withDestinations) noexcept
{
    if (! isPeakDisplayEnabled())
        return;

    const auto numSamples = juce::jmin (source.getNumSamples(), destination.getNumSamples());

    auto peakOf = [numSamples] (const juce::AudioSampleBuffer& b, int channel)
    {
        return b.hasBeenCleared() ? 0.0f : b.getMagnitude (channel, 0, numSamples);
    };

    std::array<float, NumMaxChannels> values {};

    for (int i = 0; i < juce::jmin (source.getNumChannels(), (int) NumMaxChannels); ++i)
        if (getNumDisplaysForChannel (i) >= 1)
            values[(size_t) i] = peakOf (source, i);

    setGainValues (values.data(), true);

    if (! withDestinations)
        return;

    values.fill (0.0f);

    for (int i = 0; i < juce::jmin (destination.getNumChannels(), (int) NumMaxChannels); ++i)
        values[(size_t) i] = peakOf (destination, i);

    setGainValues (values.data(), false);
}

void RoutableProcessor::MatrixData::setGainValues (const float* values, bool isSource) noexcept
{
    const SimpleReadWriteLock::ScopedTryReadLock sl (lock);

    if (! sl)
        return;

    const int count = isSource ? numSourceChannels.load() : numDestinationChannels.load();
    auto& target = isSource ? sourceGainValues : targetGainValues;

    if (peakAttackFactor == 1.0f && peakReleaseFactor == 1.0f)
    {
        for (int i = 0; i < count; ++i)
            target[(size_t) i].store (values[i], std::memory_order_relaxed);

        return;
    }

    for (int i = 0; i < count; ++i)
    {
        const float oldValue = target[(size_t) i].load (std::memory_order_relaxed);
        const float newValue = values[i];

        const float smoothed = oldValue < newValue
                                 ? newValue * peakAttackFactor + oldValue * (1.0f - peakAttackFactor)
                                 : newValue * (1.0f - peakReleaseFactor) + oldValue * peakReleaseFactor;

        target[(size_t) i].store (smoothed < silenceThreshold ? 0.0f : smoothed, std::memory_order_relaxed);
    }
}

float RoutableProcessor::MatrixData::getSourceGainValue (int channel) const noexcept
{
    const SimpleReadWriteLock::ScopedTryReadLock sl (lock);

    if (! sl || ! isBelow (channel, numSourceChannels.load()))
        return 0.0f;

    return sourceGainValues[(size_t) channel].load (std::memory_order_relaxed);
}

void RoutableProcessor::MatrixData::updateConnectedChannelRange()
{
    const int numSources = numSourceChannels.load();

    auto storePair = [] (std::atomic<int>& sourceField, std::atomic<int>& destinationField, int source, int destination)
    {
        sourceField.store (source);
        destinationField.store (destination);
    };

    if (! isPairMode())
    {
        int found[2][2] = { { -1, -1 }, { -1, -1 } };
        int numFound = 0;

        for (int i = 0; i < numSources && numFound < 2; ++i)
        {
            const int destination = channelConnections[(size_t) i].load();

            if (destination != -1)
            {
                found[numFound][0] = i;
                found[numFound][1] = destination;
                ++numFound;
            }
        }

        storePair (owner->leftSourceChannel, owner->leftDestinationChannel, found[0][0], found[0][1]);
        storePair (owner->rightSourceChannel, owner->rightDestinationChannel, found[1][0], found[1][1]);
    }
    else
    {
        // Without any connection the fields keep what they had.
        for (int i = 0; i < numSources; ++i)
        {
            const int destination = channelConnections[(size_t) i].load();

            if (destination != -1)
            {
                storePair (owner->leftSourceChannel, owner->leftDestinationChannel, i, destination);
                break;
            }
        }

        for (int i = numSources; --i >= 0;)
        {
            const int destination = channelConnections[(size_t) i].load();

            if (destination != -1)
            {
                storePair (owner->rightSourceChannel, owner->rightDestinationChannel, i, destination);
                break;
            }
        }
    }

    owner->connectionChanged();
    sendPooledChangeMessage();
}

//==============================================================================
juce::ValueTree RoutableProcessor::MatrixData::exportAsValueTree() const
{
    const SimpleReadWriteLock::ScopedReadLock sl (lock);

    const int numSources = numSourceChannels.load();

    juce::ValueTree v ("RoutingMatrix");
    v.setProperty ("NumSourceChannels", numSources, nullptr);

    for (int i = 0; i < numSources; ++i)
    {
        v.setProperty ("Channel" + juce::String (i), channelConnections[(size_t) i].load(), nullptr);
        v.setProperty ("Send" + juce::String (i), sendConnections[(size_t) i].load(), nullptr);
    }

    return v;
}

int RoutableProcessor::MatrixData::sanitiseStoredDestination (int destination, bool allowRootOutputs) const
{
    // Renderers index their output buffers with these values, so a stored value this matrix
    // could not have produced itself is restored as unconnected.
    if (isBelow (destination, numDestinationChannels.load()))
        return destination;

    if (allowRootOutputs && isBelow (destination, numRootOutputs) && isRootSynthChainMatrix())
        return destination;

    return -1;
}

void RoutableProcessor::MatrixData::restoreFromValueTree (const juce::ValueTree& v)
{
    if (! v.hasType ("RoutingMatrix"))
        return;

    for (int i = 0; i < NumMaxChannels; ++i)
    {
        channelConnections[(size_t) i].store (-1);
        sendConnections[(size_t) i].store (-1);
    }

    updateConnectedChannelRange();

    const int storedNumSources = juce::jmin ((int) v.getProperty ("NumSourceChannels", 2), (int) NumMaxChannels);

    if (storedNumSources != numSourceChannels.load())
    {
        {
            SimpleReadWriteLock::ScopedWriteLock sl (lock);
            numSourceChannels.store (juce::jmax (storedNumSources, 1));
            updateConnectedChannelRange();
        }

        owner->numSourceChannelsChanged();
    }

    const int numSources = numSourceChannels.load();

    for (int i = 0; i < numSources; ++i)
    {
        const juce::Identifier channelId ("Channel" + juce::String (i));
        const juce::Identifier sendId ("Send" + juce::String (i));

        if (v.hasProperty (channelId))
            channelConnections[(size_t) i].store (sanitiseStoredDestination ((int) v[channelId], true));

        if (v.hasProperty (sendId))
            sendConnections[(size_t) i].store (sanitiseStoredDestination ((int) v[sendId], false));
    }

    updateConnectedChannelRange();
}

//==============================================================================
int RoutableProcessor::MatrixData::getConnectionForSourceChannel (int source) const noexcept
{
    return isBelow (source, NumMaxChannels) ? channelConnections[(size_t) source].load() : -1;
}

int RoutableProcessor::MatrixData::getSendForSourceChannel (int source) const noexcept
{
    return isBelow (source, NumMaxChannels) ? sendConnections[(size_t) source].load() : -1;
}

void RoutableProcessor::MatrixData::changeDisplayedChannels (const juce::Array<int>& previousChannels,
                                                             const juce::Array<int>& newChannels)
{
    for (auto c : previousChannels)
        if (isBelow (c, NumMaxChannels))
            if (auto& count = displayedChannelCounts[(size_t) c]; count.load() > 0)
                --count;

    for (auto c : newChannels)
        if (isBelow (c, NumMaxChannels))
            ++displayedChannelCounts[(size_t) c];

    bool anyShown = false;

    for (auto& count : displayedChannelCounts)
        anyShown = anyShown || count.load() != 0;

    peakDisplayEnabled.store (anyShown);
}

int RoutableProcessor::MatrixData::getNumDisplaysForChannel (int channel) const noexcept
{
    return isBelow (channel, NumMaxChannels) ? displayedChannelCounts[(size_t) channel].load() : 0;
}

//==============================================================================
RoutableProcessor::RoutableProcessor() = default;

RoutableProcessor::~RoutableProcessor()
{
    masterReference.clear();
}

} // namespace quor
