#include "dsp_graph/nodes/AnalyserHelpers.h"

#include <cmath>

namespace dravix
{
namespace analyse
{

namespace
{
    const juce::Identifier bufferLengthId ("BufferLength");
    const juce::Identifier numChannelsId ("NumChannels");
    const juce::Identifier windowTypeId ("WindowType");
    const juce::Identifier overlapId ("Overlap");
    const juce::Identifier decibelRangeId ("DecibelRange");
    const juce::Identifier usePeakDecayId ("UsePeakDecay");
    const juce::Identifier useDecibelScaleId ("UseDecibelScale");
    const juce::Identifier yGammaId ("YGamma");
    const juce::Identifier decayId ("Decay");
    const juce::Identifier useLogAxisId ("UseLogarithmicFreqAxis");

    constexpr double maxOverlap = 0.99;

    bool limitInt (int& value, int low, int high)
    {
        const auto limited = juce::jlimit (low, high, value);
        const auto valid = limited == value;
        value = limited;
        return valid;
    }

    bool isFiniteNumber (const juce::var& v)
    {
        return (v.isInt() || v.isInt64() || v.isDouble() || v.isBool()) && std::isfinite (static_cast<double> (v));
    }

    int largestPowerOfTwoNotAbove (int n)
    {
        auto p = 1;

        while (p <= n / 2)
            p *= 2;

        return p;
    }
}

//==============================================================================
bool Helpers::GonioMeter::validateInt (const juce::Identifier& id, int& value) const
{
    if (id == bufferLengthId)
        return limitInt (value, 512, 32768);

    if (id == numChannelsId)
        return limitInt (value, 2, 2);

    return false;
}

//==============================================================================
Helpers::Oscilloscope::Oscilloscope (quor::SimpleRingBuffer::WriterBase* w)
    : PropertyObject (w)
{
    properties.set (bufferLengthId, 8192);
    properties.set (numChannelsId, 1);
}

bool Helpers::Oscilloscope::validateInt (const juce::Identifier& id, int& value) const
{
    if (id == bufferLengthId)
        return limitInt (value, 128, 65536);

    if (id == numChannelsId)
        return limitInt (value, 1, 2);

    return false;
}

void Helpers::Oscilloscope::initialiseRingBuffer (quor::SimpleRingBuffer* b)
{
    PropertyObject::initialiseRingBuffer (b);
    b->setRingBufferSize ((int) properties[numChannelsId], (int) properties[bufferLengthId]);
}

juce::Path Helpers::Oscilloscope::createPath (juce::Range<int> sampleRange, juce::Range<float> valueRange,
                                              juce::Rectangle<float> area, double) const
{
    juce::Path path;
    auto* b = getBuffer();

    if (b == nullptr || area.getWidth() < 1.0f || valueRange.getLength() <= 0.0f)
        return path;

    const juce::ScopedLock sl (b->getReadBufferLock());
    const auto& rb = b->getReadBuffer();
    const auto start = juce::jlimit (0, rb.getNumSamples(), sampleRange.getStart());
    const auto end = juce::jlimit (start, rb.getNumSamples(), sampleRange.getEnd());
    const auto n = end - start;

    if (rb.getNumChannels() < 1 || n < 1)
        return path;

    const auto step = juce::jmax (1, 2 * juce::roundToInt (n / area.getWidth()));
    const auto stereo = rb.getNumChannels() >= 2;
    const auto numWaves = stereo ? 2 : 1;

    for (int c = 0; c < numWaves; ++c)
    {
        auto lane = stereo ? (c == 0 ? area.withHeight (area.getHeight() / 2.0f)
                                     : area.withTrimmedTop (area.getHeight() / 2.0f)).reduced (0.0f, 2.0f)
                           : area;

        const auto* data = rb.getReadPointer (c);

        for (int i = start; i < end; i += step)
        {
            const auto mm = juce::FloatVectorOperations::findMinAndMax (data + i, juce::jmin (step, end - i));
            auto v = std::abs (mm.getEnd()) >= std::abs (mm.getStart()) ? mm.getEnd() : mm.getStart();
            v = std::isfinite (v) ? juce::jlimit (valueRange.getStart(), valueRange.getEnd(), v) : 0.0f;

            const auto x = lane.getX() + lane.getWidth() * (float) (i - start) / (float) n;
            const auto y = lane.getBottom() - lane.getHeight() * (v - valueRange.getStart()) / valueRange.getLength();

            if (i == start)
                path.startNewSubPath (x, y);
            else
                path.lineTo (x, y);
        }
    }

    return path;
}

//==============================================================================
Helpers::FFT::FFT (quor::SimpleRingBuffer::WriterBase* w)
    : PropertyObject (w)
{
    properties.set (bufferLengthId, 8192);
    properties.set (windowTypeId, quor::FFTHelpers::getWindowName (windowType));
    properties.set (overlapId, 0.0);
    properties.set (decibelRangeId, juce::Array<juce::var> { -100.0, 0.0 });
    properties.set (usePeakDecayId, false);
    properties.set (useDecibelScaleId, true);
    properties.set (yGammaId, 1.0);
    properties.set (decayId, 0.7);
    properties.set (useLogAxisId, true);
}

Helpers::FFT::~FFT() = default;

bool Helpers::FFT::validateInt (const juce::Identifier& id, int& value) const
{
    if (id == numChannelsId)
        return limitInt (value, 1, 1);

    if (id == bufferLengthId)
    {
        const auto window = juce::jlimit (minWindow, maxWindow, juce::roundToInt (value / (overlap + 1.0)));
        const auto corrected = juce::roundToInt (window * (overlap + 1.0));
        const auto valid = corrected == value;
        value = corrected;
        return valid;
    }

    return false;
}

juce::var Helpers::FFT::getProperty (const juce::Identifier& id) const
{
    if (id == bufferLengthId)
        if (auto* b = getBuffer(); b != nullptr && b->getRingBufferSize() > 0)
            return juce::roundToInt (b->getRingBufferSize() / (overlap + 1.0));

    return PropertyObject::getProperty (id);
}

void Helpers::FFT::setProperty (const juce::Identifier& id, const juce::var& newValue)
{
    auto* b = getBuffer();
    const auto isArray = newValue.isArray();

    if (id == windowTypeId)
    {
        const auto index = newValue.isString() ? quor::FFTHelpers::getWindowIndex (newValue.toString())
                                               : (isFiniteNumber (newValue) ? (int) newValue : -1);

        if (juce::isPositiveAndBelow (index, (int) quor::FFTHelpers::numWindowTypes))
        {
            windowType = index;
            properties.set (id, quor::FFTHelpers::getWindowName (index));
        }

        return;
    }

    if (id == decibelRangeId)
    {
        if (isArray && newValue.size() == 2 && isFiniteNumber (newValue[0]) && isFiniteNumber (newValue[1])
            && (double) newValue[0] < (double) newValue[1])
        {
            decibelRange = { (double) newValue[0], (double) newValue[1] };
            properties.set (id, newValue);
        }

        return;
    }

    if (! isFiniteNumber (newValue))
        return;

    const auto d = static_cast<double> (newValue);

    if (id == bufferLengthId)
    {
        const auto window = juce::jlimit (minWindow, maxWindow, (int) juce::jlimit (-1.0e9, 1.0e9, d));
        properties.set (id, window);

        if (b != nullptr)
            b->setRingBufferSize (1, juce::roundToInt (window * (overlap + 1.0)));
    }
    else if (id == overlapId)
    {
        const auto window = (int) getProperty (bufferLengthId);
        overlap = juce::jlimit (0.0, maxOverlap, d);
        properties.set (id, overlap);

        if (b != nullptr)
            b->setRingBufferSize (1, juce::roundToInt (window * (overlap + 1.0)));
    }
    else if (id == usePeakDecayId)      { usePeakDecay = d != 0.0;                      properties.set (id, usePeakDecay); }
    else if (id == useDecibelScaleId)   { useDecibelScale = d != 0.0;                   properties.set (id, useDecibelScale); }
    else if (id == useLogAxisId)        { useLogarithmicAxis = d != 0.0;                properties.set (id, useLogarithmicAxis); }
    else if (id == yGammaId)            { yGamma = juce::jlimit (0.01, 100.0, d);       properties.set (id, yGamma); }
    else if (id == decayId)             { decay = juce::jlimit (0.0, 1.0, d);           properties.set (id, decay); }
    else                                PropertyObject::setProperty (id, newValue);
}

int Helpers::FFT::getWindowSize (int bufferLength) const noexcept
{
    const auto n = juce::roundToInt (bufferLength / (overlap + 1.0));
    return n >= 2 ? largestPowerOfTwoNotAbove (n) : 0;
}

void Helpers::FFT::prepareAnalysis (int windowSize)
{
    if (analysisSize == windowSize)
        return;

    analysisSize = windowSize;
    fft = std::make_unique<juce::dsp::FFT> (juce::roundToInt (std::log2 (windowSize)));
    scratch.assign ((size_t) (2 * windowSize), 0.0f);
    smoothed.assign ((size_t) windowSize, 0.0f);
    points.reserve ((size_t) windowSize / 2 + 2);
}

void Helpers::FFT::transformReadBuffer (juce::AudioSampleBuffer& b)
{
    const auto length = b.getNumSamples();
    const auto n = getWindowSize (length);

    if (b.getNumChannels() < 1 || n < 2 || n > length)
        return;

    prepareAnalysis (n);

    // The window only changes with its type or length; computing it costs more than the FFT.
    if (windowTableType != windowType || (int) windowTable.size() != n)
    {
        windowTable.assign ((size_t) n, 1.0f);
        quor::FFTHelpers::applyWindow ((quor::FFTHelpers::WindowType) windowType, windowTable.data(), n);
        windowTableType = windowType;
    }

    const auto step = juce::jmax (1, juce::roundToInt (overlap * n));
    const auto d = overlap != 0.0 ? 1.0 - (1.0 - decay) * (1.0 - overlap) : decay;
    const auto* data = b.getReadPointer (0);

    for (int offset = 0; offset + n <= length; offset += step)
    {
        std::copy (data + offset, data + offset + n, scratch.begin());
        std::fill (scratch.begin() + n, scratch.end(), 0.0f);

        juce::FloatVectorOperations::multiply (scratch.data(), windowTable.data(), n);
        fft->performFrequencyOnlyForwardTransform (scratch.data(), true);

        for (int i = 0; i <= n / 2; ++i)
        {
            const auto m = static_cast<double> (scratch[(size_t) i]) / n;
            auto& s = smoothed[(size_t) i];

            if (usePeakDecay)
                s = static_cast<float> (m > s ? m : s * d);
            else
                s = static_cast<float> (s * d + m * (1.0 - d));
        }
    }

    juce::FloatVectorOperations::copy (b.getWritePointer (0), smoothed.data(), n);
}

float Helpers::FFT::toDisplayValue (float magnitude) const noexcept
{
    double v;

    if (useDecibelScale)
    {
        const auto db = magnitude > 0.0f ? 20.0 * std::log10 ((double) magnitude) : -100.0;
        v = (decibelRange.clipValue (db) - decibelRange.getStart()) / decibelRange.getLength();
    }
    else
    {
        v = juce::jlimit (0.0, 1.0, (double) magnitude);
    }

    return static_cast<float> (std::pow (v, yGamma));
}

juce::Path Helpers::FFT::createPath (juce::Range<int>, juce::Range<float>, juce::Rectangle<float> area, double) const
{
    juce::Path path;
    auto* b = getBuffer();

    if (b == nullptr || area.getWidth() < 1.0f)
        return path;

    const juce::ScopedLock sl (b->getReadBufferLock());
    const auto& rb = b->getReadBuffer();
    const auto n = getWindowSize (rb.getNumSamples());

    if (rb.getNumChannels() < 1 || n < 2)
        return path;

    const auto sr = b->getSampleRate() > 0.0 ? b->getSampleRate() : 44100.0;
    const auto w = (double) area.getWidth();
    const auto h = area.getHeight();
    const auto* data = rb.getReadPointer (0);

    auto xOf = [&] (int bin)
    {
        const auto f = sr * bin / n;

        if (useLogarithmicAxis)
            return 2.5 + (w - 5.0) * std::log (f / 20.0) / std::log (1000.0);

        return 2.5 + (w - 5.0) * f / (sr * 0.5);
    };

    points.clear();

    for (int i = 0; i < n / 2; ++i)
    {
        const auto x0 = xOf (i);
        const auto x = juce::jmax (0.5 * (x0 + xOf (i + 1)), x0 + 1.0);

        // Bin 0 lies at minus infinity on the logarithmic axis.
        if (! std::isfinite (x) || x < 0.0)
            continue;

        if (x > w)
            break;

        const auto y = (1.0f - toDisplayValue (data[i])) * h;

        if (! points.empty() && (float) x - points.back().x < 2.0f)
            points.back().y = juce::jmin (points.back().y, y);
        else
            points.push_back ({ (float) x, y });
    }

    // Points nearly on the line through their neighbours add nothing but segments.
    size_t kept = 0;

    for (size_t i = 0; i < points.size(); ++i)
    {
        if (kept > 0 && i + 1 < points.size())
        {
            const auto& prev = points[kept - 1];
            const auto& next = points[i + 1];
            const auto& p = points[i];
            const auto t = (p.x - prev.x) / juce::jmax (1.0e-6f, next.x - prev.x);
            const auto onLine = prev.y + t * (next.y - prev.y);
            const auto spread = juce::jmax (prev.y, p.y, next.y) - juce::jmin (prev.y, p.y, next.y);

            if (std::abs (p.y - onLine) < 0.4f * juce::jmax (1.0f, spread))
                continue;
        }

        points[kept++] = points[i];
    }

    points.resize (kept);

    if (points.empty())
        return path;

    // One block for the whole outline: a cubic segment takes seven floats.
    path.preallocateSpace ((int) points.size() * 7 + 16);
    path.startNewSubPath (area.getX(), area.getBottom());

    auto last = Point { area.getX(), area.getBottom() };

    for (const auto& p : points)
    {
        const auto px = area.getX() + p.x;
        const auto py = area.getY() + p.y;

        if (std::abs (py - last.y) > 10.0f)
        {
            const auto mid = 0.5f * (last.x + px);
            path.cubicTo (mid, last.y, mid, py, px, py);
        }
        else
        {
            path.lineTo (px, py);
        }

        last = { px, py };
    }

    path.lineTo (last.x, area.getBottom());
    path.closeSubPath();
    return path;
}

} // namespace analyse
} // namespace dravix
