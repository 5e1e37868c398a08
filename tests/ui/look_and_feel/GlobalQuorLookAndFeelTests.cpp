#include "LookAndFeelTestHelpers.h"

#include "ui/look_and_feel/GlobalQuorLookAndFeel.h"

namespace quor
{
namespace
{

using testing::colourNear;
using testing::render;

TEST (AlertWindowLookAndFeel, FillsIdleButtonsWithTheBrightColourUnlessTheButtonHasItsOwn)
{
    struct Case { bool ownColour, parentColour; juce::uint32 expected; };

    const Case cases[] = {
        { false, false, 0xE5AAAAAA },   // 255 x 0.9 rounds down to 229
        { false, true,  0xE5AAAAAA },   // a parent's colour is not the button's own
        { true,  false, 0xE5204080 },
    };

    for (const auto& c : cases)
    {
        GlobalQuorLookAndFeel laf;
        juce::Component parent;
        juce::TextButton b;
        parent.addAndMakeVisible (b);
        b.setSize (100, 20);

        if (c.parentColour) parent.setColour (WidgetColourIds::backgroundColourId, juce::Colours::red);
        if (c.ownColour)    b.setColour (WidgetColourIds::backgroundColourId, juce::Colour (0xFF204080));

        const auto image = render (100, 20, [&] (juce::Graphics& g) { laf.drawButtonBackground (g, b, {}, false, false); });
        const auto expected = c.ownColour ? juce::Colour (0xFF204080).withMultipliedSaturation (0.9f).withAlpha ((juce::uint8) 229).getARGB()
                                          : c.expected;
        EXPECT_TRUE (colourNear (image.getPixelAt (50, 10), expected, 1));
    }
}

TEST (AlertWindowLookAndFeel, DrawsProgressFrameAndBarOnlyWhileRunning)
{
    GlobalQuorLookAndFeel laf;
    double progress = 0.0;
    juce::ProgressBar bar (progress);

    const auto paint = [&] (double p) {
        return render (104, 20, [&] (juce::Graphics& g) { laf.drawProgressBar (g, bar, 104, 20, p, {}); });
    };

    const auto dark = 0xFF252525u;
    const auto half = paint (0.5);
    EXPECT_TRUE (colourNear (half.getPixelAt (0, 10), 0xFFAAAAAA)) << "frame";
    EXPECT_TRUE (colourNear (half.getPixelAt (1, 10), dark)) << "gap before the bar";
    EXPECT_GT (half.getPixelAt (2, 3).getRed(), 0x90) << "bar starts at x 2";
    EXPECT_GT (half.getPixelAt (51, 3).getRed(), 0x90) << "bar is 50 wide";
    EXPECT_TRUE (colourNear (half.getPixelAt (52, 3), dark));

    for (const auto p : { -1.0, 1.0 })
    {
        const auto image = paint (p);
        EXPECT_TRUE (colourNear (image.getPixelAt (0, 10), dark)) << p;
        EXPECT_TRUE (colourNear (image.getPixelAt (20, 3), dark)) << p;
    }
}

TEST (GlobalQuorLookAndFeel, PlacesTheToggleIndicatorAndDrawsTextOnlyWhenWide)
{
    GlobalQuorLookAndFeel laf;

    const auto paint = [&] (int w, const juce::String& text, bool on) {
        juce::ToggleButton b (text);
        testing::setWidgetDefaults (b);
        b.setSize (w, 20);
        b.setToggleState (on, juce::dontSendNotification);
        return render (w, 20, [&] (juce::Graphics& g) { laf.drawToggleButton (g, b, false, false); });
    };

    // 20 high: y0 = 3, so the 14 pixel ring spans rows 3..16 and the dot is centred on (10, 10).
    const auto on = paint (30, {}, true);
    const auto off = paint (30, {}, false);
    EXPECT_GT (on.getPixelAt (10, 10).getRed(), 0xA0);
    EXPECT_LT (off.getPixelAt (10, 10).getRed(), 0x50);
    EXPECT_LT (on.getPixelAt (10, 4).getRed(), 0x30) << "dark ring above the dot";
    EXPECT_LT (on.getPixelAt (10, 2).getAlpha(), on.getPixelAt (10, 4).getAlpha()) << "nothing of the ring above y0";

    const auto sameImage = [] (const juce::Image& a, const juce::Image& b) {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };

    EXPECT_TRUE (sameImage (paint (36, "Label", true), paint (36, {}, true))) << "no text at w <= 36";
    EXPECT_FALSE (sameImage (paint (100, "Label", true), paint (100, {}, true)));
}

/** Colour at radius 46 of a knob painted into (0, 0, 100, 100), at an angle clockwise from 12. */
juce::Colour arcPixel (const juce::Image& image, double angle)
{
    return image.getPixelAt (juce::roundToInt (50.0 + 46.0 * std::sin (angle)),
                             juce::roundToInt (50.0 - 46.0 * std::cos (angle)));
}

TEST (GlobalQuorLookAndFeel, VectorKnobArcStartsAtTheTopWhenBipolar)
{
    constexpr auto pi = juce::MathConstants<double>::pi;

    struct Case { bool bipolar; double value, probeAngle; bool arcThere; };

    const Case cases[] = {
        { true,  0.5, 0.0,       true },    // the centre of a bipolar knob shows only the short tick
        { true,  0.5, -0.3,      false },
        { true,  0.5, 0.3,       false },
        { true,  0.5, -0.5 * pi, false },
        { false, 0.5, -0.5 * pi, true },    // a unipolar arc starts at -0.75 pi
        { false, 0.5, 0.3,       false },
        { true,  0.0, -0.5 * pi, true },    // from 12 o'clock anticlockwise to -0.75 pi
        { true,  0.0, 0.3,       false },
        { true,  1.0, 0.3,       true },    // from 12 o'clock clockwise to +0.75 pi
        { true,  1.0, -0.3,      false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.bipolar ? "bipolar " : "unipolar ") + juce::String (c.value) + " at " + juce::String (c.probeAngle));

        GlobalQuorLookAndFeel laf;
        const auto image = render (100, 100, [&] (juce::Graphics& g) {
            laf.paintVectorKnob (g, { 0.0f, 0.0f, 100.0f, 100.0f }, c.value, (float) c.value, c.bipolar, false, false, true);
        });

        const auto pixel = arcPixel (image, c.probeAngle);
        EXPECT_EQ (pixel.getRed() > 0x30, c.arcThere) << pixel.toDisplayString (true);
    }
}

TEST (GlobalQuorLookAndFeel, DisabledKnobShowsAGreyRingInsteadOfThePointer)
{
    GlobalQuorLookAndFeel laf;

    const auto paint = [&] (bool enabled) {
        return render (100, 100, [&] (juce::Graphics& g) {
            laf.paintVectorKnob (g, { 0.0f, 0.0f, 100.0f, 100.0f }, 0.5, 0.5f, false, false, false, enabled);
        });
    };

    const auto enabled = paint (true);
    const auto disabled = paint (false);

    EXPECT_TRUE (colourNear (enabled.getPixelAt (50, 84), 0xFFAAAAAA, 4)) << "pointer ring";
    EXPECT_TRUE (colourNear (disabled.getPixelAt (50, 84), 0xFF888888, 4)) << "grey ring";
    EXPECT_TRUE (colourNear (enabled.getPixelAt (50, 80), 0xFFAAAAAA, 4));
    EXPECT_TRUE (colourNear (disabled.getPixelAt (50, 80), 0xFF888888, 4));
}

TEST (GlobalQuorLookAndFeel, DisabledRotarySliderDrawsAtReducedOpacity)
{
    GlobalQuorLookAndFeel laf;
    juce::Component parent;
    juce::Slider s (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    testing::setWidgetDefaults (parent);
    parent.addAndMakeVisible (s);
    s.setBounds (0, 0, 100, 100);
    s.setRange (0.0, 1.0);

    const auto paint = [&] {
        return render (100, 100, [&] (juce::Graphics& g) { laf.drawRotarySlider (g, 0, 0, 100, 100, 0, 0, 0, s); });
    };

    const auto enabled = paint();
    parent.setEnabled (false);
    const auto disabled = paint();

    EXPECT_EQ (s.getTextBoxPosition(), juce::Slider::TextBoxRight);
    EXPECT_EQ (s.getTextBoxHeight(), 28);
    EXPECT_NEAR (disabled.getPixelAt (50, 56).getAlpha(), enabled.getPixelAt (50, 56).getAlpha() * 0.4, 3);
}

TEST (GlobalQuorLookAndFeel, WritesTwoValueTextWithTheStepsDecimals)
{
    struct Case { double interval, low, high; const char* expected; };

    const Case cases[] = {
        { 0.01, 0.25, 0.75, "0.25 - 0.75" },
        { 1.0,  2.0,  7.0,  "2 - 7" },
        { 0.0,  0.25, 0.75, nullptr },   // continuous: as many decimals as the slider shows
    };

    for (const auto& c : cases)
    {
        juce::Slider s (juce::Slider::TwoValueHorizontal, juce::Slider::NoTextBox);
        s.setRange (0.0, 10.0, c.interval);
        s.setMinAndMaxValues (c.low, c.high, juce::dontSendNotification);

        const auto expected = c.expected != nullptr
            ? juce::String (c.expected)
            : juce::String (c.low, s.getNumDecimalPlacesToDisplay()) + " - " + juce::String (c.high, s.getNumDecimalPlacesToDisplay());

        EXPECT_EQ (GlobalQuorLookAndFeel::getTwoValueText (s), expected) << c.interval;
    }
}

TEST (GlobalQuorLookAndFeel, GivesSliderTextBoxesContrastingHighlightColours)
{
    struct Case { juce::Slider::SliderStyle style; juce::uint32 textColour, expectedText, expectedHighlightedText; };

    const Case cases[] = {
        { juce::Slider::LinearHorizontal, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000 },
        { juce::Slider::LinearHorizontal, 0xFF202020, 0xFF202020, 0xFFFFFFFF },
        { juce::Slider::RotaryHorizontalVerticalDrag, 0xFF202020, 0x66FFFFFF, 0xFF000000 },
    };

    for (const auto& c : cases)
    {
        GlobalQuorLookAndFeel laf;
        juce::Slider s (c.style, juce::Slider::TextBoxBelow);
        s.setColour (juce::Slider::textBoxTextColourId, juce::Colour (c.textColour));

        std::unique_ptr<juce::Label> label (laf.createSliderTextBox (s));
        EXPECT_EQ (label->getName(), "Textbox");
        EXPECT_EQ (label->findColour (juce::Label::textColourId).getARGB(), c.expectedText);
        EXPECT_EQ (label->findColour (juce::TextEditor::highlightedTextColourId).getARGB(), c.expectedHighlightedText);
    }
}

TEST (GlobalQuorLookAndFeel, PutsTheRotaryTextBoxThreePixelsAboveTheBottom)
{
    GlobalQuorLookAndFeel laf;
    juce::Slider s (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxRight);
    s.setTextBoxStyle (juce::Slider::TextBoxRight, false, 80, 28);
    s.setSize (200, 48);

    EXPECT_EQ (laf.getSliderLayout (s).textBoxBounds.getY(), 17);
}

} // namespace
} // namespace quor
