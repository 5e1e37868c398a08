#include "ui/look_and_feel/GlobalQuorLookAndFeel.h"

#include "ui/widgets/WidgetColourIds.h"

#include <cmath>

namespace quor
{

namespace
{
    constexpr double pi = juce::MathConstants<double>::pi;

    juce::Path createPointerPath()
    {
        // A ring about 39 units across with a notch cut from its inner edge towards +0.75 pi.
        juce::Path p;
        p.startNewSubPath (30.454f, 30.001f);
        p.cubicTo (23.737f, 36.973f, 12.652f, 37.307f, 5.587f, 30.701f);
        p.cubicTo (-1.543f, 24.034f, -1.896f, 12.807f, 4.8f, 5.645f);
        p.cubicTo (11.496f, -1.516f, 22.722f, -1.918f, 29.852f, 4.749f);
        p.cubicTo (36.983f, 11.416f, 37.336f, 22.643f, 30.64f, 29.805f);
        p.cubicTo (30.625f, 29.821f, 30.61f, 29.836f, 30.596f, 29.851f);
        p.lineTo (29.223f, 23.206f);
        p.cubicTo (31.57f, 18.312f, 30.613f, 12.27f, 26.455f, 8.382f);
        p.cubicTo (21.321f, 3.582f, 13.239f, 3.871f, 8.418f, 9.028f);
        p.cubicTo (3.597f, 14.184f, 3.851f, 22.267f, 8.985f, 27.068f);
        p.cubicTo (13.025f, 30.846f, 18.892f, 31.471f, 23.558f, 29.053f);
        p.lineTo (30.454f, 30.001f);
        p.closeSubPath();
        return p;
    }

    juce::Path createRingPath()
    {
        // The lone point at the bottom makes the bounds the full unit square, so the ring fits
        // like the arcs do although it ends above the bottom edge.
        const auto end = (float) (0.75 * pi + 0.04);
        juce::Path p;
        p.startNewSubPath (0.5f, 1.0f);
        p.addArc (0.0f, 0.0f, 1.0f, 1.0f, -end, end, true);
        return p;
    }

    /** An arc in the unit square whose bounds are the whole square. */
    juce::Path createArc (double from, double to)
    {
        juce::Path p;
        p.startNewSubPath (0.0f, 0.0f);
        p.startNewSubPath (1.0f, 1.0f);
        p.addCentredArc (0.5f, 0.5f, 0.5f, 0.5f, 0.0f, (float) from, (float) to, true);
        return p;
    }

    juce::uint8 toAlphaByte (double a)
    {
        if (a <= 0.0) return 0;
        if (a >= 1.0) return 255;
        return (juce::uint8) juce::roundToInt (a * 255.0);
    }

    bool isShowingAsDisabled (const juce::Component& c)
    {
        return ! c.isEnabled();
    }
}

GlobalQuorLookAndFeel::GlobalQuorLookAndFeel()
    : pointerPath (createPointerPath()),
      ringPath (createRingPath())
{
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xFF252525));
    setColour (juce::PopupMenu::textColourId, juce::Colour (0xFF999999));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xFF999999));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xFF252525));

    menuFont = getLatoFont (false, 13.0f);
}

void GlobalQuorLookAndFeel::paintWidgetBackground (juce::Graphics& g, int x, int y, int width, int height,
                                                   juce::Component* c, bool highlighted)
{
    auto top = c != nullptr ? c->findColour (WidgetColourIds::gradientTopColourId, true) : juce::Colour (0x66333333);
    auto bottom = c != nullptr ? c->findColour (WidgetColourIds::gradientBottomColourId, true) : juce::Colour (0xFB111111);

    top = top.withMultipliedBrightness (highlighted ? 1.6f : 1.1f);
    bottom = bottom.withMultipliedBrightness (highlighted ? 1.9f : 1.0f);

    g.setGradientFill (juce::ColourGradient (top, 64.0f, 8.0f, bottom, 64.0f, (float) height + 32.0f, false));
    g.fillRect (x, y, width, height);

    const auto outline = c != nullptr ? c->findColour (WidgetColourIds::outlineColourId, true) : juce::Colour (0x4CFFFFFF);

    if (width > 0 && height > 0)
    {
        g.setColour (outline);
        g.drawRect (x, y, width, height, 1);
    }
}

double GlobalQuorLookAndFeel::getNormalisedValue (const juce::Slider& s)
{
    const auto range = s.getMaximum() - s.getMinimum();
    const auto proportion = (s.getValue() - s.getMinimum()) / range;

    if (! (range > 0.0) || ! std::isfinite (proportion))
        return 0.0;

    const auto p = std::pow (juce::jlimit (0.0, 1.0, proportion), s.getSkewFactor());
    return std::isfinite (p) ? juce::jlimit (0.0, 1.0, p) : 0.0;
}

void GlobalQuorLookAndFeel::paintVectorKnob (juce::Graphics& g, juce::Rectangle<float> area, double value,
                                             float modValue, bool bipolar, bool hover, bool down, bool enabled)
{
    const auto v = juce::jlimit (0.0, 1.0, bipolar ? 2.0 * std::abs (value - 0.5) : value);
    const auto r = area.getWidth() * 0.0625f;
    const auto h = area.getHeight();

    g.setColour (juce::Colour (0x33000000));
    g.fillEllipse (area.reduced (r));

    const auto bodyTop = juce::Colour (0x666666).withAlpha (toAlphaByte (0.3 + 0.3 * v + (hover ? 0.2 : 0.0)));
    g.setGradientFill (juce::ColourGradient (bodyTop, 0.0f, 0.0f, juce::Colour (0xFF111111), 0.0f, h, false));
    g.fillEllipse (area.reduced (2.0f * r));

    const auto angle = [] (double t) { return -0.75 * pi + 1.5 * pi * t; };
    const auto start = bipolar ? 0.0 : -0.75 * pi;
    const auto centreTick = bipolar && value == 0.5;

    const auto valueArc = centreTick ? createArc (-0.04, 0.04) : createArc (start, angle (value));
    const auto modArc = centreTick ? createArc (-0.04, 0.04) : createArc (start, angle ((double) modValue));

    const auto trackArea = area.reduced (r);
    ringPath.applyTransform (ringPath.getTransformToScaleToFit (trackArea, true));
    g.setColour (juce::Colour (0xFF111118));
    g.strokePath (ringPath, juce::PathStrokeType (2.0f * r, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    const auto base = juce::Colour (down ? 0x9099AAu : 0x808899u);
    const auto t = (down ? 1.55f : 1.4f) * r;
    const juce::PathStrokeType arcStroke (t, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);

    g.setColour (base.withAlpha ((juce::uint8) 0x1A));
    g.strokePath (valueArc, arcStroke, valueArc.getTransformToScaleToFit (trackArea, true));

    g.setColour (base.withAlpha (toAlphaByte (0.5 + 0.5 * v)));
    g.strokePath (modArc, arcStroke, modArc.getTransformToScaleToFit (trackArea, true));

    if (enabled)
    {
        g.setColour (juce::Colour (hover ? 0xFFB2B2B2 : 0xFFAAAAAA));
        pointerPath.applyTransform (pointerPath.getTransformToScaleToFit (area.reduced (t), true));
        g.fillPath (pointerPath, juce::AffineTransform::rotation ((float) (-1.5 * pi * (1.0 - value)),
                                                                   area.getCentreX(), area.getCentreY()));
    }
    else
    {
        g.setColour (juce::Colour (0xFF888888));
        g.drawEllipse (area.reduced (2.9f * r), 1.6f * r);
    }
}

void GlobalQuorLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                              bool shouldDrawButtonAsHighlighted, bool)
{
    const auto w = button.getWidth();
    const auto h = button.getHeight();
    const auto on = button.getToggleState();

    paintWidgetBackground (g, 0, 0, w, h - 2, &button, shouldDrawButtonAsHighlighted);

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (on ? 0xE6 : 0x66)));
    g.setFont (getLatoFont (false, 13.0f));

    if (w > 36 && h > 12)
        g.drawText (button.getButtonText(), 30, 6, w - 36, h - 12, juce::Justification::centredLeft, true);

    const auto x0 = (juce::jmin (w, h) - 16) / 2 + 1;
    const auto y0 = (h - 16) / 2 + 1;

    g.setColour (juce::Colour (0x80000000));
    g.fillEllipse ((float) x0, (float) y0, 14.0f, 14.0f);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (on ? 0xCC : 0x33)));
    g.fillEllipse ((float) (x0 + 3), (float) (y0 + 3), 8.0f, 8.0f);
}

void GlobalQuorLookAndFeel::drawLinearSlider (juce::Graphics& g, int, int, int width, int height, float,
                                              float minSliderPos, float maxSliderPos,
                                              juce::Slider::SliderStyle style, juce::Slider& slider)
{
    if (style == juce::Slider::TwoValueHorizontal)
    {
        g.fillAll (slider.findColour (juce::Slider::backgroundColourId, false));

        g.setColour (slider.findColour (juce::Slider::thumbColourId, false));
        g.fillRect (juce::Rectangle<float> (minSliderPos - 1.0f, -1.0f,
                                            juce::jmax (0.0f, maxSliderPos - minSliderPos + 2.0f),
                                            juce::jmax (0.0f, (float) height + 2.0f)));

        g.setColour (slider.findColour (juce::Slider::trackColourId, false));
        g.drawRect (0, 0, width, height, 1);
        g.drawLine (minSliderPos, 0.0f, minSliderPos, (float) height, 1.0f);
        g.drawLine (maxSliderPos, 0.0f, maxSliderPos, (float) height, 1.0f);

        g.setColour (slider.findColour (juce::Slider::textBoxTextColourId, false));
        g.setFont (getLatoFont (false, 13.0f));
        g.drawText (getTwoValueText (slider), 0, 0, width, height, juce::Justification::centred, false);
        return;
    }

    const auto w = (float) slider.getWidth();
    const auto h = (float) slider.getHeight();
    const auto p = (float) getNormalisedValue (slider);
    const auto disabled = isShowingAsDisabled (slider);

    if (disabled)
        g.beginTransparencyLayer (0.4f);

    g.fillAll (slider.findColour (juce::Slider::backgroundColourId, false));
    g.setColour (slider.findColour (juce::Slider::thumbColourId, false));

    if (style == juce::Slider::LinearBarVertical)
        g.fillRect (juce::Rectangle<float> (0.0f, h * (1.0f - p), w, h * p));
    else if (style == juce::Slider::LinearBar)
        g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, w * p, h));

    g.setColour (slider.findColour (juce::Slider::trackColourId, false));
    g.drawRect (0, 0, slider.getWidth(), slider.getHeight(), 1);

    if (disabled)
        g.endTransparencyLayer();
}

juce::String GlobalQuorLookAndFeel::getTwoValueText (const juce::Slider& s)
{
    // A continuous slider has no step to count decimals from (-log10 (0) is infinite); it says
    // itself how many it shows.
    const auto interval = s.getInterval();
    const auto decimals = interval > 0.0 ? juce::jmax (0, (int) -std::log10 (interval))
                                         : s.getNumDecimalPlacesToDisplay();

    return juce::String (s.getMinValue(), decimals) + " - " + juce::String (s.getMaxValue(), decimals);
}

int GlobalQuorLookAndFeel::getSliderThumbRadius (juce::Slider&)
{
    return 0;
}

void GlobalQuorLookAndFeel::drawRotarySlider (juce::Graphics& g, int, int, int, int, float, float, float,
                                              juce::Slider& slider)
{
    if (slider.getTextBoxPosition() != juce::Slider::TextBoxRight || ! slider.isTextBoxEditable()
        || slider.getTextBoxWidth() != 80 || slider.getTextBoxHeight() != 28)
        slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 80, 28);

    const auto w = slider.getWidth();
    const auto h = slider.getHeight();
    const auto enabled = ! isShowingAsDisabled (slider);
    const auto p = getNormalisedValue (slider);

    if (! enabled)
        g.beginTransparencyLayer (0.4f);

    paintWidgetBackground (g, 12, 10, w - 12, 30, &slider, false);

    paintVectorKnob (g, { 0.0f, 2.0f, (float) juce::jmin (w, h), (float) h }, p, (float) p,
                     slider.getMaximum() == -slider.getMinimum(), slider.isMouseOver (true),
                     slider.isMouseButtonDown (false), enabled);

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xB2));
    g.setFont (getLatoFont (true, 14.0f));
    g.drawText (slider.getName(), 45, 13, (int) ((float) w * 0.5391f) + 10, 12, juce::Justification::centred, true);

    if (! enabled)
        g.endTransparencyLayer();
}

juce::Label* GlobalQuorLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    auto* label = new juce::Label ("Textbox");
    label->setFont (getLatoFont (false, 13.0f));
    label->setEditable (false, false);
    label->setJustificationType (juce::Justification::centred);

    juce::Colour c (0x66FFFFFF);
    juce::Colour contrast (juce::Colours::black);

    if (slider.getSliderStyle() != juce::Slider::RotaryHorizontalVerticalDrag)
    {
        c = slider.findColour (juce::Slider::textBoxTextColourId, false);
        contrast = c.getPerceivedBrightness() >= 0.5f ? juce::Colours::black : juce::Colours::white;
    }

    label->setColour (juce::CaretComponent::caretColourId, juce::Colours::white);
    label->setColour (juce::Label::textColourId, c);
    label->setColour (juce::Label::textWhenEditingColourId, c);
    label->setColour (juce::TextEditor::highlightColourId, c);
    label->setColour (juce::TextEditor::focusedOutlineColourId, c);
    label->setColour (juce::TextEditor::highlightedTextColourId, contrast);

    return label;
}

juce::Slider::SliderLayout GlobalQuorLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    auto layout = juce::LookAndFeel_V2::getSliderLayout (slider);

    if (slider.getSliderStyle() == juce::Slider::RotaryHorizontalVerticalDrag)
        layout.textBoxBounds.setY (slider.getHeight() - layout.textBoxBounds.getHeight() - 3);

    return layout;
}

} // namespace quor
