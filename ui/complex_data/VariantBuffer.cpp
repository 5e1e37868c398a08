#include "ui/complex_data/VariantBuffer.h"

#include "core/runtime/FloatSanitizers.h"
#include "dsp_graph/nodes/PitchDetection.h"
#include "ui/complex_data/BoundedBase64.h"

#include <cmath>
#include <typeinfo>

namespace juce
{

namespace
{
    int toInt (const var& v) noexcept
    {
        if (v.isDouble())
        {
            const auto d = static_cast<double> (v);
            return std::isfinite (d) ? static_cast<int> (jlimit (-2147483648.0, 2147483647.0, d)) : 0;
        }

        return static_cast<int> (v);
    }

    float sanitised (float value) noexcept
    {
        quor::FloatSanitizers::sanitizeSingle (value);
        return value;
    }

    // The 85 characters of the waveform text: "(" to "[" and "]" to "}", never the backslash.
    juce_wchar getWaveformCharacter (int code) noexcept
    {
        code = jlimit (0, 84, code);
        return static_cast<juce_wchar> (40 + code < 92 ? 40 + code : 41 + code);
    }
}

//==============================================================================
VariantBuffer::VariantBuffer (int numSamples)
    : size (jmax (0, numSamples))
{
    if (size > 0)
    {
        buffer.setSize (1, size);
        buffer.clear();
    }

    addMethods();
}

VariantBuffer::VariantBuffer (float* data, int numSamples)
    : size (data != nullptr ? jmax (0, numSamples) : 0)
{
    if (data != nullptr)
    {
        float* channels[] = { data };
        buffer.setDataToReferTo (channels, 1, size);
    }

    addMethods();
}

VariantBuffer::~VariantBuffer()
{
    masterReference.clear();
}

bool VariantBuffer::isBuffer (const var& value) noexcept
{
    return getBuffer (value) != nullptr;
}

VariantBuffer* VariantBuffer::getBuffer (const var& value) noexcept
{
    // The class is final, so comparing the exact type is enough and cheaper than a cast that
    // walks the hierarchy: scripts ask this for every buffer operand.
    auto* object = value.getObject();
    return object != nullptr && typeid (*object) == typeid (VariantBuffer) ? static_cast<VariantBuffer*> (object) : nullptr;
}

//==============================================================================
float VariantBuffer::getSample (int index)
{
    if (! isPositiveAndBelow (index, size))
        throw toDescriptionString() + " Error: Invalid get sample index: " + String (index);

    return (*this)[index];
}

void VariantBuffer::setSample (int index, float value)
{
    if (! isPositiveAndBelow (index, size))
        throw toDescriptionString() + " Error: Invalid set sample index: " + String (index);

    (*this)[index] = sanitised (value);
}

float& VariantBuffer::operator[] (int index)
{
    if (! isPositiveAndBelow (index, size))
        throw toDescriptionString() + " Error: Invalid sample index: " + String (index);

    return buffer.getWritePointer (0)[index];
}

float VariantBuffer::getPeak() const noexcept
{
    if (buffer.hasBeenCleared())
        return 0.0f;

    float peak = 0.0f;

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        peak = jmax (peak, buffer.getMagnitude (c, 0, size));

    return peak;
}

String VariantBuffer::toDescriptionString() const
{
    String s = "Buffer (size: " + String (size) + ")";

    if (size > 0 && buffer.getNumChannels() > 0)
    {
        const auto rms = buffer.hasBeenCleared() ? 0.0f : buffer.getRMSLevel (0, 0, size);
        s << ", Max: " << String (getPeak(), 3) << ", RMS: " << String (rms, 3);
    }

    return s;
}

void VariantBuffer::copyTo (VariantBuffer& destination) const
{
    if (destination.size < size)
        throw "destination buffer too small: " + String (size);

    if (destination.size == 0)
        return;

    auto* d = destination.buffer.getWritePointer (0);

    if (size > 0)
        FloatVectorOperations::copy (d, buffer.getReadPointer (0), size);

    quor::FloatSanitizers::sanitizeBlock (d, destination.size);
}

void VariantBuffer::copyFrom (const float* source, int numSourceSamples)
{
    if (numSourceSamples < size)
        throw "second buffer too small: " + String (size);

    if (size == 0)
        return;

    auto* d = buffer.getWritePointer (0);
    FloatVectorOperations::copy (d, source, size);
    quor::FloatSanitizers::sanitizeBlock (d, size);
}

void VariantBuffer::fillSanitised (float value)
{
    fill (sanitised (value));
}

void VariantBuffer::fill (float value)
{
    if (size > 0)
        FloatVectorOperations::fill (buffer.getWritePointer (0), value, size);
}

void VariantBuffer::referToData (VariantBuffer& other, int offset, int count)
{
    if (&other == this)
        return;

    const Ptr keepAlive (&other);
    referencedBuffer = keepAlive;

    offset = jlimit (0, other.size, offset);
    const auto available = other.size - offset;
    count = count < 0 ? available : jmin (count, available);

    if (other.buffer.getNumChannels() > 0 && other.size > 0)
    {
        float* channels[] = { other.buffer.getWritePointer (0) + offset };
        buffer.setDataToReferTo (channels, 1, count);
        size = count;
    }
    else
    {
        buffer = AudioBuffer<float>();
        size = 0;
    }
}

//==============================================================================
Range<int> VariantBuffer::getClampedRange (const var::NativeFunctionArgs& args, int startIndex, int countIndex) const
{
    const auto count = jlimit (0, size, countIndex < args.numArguments ? toInt (args.arguments[countIndex]) : size);
    const auto start = jlimit (0, size - count, startIndex < args.numArguments ? toInt (args.arguments[startIndex]) : 0);
    return { start, start + count };
}

String VariantBuffer::toCharString (const var::NativeFunctionArgs& args) const
{
    const auto numChunks = args.numArguments > 0 ? jmax (1, toInt (args.arguments[0])) : size;

    float rangeMin = 0.0f, rangeMax = 1.0f;

    if (args.numArguments > 1)
    {
        if (auto* range = args.arguments[1].getArray(); range != nullptr && range->size() >= 2)
        {
            rangeMin = static_cast<float> (range->getReference (0));
            rangeMax = static_cast<float> (range->getReference (1));
        }
    }

    String result;

    if (size == 0 || buffer.getNumChannels() == 0)
        return result;

    // At least one sample per chunk, or the walk below would never end.
    const auto samplesPerChunk = jmax (1, size / jmax (1, numChunks));
    result.preallocateBytes (static_cast<size_t> (2 * (size / samplesPerChunk + 1)) + 1);

    const auto lowest = jmin (rangeMin, rangeMax);
    const auto highest = jmax (rangeMin, rangeMax);
    const auto width = rangeMax - rangeMin;
    const auto silent = buffer.hasBeenCleared();
    const auto* data = buffer.getReadPointer (0);

    for (int s = 0; s < size; s += samplesPerChunk)
    {
        const auto n = jmin (size - s, samplesPerChunk);
        auto minMax = silent ? Range<float>() : FloatVectorOperations::findMinAndMax (data + s, n);
        auto value = std::abs (minMax.getStart()) > std::abs (minMax.getEnd()) ? minMax.getStart() : minMax.getEnd();
        value = jlimit (lowest, highest, value);

        auto h = width != 0.0f ? (value - rangeMin) / width * 84.0 : 0.0;

        if (! std::isfinite (h))
            h = 0.0;

        const auto whole = std::floor (h);
        result << String::charToString (getWaveformCharacter (static_cast<int> (whole)))
               << String::charToString (getWaveformCharacter (static_cast<int> ((h - whole) * 84.0)));
    }

    return result;
}

String VariantBuffer::toBase64() const
{
    MemoryBlock block;

    if (size > 0 && buffer.getNumChannels() > 0)
        block.append (buffer.getReadPointer (0), sizeof (float) * static_cast<size_t> (size));

    return "Buffer" + block.toBase64Encoding();
}

bool VariantBuffer::fromBase64 (const String& text)
{
    if (! text.startsWith ("Buffer"))
        return false;

    MemoryBlock block;

    switch (quor::BoundedBase64::decode (text.substring (6), maxBase64Bytes, block))
    {
        case quor::BoundedBase64::Result::tooBig:   throw String ("Too big");
        case quor::BoundedBase64::Result::invalid:  return false;
        case quor::BoundedBase64::Result::ok:       break;
    }

    const auto numSamples = static_cast<int> (block.getSize() / sizeof (float));

    // A buffer of the same length keeps its memory, which a display may be reading from.
    if (numSamples != size || buffer.getNumChannels() == 0 || referencedBuffer != nullptr)
    {
        AudioBuffer<float> newBuffer (1, numSamples);
        std::swap (buffer, newBuffer);
        referencedBuffer = nullptr;
        size = numSamples;
    }

    if (numSamples > 0)
        block.copyTo (buffer.getWritePointer (0), 0, sizeof (float) * static_cast<size_t> (numSamples));

    buffer.setNotClear();
    return true;
}

var VariantBuffer::trim (const var::NativeFunctionArgs& args)
{
    const auto cut = jlimit (0, jmax (0, size - 1), args.numArguments > 0 ? toInt (args.arguments[0]) : 0);
    const auto endCut = jlimit (0, size - cut, args.numArguments > 1 ? toInt (args.arguments[1]) : 0);

    buffer.setNotClear();

    Ptr trimmed (new VariantBuffer (size - cut - endCut));

    if (trimmed->size > 0)
        FloatVectorOperations::copy (trimmed->buffer.getWritePointer (0), buffer.getReadPointer (0, cut), trimmed->size);

    trimmed->buffer.setNotClear();
    return var (trimmed.get());
}

//==============================================================================
void VariantBuffer::addMethods()
{
    // Every method reads its buffer from the call's `this`; on anything else it does nothing.
    setMethod ("normalise", [] (const var::NativeFunctionArgs& args) -> var
    {
        if (auto* b = getBuffer (args.thisObject); b != nullptr && b->size > 0 && b->buffer.getNumChannels() > 0)
        {
            b->buffer.setNotClear();
            const auto peak = b->getPeak();

            if (peak > 0.0f)
            {
                const auto target = args.numArguments > 0
                                        ? jmin (1.0f, Decibels::decibelsToGain (static_cast<float> (args.arguments[0])))
                                        : 1.0f;
                b->buffer.applyGain (0, 0, b->size, target / peak);
            }
        }

        return 0;
    });

    setMethod ("toCharString", [] (const var::NativeFunctionArgs& args) -> var
    {
        if (auto* b = getBuffer (args.thisObject))
            return b->toCharString (args);

        return {};
    });

    setMethod ("detectPitch", [] (const var::NativeFunctionArgs& args) -> var
    {
        auto* b = getBuffer (args.thisObject);

        if (b == nullptr)
            return 0;

        if (args.numArguments < 1)
            throw String ("samplerate expected as first argument");

        const auto range = b->getClampedRange (args, 1, 2);
        return quor::PitchDetectionHelpers::detectPitch (b->buffer, range.getStart(), range.getLength(),
                                                         static_cast<double> (args.arguments[0]));
    });

    setMethod ("indexOfPeak", [] (const var::NativeFunctionArgs& args) -> var
    {
        auto* b = getBuffer (args.thisObject);

        if (b == nullptr)
            return 0;

        const auto range = b->getClampedRange (args, 0, 1);
        int peakOffset = 0;

        if (range.getLength() > 0 && b->buffer.getNumChannels() > 0)
        {
            const auto* data = b->buffer.getReadPointer (0, range.getStart());
            float peak = 0.0f;

            for (int i = 0; i < range.getLength(); ++i)
            {
                if (std::abs (data[i]) > peak)
                {
                    peak = std::abs (data[i]);
                    peakOffset = i;
                }
            }
        }

        return range.getStart() + peakOffset;
    });

    setMethod ("toBase64", [] (const var::NativeFunctionArgs& args) -> var
    {
        if (auto* b = getBuffer (args.thisObject))
            return b->toBase64();

        return 0;
    });

    setMethod ("fromBase64", [] (const var::NativeFunctionArgs& args) -> var
    {
        auto* b = getBuffer (args.thisObject);

        if (b == nullptr)
            return 0;

        if (args.numArguments < 1)
            throw String ("expected string");

        return b->fromBase64 (args.arguments[0].toString());
    });

    setMethod ("getMagnitude", [] (const var::NativeFunctionArgs& args) -> var
    {
        auto* b = getBuffer (args.thisObject);

        if (b == nullptr || b->buffer.hasBeenCleared() || b->buffer.getNumChannels() == 0)
            return 0.0;

        const auto range = b->getClampedRange (args, 0, 1);
        return static_cast<double> (b->buffer.getMagnitude (0, range.getStart(), range.getLength()));
    });

    setMethod ("getRMSLevel", [] (const var::NativeFunctionArgs& args) -> var
    {
        auto* b = getBuffer (args.thisObject);

        if (b == nullptr || b->buffer.hasBeenCleared() || b->buffer.getNumChannels() == 0)
            return 0.0;

        const auto range = b->getClampedRange (args, 0, 1);

        if (range.isEmpty())
            return 0.0;

        const auto* data = b->buffer.getReadPointer (0, range.getStart());
        double sum = 0.0;

        for (int i = 0; i < range.getLength(); ++i)
            sum += static_cast<double> (data[i]) * static_cast<double> (data[i]);

        return std::sqrt (sum / range.getLength());
    });

    setMethod ("trim", [] (const var::NativeFunctionArgs& args) -> var
    {
        if (auto* b = getBuffer (args.thisObject))
            return b->trim (args);

        return {};
    });

    setMethod ("getPeakRange", [] (const var::NativeFunctionArgs& args) -> var
    {
        Range<float> minMax;

        if (auto* b = getBuffer (args.thisObject); b != nullptr && ! b->buffer.hasBeenCleared() && b->buffer.getNumChannels() > 0)
        {
            const auto range = b->getClampedRange (args, 0, 1);

            if (! range.isEmpty())
                minMax = FloatVectorOperations::findMinAndMax (b->buffer.getReadPointer (0, range.getStart()), range.getLength());
        }

        return Array<var> { static_cast<double> (minMax.getStart()), static_cast<double> (minMax.getEnd()) };
    });
}

//==============================================================================
VariantBuffer::Factory::Factory()
{
    for (int i = 0; i < stackSize; ++i)
        pool.add (new VariantBuffer (0));

    setMethod ("create", [] (const var::NativeFunctionArgs& args) -> var
    {
        return new VariantBuffer (args.numArguments == 1 ? toInt (args.arguments[0]) : 0);
    });

    setMethod ("referTo", [] (const var::NativeFunctionArgs& args) -> var
    {
        auto* factory = dynamic_cast<Factory*> (args.thisObject.getDynamicObject());

        if (factory == nullptr)
            throw String ("Factory Object is wrong");

        auto* other = args.numArguments > 0 ? getBuffer (args.arguments[0]) : nullptr;

        if (other == nullptr)
            throw String ("Referenced object is not a buffer");

        for (auto* entry : factory->pool)
        {
            // Only the pool refers to a free entry.
            if (entry->getReferenceCount() == 1)
            {
                entry->referToData (*other,
                                    args.numArguments > 1 ? toInt (args.arguments[1]) : 0,
                                    args.numArguments > 2 ? toInt (args.arguments[2]) : -1);
                return var (entry);
            }
        }

        throw String ("Buffer stack size reached!");
    });
}

} // namespace juce
