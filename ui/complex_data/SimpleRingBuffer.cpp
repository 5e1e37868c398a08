#include "ui/complex_data/SimpleRingBuffer.h"

#include "core/runtime/FloatSanitizers.h"
#include "dsp_graph/nodes/AnalyserHelpers.h"
#include "dsp_graph/nodes/OscillatorDisplayProvider.h"
#include "dsp_graph/nodes/envelope/EnvelopeBases.h"
#include "ui/complex_data/ModPlotter.h"
#include "ui/complex_data/VariantBuffer.h"

#include <cmath>
#include <optional>
#include <thread>

namespace quor
{

namespace
{
    const juce::Identifier bufferLengthId ("BufferLength");
    const juce::Identifier numChannelsId ("NumChannels");

    bool isPositiveNumber (const juce::var& v)
    {
        return (v.isInt() || v.isInt64() || v.isDouble()) && static_cast<double> (v) > 0.0;
    }

    int toClampedInt (const juce::var& v)
    {
        const auto d = static_cast<double> (v);
        return std::isfinite (d) ? static_cast<int> (juce::jlimit (-2147483648.0, 2147483647.0, d)) : 0;
    }
}

//==============================================================================
SimpleRingBuffer::WriterBase::~WriterBase()
{
    masterReference.clear();
}

//==============================================================================
SimpleRingBuffer::PropertyObject::PropertyObject (WriterBase* writerToUse)
    : writer (writerToUse)
{
}

SimpleRingBuffer::PropertyObject::~PropertyObject() = default;

RingBufferComponentBase* SimpleRingBuffer::PropertyObject::createComponent()
{
    // The display components do not exist yet.
    return nullptr;
}

bool SimpleRingBuffer::PropertyObject::validateInt (const juce::Identifier& id, int& value) const
{
    if (id == bufferLengthId)
    {
        if (juce::isPositiveAndNotGreaterThan (value - 512, maxLength - 512))
            return true;

        value = juce::jlimit (512, maxLength, value);
        return false;
    }

    if (id == numChannelsId)
    {
        if (value == 1 || value == 2)
            return true;

        value = value < 2 ? 1 : 2;
        return false;
    }

    return false;
}

void SimpleRingBuffer::PropertyObject::initialiseRingBuffer (SimpleRingBuffer* b)
{
    buffer = b;
}

SimpleRingBuffer* SimpleRingBuffer::PropertyObject::getBuffer() const noexcept
{
    return static_cast<SimpleRingBuffer*> (buffer.get());
}

juce::var SimpleRingBuffer::PropertyObject::getProperty (const juce::Identifier& id) const
{
    if (auto* b = getBuffer())
    {
        if (id == bufferLengthId)   return b->getRingBufferSize();
        if (id == numChannelsId)    return b->getNumChannels();
    }

    return properties[id];
}

void SimpleRingBuffer::PropertyObject::setProperty (const juce::Identifier& id, const juce::var& newValue)
{
    properties.set (id, newValue);

    if (auto* b = getBuffer(); b != nullptr && isPositiveNumber (newValue))
    {
        if (id == bufferLengthId)
            b->setRingBufferSize (b->getNumChannels(), toClampedInt (newValue));
        else if (id == numChannelsId)
            b->setRingBufferSize (toClampedInt (newValue), b->getRingBufferSize());
    }
}

juce::Array<juce::Identifier> SimpleRingBuffer::PropertyObject::getPropertyList() const
{
    juce::Array<juce::Identifier> ids;

    for (const auto& p : properties)
        ids.add (p.name);

    return ids;
}

juce::Path SimpleRingBuffer::PropertyObject::createPath (juce::Range<int> sampleRange, juce::Range<float> valueRange,
                                                         juce::Rectangle<float> targetBounds, double startValue) const
{
    juce::Path path;
    auto* b = getBuffer();

    if (b == nullptr)
        return path;

    const juce::ScopedLock sl (b->getReadBufferLock());
    const auto& rb = b->getReadBuffer();

    if (rb.getNumChannels() < 1 || rb.getNumSamples() < 1)
        return path;

    const auto start = juce::jlimit (0, rb.getNumSamples(), sampleRange.getStart());
    const auto end = juce::jlimit (start, rb.getNumSamples(), sampleRange.getEnd());
    const auto n = end - start;
    const auto step = juce::jmax (1, juce::roundToInt (n / juce::jmax (1.0f, targetBounds.getWidth())));

    path.preallocateSpace (3 * ((int) (1.5 * n / step) / 8 * 8 + 8));

    const auto low = valueRange.getStart();
    const auto high = valueRange.getEnd();
    const auto y0 = static_cast<float> (high - startValue * (high - low));

    path.startNewSubPath (0.0f, low);
    path.startNewSubPath (0.0f, high);
    path.startNewSubPath (0.0f, y0);

    const auto* data = rb.getReadPointer (0);

    for (int i = start; i < end; i += step)
    {
        const auto minMax = juce::FloatVectorOperations::findMinAndMax (data + i, juce::jmin (step, end - i));
        auto v = std::abs (minMax.getEnd()) >= std::abs (minMax.getStart()) ? minMax.getEnd() : minMax.getStart();
        FloatSanitizers::sanitizeSingle (v);
        path.lineTo (static_cast<float> (i), high - juce::jlimit (low, high, v));
    }

    path.lineTo (static_cast<float> (n), y0);

    const auto bounds = path.getBounds();

    if (bounds.getWidth() > 0.0f && bounds.getHeight() > 0.0f)
        path.scaleToFit (targetBounds.getX(), targetBounds.getY(), targetBounds.getWidth(), targetBounds.getHeight(), false);

    return path;
}

//==============================================================================
SimpleRingBuffer::SimpleRingBuffer()
{
    getUpdater().addEventListener (this);
    setPropertyObject (new PropertyObject());
}

SimpleRingBuffer::~SimpleRingBuffer()
{
    getUpdater().removeEventListener (this);
}

void SimpleRingBuffer::setMaxLengthInSamples (double newMaxLength) noexcept
{
    maxLengthInSamples = newMaxLength;
    fractionalWritePosition = 0.0;
}

//==============================================================================
void SimpleRingBuffer::setRingBufferSize (int newNumChannels, int newLength, bool acquireLock)
{
    if (auto policy = getPropertyObject())
    {
        policy->validateInt (bufferLengthId, newLength);
        policy->validateInt (numChannelsId, newNumChannels);
    }

    // Whatever a policy or a stored property says.
    newNumChannels = juce::jlimit (1, maxNumChannels, newNumChannels);
    newLength = juce::jlimit (1, maxLength, newLength);

    if (newNumChannels == numChannels.load() && newLength == length.load())
        return;

    std::optional<SimpleReadWriteLock::ScopedWriteLock> sl;

    if (acquireLock)
        sl.emplace (getDataLock());

    internalBuffer.setSize (newNumChannels, newLength);
    internalBuffer.clear();
    numAvailable = 0;
    writeIndex = 0;
    clearRequested = false;
    numChannels = newNumChannels;
    length = newLength;

    setupReadBuffer (externalBuffer);

    if (! redirectGuard.exchange (true))
    {
        getUpdater().sendMessage (ComplexDataUIUpdaterBase::EventType::ContentRedirected, {},
                                  juce::sendNotificationSync, true);
        redirectGuard = false;
    }
}

void SimpleRingBuffer::setupReadBuffer (juce::AudioSampleBuffer& b)
{
    const juce::ScopedLock sl (readBufferLock);

    const auto ch = numChannels.load();
    const auto len = length.load();

    if (b.getNumChannels() == ch && b.getNumSamples() == len && readBuffers.size() == ch)
        return;

    juce::Array<juce::var> newBuffers;

    for (int c = 0; c < ch; ++c)
    {
        auto* vb = new juce::VariantBuffer (len);
        newBuffers.add (juce::var (vb));
        vb->getBuffer().setNotClear();
        readBufferChannels[(size_t) c] = vb->getBuffer().getWritePointer (0);
    }

    // A script that still holds one of the old values keeps it.
    std::swap (readBuffers, newBuffers);
    b.setDataToReferTo (readBufferChannels.data(), ch, len);
}

//==============================================================================
void SimpleRingBuffer::setPropertyObject (PropertyObject* newObject)
{
    jassert (newObject != nullptr);

    const PropertyObject::Ptr policy (newObject);

    {
        const juce::ScopedLock sl (readBufferLock);
        propertyObject = policy;
    }

    policy->initialiseRingBuffer (this);

    auto ch = numChannels.load();
    auto len = length.load();
    auto usedStoredValue = false;
    const auto& stored = policy->getStoredProperties();

    if (len == 0 && stored.contains (bufferLengthId))
    {
        len = toClampedInt (stored[bufferLengthId]);
        usedStoredValue = true;
    }

    if (ch == 0 && stored.contains (numChannelsId))
    {
        ch = toClampedInt (stored[numChannelsId]);
        usedStoredValue = true;
    }

    const auto channelsValid = policy->validateInt (numChannelsId, ch);
    const auto lengthValid = policy->validateInt (bufferLengthId, len);

    // A sized buffer always takes the new policy's corrections, even when both numbers change.
    if (channelsValid || lengthValid || usedStoredValue || length.load() > 0)
        setRingBufferSize (ch, len, true);

    getUpdater().sendDisplayIndexMessage (0.0f);
    clear();
}

SimpleRingBuffer::PropertyObject::Ptr SimpleRingBuffer::getPropertyObject() const
{
    const juce::ScopedLock sl (readBufferLock);
    return propertyObject;
}

void SimpleRingBuffer::updatePropertyObjectForClassIndex()
{
    const auto index = requestedClassIndex.load();

    if (getPropertyObject()->getClassIndex() == index)
        return;

    auto* w = currentWriter.get();
    PropertyObject::Ptr policy;

    switch (index)
    {
        case ModPlotter::ModPlotterPropertyObject::classIndex:
            policy = new ModPlotter::ModPlotterPropertyObject (w);
            policy->setProperty (bufferLengthId, 65536);
            policy->setProperty (numChannelsId, 1);
            break;

        case dravix::envelope::pimpl::simple_ar_base::PropertyObject::classIndex:
            policy = new dravix::envelope::pimpl::simple_ar_base::PropertyObject (w);
            break;

        case dravix::envelope::pimpl::ahdsr_base::AhdsrRingBufferProperties::classIndex:
            policy = new dravix::envelope::pimpl::ahdsr_base::AhdsrRingBufferProperties (w);
            break;

        case dravix::analyse::Helpers::FFT::classIndex:
            policy = new dravix::analyse::Helpers::FFT (w);
            break;

        case dravix::analyse::Helpers::Oscilloscope::classIndex:
            policy = new dravix::analyse::Helpers::Oscilloscope (w);
            break;

        case dravix::analyse::Helpers::GonioMeter::classIndex:
            policy = new dravix::analyse::Helpers::GonioMeter (w);
            break;

        case OscillatorDisplayProvider::OscillatorDisplayObject::classIndex:
            policy = new OscillatorDisplayProvider::OscillatorDisplayObject (w);
            break;

        default:
            policy = new PropertyObject (w);
            break;
    }

    setPropertyObject (policy.get());
}

//==============================================================================
void SimpleRingBuffer::clearInternal() noexcept
{
    if (! internalBuffer.hasBeenCleared())
        internalBuffer.clear();

    numAvailable = 0;
    writeIndex = 0;
}

void SimpleRingBuffer::clear()
{
    SimpleReadWriteLock::ScopedTryReadLock sl (getDataLock());

    if (! sl)
        return;

    auto expected = static_cast<int> (idle);

    if (access.compare_exchange_strong (expected, clearing))
    {
        clearInternal();
        clearRequested = false;
        access = idle;
    }
    else
    {
        clearRequested = true;
    }
}

void SimpleRingBuffer::write (const juce::AudioSampleBuffer& b, int startSample)
{
    const auto start = juce::jlimit (0, b.getNumSamples(), startSample);
    const float* channels[maxNumChannels] = {};
    const auto numToWrite = juce::jmin (b.getNumChannels(), maxNumChannels);

    for (int c = 0; c < numToWrite; ++c)
        channels[c] = b.getReadPointer (c, start);

    write (channels, numToWrite, b.getNumSamples() - start);
}

void SimpleRingBuffer::write (const float* const* data, int numChannelsToWrite, int numSamples)
{
    SimpleReadWriteLock::ScopedTryReadLock sl (getDataLock());

    if (! sl || internalBuffer.getNumSamples() == 0)
        return;

    // A read is copying or about to: this block is dropped rather than torn.
    if (readWaiting.load())
        return;

    auto expected = static_cast<int> (idle);

    if (! access.compare_exchange_strong (expected, writing))
        return;

    if (clearRequested.exchange (false))
        clearInternal();

    if (numSamples >= 1)
    {
        const auto maxLen = maxLengthInSamples.load();

        if (maxLen < 0.0)
            writeNormal (data, numChannelsToWrite, numSamples);
        else
            writePitchSynchronised (data, numChannelsToWrite, numSamples, maxLen);
    }

    access = idle;

    getUpdater().sendDisplayIndexMessage (static_cast<float> (numAvailable.load()));
}

void SimpleRingBuffer::writeNormal (const float* const* data, int numChannelsToWrite, int numSamples) noexcept
{
    const auto len = internalBuffer.getNumSamples();
    const auto c = juce::jmin (internalBuffer.getNumChannels(), numChannelsToWrite);

    // Of a block longer than the ring only the newest samples survive; they land where a
    // sample-by-sample write would have put them.
    const auto skipped = juce::jmax (0, numSamples - len);
    const auto position = static_cast<int> ((writeIndex.load() + (juce::int64) skipped) % len);
    const auto remaining = numSamples - skipped;
    const auto head = juce::jmin (len - position, remaining);
    const auto rest = remaining - head;

    for (int ch = 0; ch < c; ++ch)
    {
        auto* ring = internalBuffer.getWritePointer (ch);
        const auto* src = data[ch] + skipped;

        juce::FloatVectorOperations::copy (ring + position, src, head);

        if (rest > 0)
            juce::FloatVectorOperations::copy (ring, src + head, rest);
    }

    writeIndex = rest > 0 ? rest : position + head;
    numAvailable += numSamples;
}

void SimpleRingBuffer::writePitchSynchronised (const float* const* data, int numChannelsToWrite, int numSamples,
                                               double maxLen) noexcept
{
    const auto len = internalBuffer.getNumSamples();
    const auto c = juce::jmin (internalBuffer.getNumChannels(), numChannelsToWrite);

    // Clamped to the ring, or the copies below would run past its end.
    const auto period = juce::jlimit (1.0, static_cast<double> (len), maxLen);

    auto p = fractionalWritePosition.load();
    auto remaining = static_cast<double> (numSamples);
    auto offset = 0;

    while (remaining > 0.0)
    {
        const auto chunk = juce::jmin (remaining, period);
        const auto before = period - p < 0.0 ? 0.0 : juce::jmin (chunk, period - p);
        const auto after = juce::jmax (chunk - before, 0.0);

        const auto writePosition = juce::jlimit (0, len, juce::roundToInt (p));
        const auto numBefore = juce::jlimit (0, juce::jmin (len - writePosition, numSamples - offset), juce::roundToInt (before));
        const auto numAfter = juce::jlimit (0, juce::jmin (len, numSamples - offset - numBefore), juce::roundToInt (after));

        for (int ch = 0; ch < c; ++ch)
        {
            auto* ring = internalBuffer.getWritePointer (ch);
            juce::FloatVectorOperations::copy (ring + writePosition, data[ch] + offset, numBefore);
            juce::FloatVectorOperations::copy (ring, data[ch] + offset + numBefore, numAfter);
        }

        p = std::fmod (p + chunk, period);
        remaining -= chunk;
        offset = juce::jlimit (0, numSamples, juce::roundToInt (numSamples - remaining));
    }

    fractionalWritePosition = p;
}

//==============================================================================
int SimpleRingBuffer::read (juce::AudioSampleBuffer& target)
{
    SimpleReadWriteLock::ScopedTryReadLock sl (getDataLock());

    if (! sl)
        return 0;

    // Waits only for the block copy in progress: new writes see the flag and drop out.
    readWaiting = true;

    for (;;)
    {
        auto expected = static_cast<int> (idle);

        if (access.compare_exchange_weak (expected, reading))
            break;

        std::this_thread::yield();
    }

    readWaiting = false;

    if (clearRequested.exchange (false))
        clearInternal();

    const auto len = internalBuffer.getNumSamples();
    const auto numToRead = juce::jmin (target.getNumChannels(), internalBuffer.getNumChannels());
    const auto maxLen = maxLengthInSamples.load();
    auto result = 0;

    if (maxLen >= 0.0)
    {
        const auto n = juce::jmin (juce::roundToInt (maxLen), len, target.getNumSamples());

        for (int c = 0; c < numToRead; ++c)
            target.copyFrom (c, 0, internalBuffer, c, 0, n);
    }
    else
    {
        const auto n = juce::jmin (len, target.getNumSamples());
        const auto wi = juce::jlimit (0, len, writeIndex.load());

        for (int c = 0; c < numToRead; ++c)
        {
            auto* dst = target.getWritePointer (c);
            const auto* src = internalBuffer.getReadPointer (c);

            if (len >= unrollThreshold && n == len)
            {
                juce::FloatVectorOperations::copy (dst, src + wi, len - wi);
                juce::FloatVectorOperations::copy (dst + (len - wi), src, wi);
            }
            else
            {
                juce::FloatVectorOperations::copy (dst, src, n);
            }

            FloatSanitizers::sanitizeBlock (dst, n);
        }

        result = numAvailable.exchange (0);
    }

    access = idle;
    return result;
}

void SimpleRingBuffer::onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var)
{
    if (type == ComplexDataUIUpdaterBase::EventType::ContentRedirected)
    {
        setupReadBuffer (externalBuffer);
        return;
    }

    const juce::ScopedLock sl (readBufferLock);

    read (externalBuffer);

    if (propertyObject != nullptr && getReferenceCount() > 1)
        propertyObject->transformReadBuffer (externalBuffer);
}

} // namespace quor
