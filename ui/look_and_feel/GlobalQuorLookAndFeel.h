#pragma once

#include "ui/look_and_feel/AlertWindowLookAndFeel.h"

namespace quor
{

/** The framework's default look-and-feel: the alert-window look-and-feel plus the framework's
    sliders, vector knobs, slider text boxes and toggle buttons, each on a dark gradient box with a
    thin outline. The main controller owns one instance; scripted look-and-feels, the filmstrip
    look-and-feel and table defaults derive from it.

    Message thread only: `paintVectorKnob` rescales the member paths, so one instance must never
    paint from two threads at once.
*/
class GlobalQuorLookAndFeel : public AlertWindowLookAndFeel
{
public:
    GlobalQuorLookAndFeel();

    /** Fills (x, y, width, height) with the component's widget gradient (inherited from parents;
        fixed defaults without a component), brighter when highlighted, and draws its outline.
    */
    static void paintWidgetBackground (juce::Graphics& g, int x, int y, int width, int height,
                                       juce::Component* c, bool highlighted);

    /** Draws a knob with shadow, body, track, value and modulation arcs and a pointer into
        `area`; `value` and `modValue` are normalised to 0..1. A disabled knob shows a grey ring
        in place of the pointer.
    */
    void paintVectorKnob (juce::Graphics& g, juce::Rectangle<float> area, double value, float modValue,
                          bool bipolar, bool hover, bool down, bool enabled);

    /** The slider's value as a proportion of its range, raised to its skew factor, in 0..1.
        An empty or non-finite range gives 0.
    */
    static double getNormalisedValue (const juce::Slider& s);

    /** The two-value slider's text, "lower - upper", with as many decimals as its step has (or as
        the slider shows when it is continuous).
    */
    static juce::String getTwoValueText (const juce::Slider& s);

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                           juce::Slider&) override;
    int getSliderThumbRadius (juce::Slider&) override;

    /** Gives the slider its editable 80 x 28 text box on the right when it has another, then
        draws the background box, the vector knob and the slider's name.
    */
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

private:
    juce::Path pointerPath;
    juce::Path ringPath;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalQuorLookAndFeel)
};

} // namespace quor
