#include "LookAndFeelTestHelpers.h"

#include "ui/look_and_feel/FilmstripLookAndFeel.h"

namespace quor
{
namespace
{

using testing::colourNear;
using testing::render;

/** A vertical strip whose frame i is opaque red = i. */
juce::Image makeStrip (int frames, int frameSize)
{
    juce::Image strip (juce::Image::ARGB, frameSize, frames * frameSize, true, juce::SoftwareImageType());
    juce::Graphics g (strip);

    for (int i = 0; i < frames; ++i)
    {
        g.setColour (juce::Colour ((juce::uint8) i, 0, 0));
        g.fillRect (0, i * frameSize, frameSize, frameSize);
    }

    return strip;
}

juce::Image paintKnob (FilmstripLookAndFeel& laf, juce::Slider& s, int size = 100)
{
    s.setSize (size, size);
    return render (size, size, [&] (juce::Graphics& g) { laf.drawRotarySlider (g, 0, 0, size, size, 0.0f, 0.0f, 0.0f, s); });
}

TEST (FilmstripLookAndFeel, PicksKnobFrameFromTheNormalisedValue)
{
    struct Case { double min, max, value; int frames; int expectedFrame; };

    const Case cases[] = {
        { 0.0, 1.0, 1.0,   128, 127 },
        { 0.0, 1.0, 0.999, 128, 126 },   // 127 x 0.999 truncated
        { 0.0, 1.0, 0.0,   128, 0 },
        { 0.0, 1.0, 0.7,   1,   0 },     // a single frame is always frame 0
        { 5.0, 5.0, 5.0,   128, 0 },     // an empty range has no proportion: frame 0, never a NaN index
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.min) + ".." + juce::String (c.max) + " at " + juce::String (c.value));

        FilmstripLookAndFeel laf;
        laf.setFilmstripImage (makeStrip (c.frames, 10), c.frames, true);

        juce::Slider s (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        s.setRange (c.min, c.max);
        s.setValue (c.value, juce::dontSendNotification);

        const auto image = paintKnob (laf, s, 10);
        EXPECT_TRUE (colourNear (image.getPixelAt (5, 5), juce::Colour ((juce::uint8) c.expectedFrame, 0, 0).getARGB(), 0));
    }
}

TEST (FilmstripLookAndFeel, DrawsFramesScaledFromTheTopLeftAndHalfTransparentWhenDisabled)
{
    FilmstripLookAndFeel laf;
    laf.setFilmstripImage (makeStrip (2, 200), 2, true);
    laf.setStripScale (0.5f);

    juce::Slider s (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    s.setRange (0.0, 1.0);
    s.setValue (1.0, juce::dontSendNotification);

    // The widget is larger than the frame: the frame does not stretch to it.
    const auto image = paintKnob (laf, s, 300);
    EXPECT_TRUE (colourNear (image.getPixelAt (50, 50), 0xFF010000, 0));
    EXPECT_TRUE (colourNear (image.getPixelAt (98, 98), 0xFF010000, 0));
    EXPECT_EQ (image.getPixelAt (102, 50).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (50, 102).getAlpha(), 0);

    juce::Component parent;
    parent.addChildComponent (s);
    parent.setEnabled (false);

    const auto disabled = paintKnob (laf, s, 300);
    EXPECT_NEAR (disabled.getPixelAt (50, 50).getAlpha(), 0x80, 1);
}

TEST (FilmstripLookAndFeel, PicksButtonFrameFromStateAndMouse)
{
    struct Case { int frames; bool on, highlighted, down; int expectedFrame; };

    const Case cases[] = {
        { 2, false, false, false, 0 },
        { 2, true,  true,  true,  1 },   // two frames follow only the state
        { 6, false, false, false, 0 },
        { 6, true,  false, false, 1 },
        { 6, false, false, true,  2 },
        { 6, true,  true,  true,  3 },   // pressed wins over hovered
        { 6, false, true,  false, 4 },
        { 6, true,  true,  false, 5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.frames) + " frames, case " + juce::String ((int) (&c - cases)));

        FilmstripLookAndFeel laf;
        laf.setFilmstripImage (makeStrip (c.frames, 10), c.frames, true);

        juce::ToggleButton b;
        b.setSize (10, 10);
        b.setToggleState (c.on, juce::dontSendNotification);

        const auto image = render (10, 10, [&] (juce::Graphics& g) { laf.drawToggleButton (g, b, c.highlighted, c.down); });
        EXPECT_TRUE (colourNear (image.getPixelAt (5, 5), juce::Colour ((juce::uint8) c.expectedFrame, 0, 0).getARGB(), 0));
    }
}

TEST (FilmstripLookAndFeel, WithoutAUsableStripDrawsAsTheGlobalLookAndFeel)
{
    // Three frames is no button layout: the round indicator of the global drawing shows.
    {
        FilmstripLookAndFeel laf;
        laf.setFilmstripImage (makeStrip (3, 20), 3, true);

        juce::ToggleButton b;
        testing::setWidgetDefaults (b);
        b.setSize (20, 20);
        b.setToggleState (true, juce::dontSendNotification);

        const auto image = render (20, 20, [&] (juce::Graphics& g) { laf.drawToggleButton (g, b, false, false); });
        const auto indicator = image.getPixelAt (10, 10);
        EXPECT_GT (indicator.getGreen(), 0x80);
        EXPECT_EQ (indicator.getRed(), indicator.getGreen());
    }

    // A frame count of 0 (or below) keeps the vector knob even with an image set.
    for (const auto frames : { 0, -3 })
    {
        FilmstripLookAndFeel laf;
        laf.setFilmstripImage (makeStrip (4, 50), frames, true);

        juce::Slider s (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        s.setRange (0.0, 1.0);
        s.setValue (0.5, juce::dontSendNotification);

        const auto image = paintKnob (laf, s, 50);
        EXPECT_EQ (s.getTextBoxWidth(), 80) << "the vector knob gives the slider its text box";
        EXPECT_GT (image.getPixelAt (25, 44).getGreen(), 0x60) << "the pointer is drawn";
    }
}

} // namespace
} // namespace quor
