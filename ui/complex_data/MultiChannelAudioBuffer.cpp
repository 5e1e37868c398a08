#include "ui/complex_data/MultiChannelAudioBuffer.h"

namespace quor
{

MultiChannelAudioBuffer::SampleReference::SampleReference (bool loaded, const juce::String& referenceString)
    : r (loaded ? juce::Result::ok() : juce::Result::fail (referenceString + " not found")),
      reference (referenceString)
{
}

//==============================================================================
MultiChannelAudioBuffer::DataProvider::~DataProvider() = default;

juce::File MultiChannelAudioBuffer::DataProvider::getRootDirectory()
{
    return rootDirectory;
}

void MultiChannelAudioBuffer::DataProvider::setRootDirectory (const juce::File& newRootDirectory)
{
    rootDirectory = newRootDirectory;
}

//==============================================================================
MultiChannelAudioBuffer::Listener::~Listener()
{
    masterReference.clear();
}

MultiChannelAudioBuffer::~MultiChannelAudioBuffer() = default;

void MultiChannelAudioBuffer::addListener (Listener* l)
{
    if (l != nullptr && ! bufferListeners.contains (l))
        bufferListeners.add (l);
}

void MultiChannelAudioBuffer::removeListener (Listener* l)
{
    bufferListeners.removeAllInstancesOf (l);
}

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
    if (newReference == toBase64String())
        return false;

    // Decode outside the lock: the provider may read files, and players only wait for the swap.
    auto p = getProvider();
    SampleReference::Ptr loaded = p != nullptr ? p->loadFile (newReference) : nullptr;

    juce::AudioSampleBuffer newAudio;

    if (loaded != nullptr)
        newAudio.makeCopyOf (loaded->buffer);

    {
        SimpleReadWriteLock::ScopedWriteLock sl (getDataLock());

        std::swap (audio, newAudio);
        const auto numSamples = audio.getNumSamples();
        currentRange = { 0, numSamples };

        if (loaded != nullptr)
        {
            referenceString = loaded->reference;
            sampleRate = loaded->sampleRate;

            // A loop that reaches beyond the file is cut to it rather than refused.
            auto start = juce::jlimit (0, numSamples, loaded->loopRange.getStart());
            const auto end = juce::jlimit (start, numSamples, loaded->loopRange.getEnd());
            start = juce::jmin (start, end);
            loopRange = { start, end };
        }
        else
        {
            referenceString = newReference;
            loopRange = {};
        }
    }

    getUpdater().sendMessage (ComplexDataUIUpdaterBase::EventType::ContentRedirected, {}, juce::sendNotificationSync, true);

    // A listener may remove itself while it is being told, so walk a copy.
    for (auto& l : juce::Array<juce::WeakReference<Listener>> (bufferListeners))
        if (auto* listener = l.get())
            listener->bufferWasLoaded();

    return loaded != nullptr;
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

    getUpdater().sendMessage (ComplexDataUIUpdaterBase::EventType::ContentRedirected, {}, juce::sendNotificationSync, true);

    for (auto& l : juce::Array<juce::WeakReference<Listener>> (bufferListeners))
        if (auto* listener = l.get())
            listener->bufferWasModified();
}

} // namespace quor
