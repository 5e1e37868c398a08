#pragma once

#include "ui/look_and_feel/GlobalQuorLookAndFeel.h"

namespace quor
{

/** Draws knobs and toggle buttons as frames of a filmstrip: one image holding every state of the
    widget as equal frames, stacked vertically or side by side. Without a usable strip (no image,
    fewer than one frame) it draws as the global look-and-feel.

    The slider and button wrappers create one per widget that names a filmstrip and hand it to the
    widget, which owns it. Message thread only.
*/
class FilmstripLookAndFeel : public GlobalQuorLookAndFeel
{
public:
    FilmstripLookAndFeel() = default;

    /** Stores the strip; with a frame count above 0 also the frame size (integer division of the
        image). A count of 0 keeps the previous frame size.
    */
    void setFilmstripImage (const juce::Image& image, int numberOfFrames, bool vertical);

    /** A frame is drawn at its pixel size times this factor, from the widget's top-left corner. */
    void setStripScale (float newScale)             { stripScale = newScale; }

    /** Picks the frame from the normalised value: (frames - 1) x p, truncated. */
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    /** Two frames: off, on. Six frames: off, on, off pressed, on pressed, off hovered, on hovered.
        Any other count draws as the global look-and-feel.
    */
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;

private:
    void drawFrame (juce::Graphics& g, const juce::Component& widget, int index) const;

    juce::Image stripImage;
    int stripCount = 0;
    bool stripVertical = true;
    float stripScale = 1.0f;
    int frameHeight = 0;
    int frameWidth = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilmstripLookAndFeel)
};

} // namespace quor
