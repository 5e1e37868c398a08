#include "ui/complex_data/AnalyserDisplayBases.h"

#include <cmath>

namespace quor
{

using ScopedTryReadLock = SimpleReadWriteLock::ScopedTryReadLock;

namespace
{
    juce::Rectangle<float> localArea (juce::Component* c)
    {
        return c != nullptr ? c->getLocalBounds().toFloat() : juce::Rectangle<float>();
    }

    float signedRoot (float v)
    {
        return v < 0.0f ? -std::sqrt (-v) : std::sqrt (v);
    }
}

//==============================================================================
void FFTDisplayBase::drawSpectrum (juce::Graphics& g)
{
    const auto area = localArea (asComponent());
    auto& drawing = getDrawing();

    drawing.drawDisplayBackground (g, *this, area);

    if (ringBuffer == nullptr)
        return;

    // A resize on the script thread could free the read copy under the policy's path.
    const ScopedTryReadLock sl (ringBuffer->getDataLock());

    if (! sl)
        return;

    const auto w = area.getWidth();
    const auto spectrum = ringBuffer->getPropertyObject()->createPath ({ 0, 0 }, { 0.0f, 0.0f }, area, 0.0);

    // 100 Hz, 1 kHz and 10 kHz on a logarithmic axis from 20 Hz to 20 kHz.
    static constexpr double positions[] = { 0.23299000579853124, 0.5663233437607832, 0.899656681723035 };

    juce::Path grid;
    grid.startNewSubPath (0.0f, 0.0f);
    grid.startNewSubPath (w, 1.0f);

    for (auto c : positions)
    {
        const auto x = (float) (c * (w - 5.0f) + 2.5f);
        grid.startNewSubPath (x, 0.0f);
        grid.lineTo (x, 1.0f);
    }

    grid.applyTransform (grid.getTransformToScaleToFit (area, false));

    drawing.drawGridPath (g, *this, grid);
    drawing.drawSignalPath (g, *this, spectrum);
}

//==============================================================================
void OscilloscopeBase::drawWaveform (juce::Graphics& g)
{
    if (ringBuffer == nullptr)
        return;

    const ScopedTryReadLock sl (ringBuffer->getDataLock());

    if (! sl)
        return;

    const auto area = localArea (asComponent());
    const auto w = area.getWidth();
    const auto h = area.getHeight();
    auto& drawing = getDrawing();

    drawing.drawDisplayBackground (g, *this, area);

    const auto quarter = juce::jmax (h / 2.0f - 4.0f, 0.0f) * 0.5f;
    const auto right = 2.0f + juce::jmax (w - 4.0f, 0.0f);

    juce::Path grid;

    for (auto y : { quarter + 2.0f, quarter + h / 2.0f + 2.0f, h / 2.0f })
    {
        grid.startNewSubPath (2.0f, y);
        grid.lineTo (right, y);
    }

    drawing.drawGridPath (g, *this, grid);

    const auto length = ringBuffer->getReadBuffer().getNumSamples();
    drawing.drawSignalPath (g, *this, ringBuffer->getPropertyObject()->createPath ({ 0, length }, { -1.0f, 1.0f }, area, 0.0));
}

//==============================================================================
void GoniometerBase::paintSpacialDots (juce::Graphics& g)
{
    if (ringBuffer == nullptr)
        return;

    const ScopedTryReadLock sl (ringBuffer->getDataLock());

    if (! sl)
        return;

    auto* c = asComponent();
    const auto width = c != nullptr ? c->getWidth() : 0;
    const auto height = c != nullptr ? c->getHeight() : 0;
    const auto s = juce::jmin (width, height);
    const auto dx = (width - s) / 2;
    const auto dy = (height - s) / 2;
    auto& drawing = getDrawing();

    juce::Path grid;
    grid.startNewSubPath ((float) dx, (float) dy);
    grid.lineTo ((float) (dx + s), (float) (dy + s));
    grid.startNewSubPath ((float) dx, (float) (dy + s));
    grid.lineTo ((float) (dx + s), (float) dy);
    drawing.drawGridPath (g, *this, grid);

    const auto& rb = ringBuffer->getReadBuffer();

    if (rb.getNumChannels() < 1 || rb.getNumSamples() < 1)
        return;

    newestSet = (newestSet + 1) % numPointSets;

    auto& points = pointSets[(size_t) newestSet];
    points.clear();

    const auto step = rb.getNumSamples() / numPoints;
    const auto* left = rb.getReadPointer (0);
    const auto* right = rb.getReadPointer (juce::jmin (1, rb.getNumChannels() - 1));

    for (int i = 0; i < numPoints; ++i)
    {
        const auto l = signedRoot (left[i * step]);
        const auto r = signedRoot (right[i * step]);
        const auto x = 0.5f + 0.25f * (r - l);
        const auto y = 0.5f - 0.25f * (l + r);

        points.addWithoutMerging ({ (float) dx + x * (float) s, (float) dy + y * (float) s, 2.0f, 2.0f });
    }

    for (int layer = 0; layer < numPointSets; ++layer)
        drawing.drawDotLayer (g, *this, pointSets[(size_t) ((newestSet + layer) % numPointSets)], layer);
}

} // namespace quor
