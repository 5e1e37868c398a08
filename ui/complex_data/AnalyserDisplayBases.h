#pragma once

#include "ui/complex_data/RingBufferComponentBase.h"

#include <array>

namespace quor
{

/** The spectrum view of the analysers: the buffer's policy draws the spectrum over a grid at
    100 Hz, 1 kHz and 10 kHz. Message thread; called from the concrete display's `paint`.
*/
class FFTDisplayBase : public RingBufferComponentBase
{
public:
    /** Skips the signal while a resize holds the buffer's lock; the background is always drawn. */
    void drawSpectrum (juce::Graphics& g);
};

/** The oscilloscope view of the analysers: the buffer's policy draws the signal from -1 to 1
    over lines at a quarter, three quarters and half the height. Message thread.
*/
class OscilloscopeBase : public RingBufferComponentBase
{
public:
    /** Draws nothing without a buffer or while a resize holds the buffer's lock. */
    void drawWaveform (juce::Graphics& g);
};

/** The stereo-field view of the analysers: 128 dots per paint in the largest centred square, the
    last six paints fading out. A one-channel buffer shows its channel as both sides. Message thread.
*/
class GoniometerBase : public RingBufferComponentBase
{
public:
    static constexpr int numPointSets = 6;
    static constexpr int numPoints = 128;

    /** Draws nothing without a buffer or while a resize holds the buffer's lock; otherwise adds
        one point set and draws the last six.
    */
    void paintSpacialDots (juce::Graphics& g);

private:
    std::array<juce::RectangleList<float>, numPointSets> pointSets;
    int newestSet = 0;
};

} // namespace quor
