#include "ui/look_and_feel/FilmstripLookAndFeel.h"

namespace quor
{

void FilmstripLookAndFeel::setFilmstripImage (const juce::Image& image, int numberOfFrames, bool vertical)
{
    stripImage = image;
    stripCount = numberOfFrames;
    stripVertical = vertical;

    // A count below 1 means "no filmstrip": it must never turn into a negative frame size.
    if (numberOfFrames <= 0)
        return;

    if (! image.isValid())
    {
        frameHeight = frameWidth = 0;
    }
    else if (vertical)
    {
        frameHeight = image.getHeight() / numberOfFrames;
        frameWidth = image.getWidth();
    }
    else
    {
        frameHeight = image.getHeight();
        frameWidth = image.getWidth() / numberOfFrames;
    }
}

void FilmstripLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                             float sliderPosProportional, float rotaryStartAngle,
                                             float rotaryEndAngle, juce::Slider& slider)
{
    if (! stripImage.isValid() || stripCount < 1)
    {
        GlobalQuorLookAndFeel::drawRotarySlider (g, x, y, width, height, sliderPosProportional,
                                                 rotaryStartAngle, rotaryEndAngle, slider);
        return;
    }

    const auto p = getNormalisedValue (slider);
    drawFrame (g, slider, (int) ((double) (stripCount - 1) * p));
}

void FilmstripLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                             bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto on = button.getToggleState() ? 1 : 0;
    int index = -1;

    if (stripImage.isValid() && stripCount == 2)
        index = on;
    else if (stripImage.isValid() && stripCount == 6)
        index = on + (shouldDrawButtonAsDown ? 2 : (shouldDrawButtonAsHighlighted ? 4 : 0));

    if (index < 0)
    {
        GlobalQuorLookAndFeel::drawToggleButton (g, button, shouldDrawButtonAsHighlighted, false);
        return;
    }

    drawFrame (g, button, index);
}

void FilmstripLookAndFeel::drawFrame (juce::Graphics& g, const juce::Component& widget, int index) const
{
    const auto frame = stripVertical ? juce::Rectangle<int> (0, index * frameHeight, frameWidth, frameHeight)
                                     : juce::Rectangle<int> (index * frameWidth, 0, frameWidth, frameHeight);

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) (widget.isEnabled() ? 0xFF : 0x80)));
    g.drawImage (stripImage.getClippedImage (frame), 0, 0,
                 (int) ((float) frameWidth * stripScale), (int) ((float) frameHeight * stripScale),
                 0, 0, frameWidth, frameHeight);
}

} // namespace quor
