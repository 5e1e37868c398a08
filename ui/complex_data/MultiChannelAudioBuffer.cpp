#include "ui/complex_data/MultiChannelAudioBuffer.h"

namespace quor
{

MultiChannelAudioBuffer::DataProvider::~DataProvider() = default;

MultiChannelAudioBuffer::~MultiChannelAudioBuffer() = default;

void MultiChannelAudioBuffer::setProvider (DataProvider::Ptr newProvider)
{
    SimpleReadWriteLock::ScopedWriteLock sl (getDataLock());
    provider = std::move (newProvider);
}

MultiChannelAudioBuffer::DataProvider::Ptr MultiChannelAudioBuffer::getProvider() const
{
    SimpleReadWriteLock::ScopedReadLock sl (getDataLock());
    return provider;
}

bool MultiChannelAudioBuffer::fromBase64String (const juce::String& newReference)
{
    DataProvider::LoadResult result;
    auto p = getProvider();

    // Load outside the lock: the provider may read files.
    const auto loaded = newReference.isNotEmpty() && p != nullptr && p->loadFile (newReference, result);

    {
        SimpleReadWriteLock::ScopedWriteLock sl (getDataLock());

        if (loaded)
        {
            referenceString = newReference;
            audio = std::move (result.audio);
            sampleRate = result.sampleRate;
        }
        else
        {
            referenceString = {};
            audio.setSize (0, 0);
            sampleRate = 0.0;
        }

        currentRange = { 0, audio.getNumSamples() };
        loopRange = {};
    }

    sendContentChangeMessage();
    return loaded;
}

juce::String MultiChannelAudioBuffer::toBase64String() const
{
    SimpleReadWriteLock::ScopedReadLock sl (getDataLock());
    return referenceString;
}

void MultiChannelAudioBuffer::setRange (juce::Range<int> newRange)
{
    {
        SimpleReadWriteLock::ScopedWriteLock sl (getDataLock());
        const auto numSamples = audio.getNumSamples();
        const auto start = juce::jlimit (0, numSamples, newRange.getStart());
        currentRange = { start, juce::jlimit (start, numSamples, newRange.getEnd()) };
    }

    sendContentChangeMessage();
}

} // namespace quor
