#include "core/module_model/AudioSampleProcessor.h"

namespace quor
{

AudioSampleProcessor::AudioSampleProcessor (MainController* mc, AudioSampleBufferPool* audioPool)
    : ProcessorWithSingleStaticExternalData (mc, bral::ExternalData::DataType::AudioFile, 1),
      pool (audioPool)
{
}

AudioSampleProcessor::~AudioSampleProcessor()
{
    if (auto* p = pool.get())
        p->removeListener (this);
}

MultiChannelAudioBuffer* AudioSampleProcessor::getBuffer() const
{
    return const_cast<AudioSampleProcessor*> (this)->getAudioFile (0);
}

void AudioSampleProcessor::saveToValueTree (juce::ValueTree& state) const
{
    auto* buffer = getBuffer();

    if (buffer == nullptr)
        return;

    const auto reference = buffer->toBase64String();
    juce::Range<int> range, loop;

    {
        SimpleReadWriteLock::ScopedReadLock sl (buffer->getDataLock());
        range = buffer->currentRange;
        loop = buffer->loopRange;
    }

    auto loopStart = range.getStart();
    auto loopEnd = range.getEnd();

    if (! loop.isEmpty() && loop.getStart() < range.getEnd())
    {
        loopStart = juce::jmax (loop.getStart(), range.getStart());
        loopEnd = juce::jmax (loopStart, juce::jmin (loop.getEnd(), range.getEnd()));
    }

    state.setProperty ("FileName", reference, nullptr);
    state.setProperty ("min", range.getStart(), nullptr);
    state.setProperty ("max", range.getEnd(), nullptr);
    state.setProperty ("loopStart", loopStart, nullptr);
    state.setProperty ("loopEnd", juce::jmax (loopEnd, loopStart), nullptr);
}

void AudioSampleProcessor::restoreFromValueTree (const juce::ValueTree& state)
{
    auto* buffer = getBuffer();

    if (buffer == nullptr)
        return;

    buffer->fromBase64String (state.getProperty ("FileName", "").toString());

    const int min = state.getProperty ("min", 0);
    const int max = state.getProperty ("max", 0);
    buffer->setRange ({ min, juce::jmax (min, max) });

    SimpleReadWriteLock::ScopedWriteLock sl (buffer->getDataLock());

    const auto range = buffer->currentRange;
    auto start = juce::jmax (static_cast<int> (state.getProperty ("loopStart", 0)), range.getStart());
    const auto end = juce::jmin (juce::jmax (static_cast<int> (state.getProperty ("loopEnd", 0)), start), range.getEnd());
    start = juce::jmin (start, end);

    if (buffer->loopRange != juce::Range<int> (start, end))
        buffer->loopRange = { start, end };
}

void AudioSampleProcessor::poolEntryReloaded (PoolHelpers::Reference reference)
{
    auto* buffer = getBuffer();

    if (buffer != nullptr && reference.getText() == buffer->toBase64String())
    {
        buffer->fromBase64String ({});
        buffer->fromBase64String (reference.getText());
    }
}

} // namespace quor
