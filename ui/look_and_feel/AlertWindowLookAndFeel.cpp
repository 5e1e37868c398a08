#include "ui/look_and_feel/AlertWindowLookAndFeel.h"

#include "core/controller/DeviceType.h"
#include "ui/widgets/WidgetColourIds.h"

namespace quor
{

AlertWindowLookAndFeel::AlertWindowLookAndFeel()
{
    setColour (juce::PopupMenu::backgroundColourId, darkColour);
    setColour (juce::PopupMenu::textColourId, brightColour);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, brightColour);
    setColour (juce::PopupMenu::highlightedTextColourId, darkColour);
    setColour (juce::PopupMenu::headerTextColourId, darkColour);
    setColour (juce::TextEditor::highlightColourId, juce::Colour (0xFF90FFB1).withAlpha ((juce::uint8) 0x80));
    setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xFF90FFB1));
}

void AlertWindowLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                   bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    auto c = button.isColourSpecified (WidgetColourIds::backgroundColourId)
                 ? button.findColour (WidgetColourIds::backgroundColourId)
                 : brightColour;

    c = c.withMultipliedSaturation (button.hasKeyboardFocus (true) ? 1.3f : 0.9f);
    c = c.withMultipliedAlpha (button.isEnabled() ? 0.9f : 0.5f);

    if (shouldDrawButtonAsHighlighted || shouldDrawButtonAsDown)
        c = c.contrasting (shouldDrawButtonAsDown ? 0.2f : 0.1f);

    g.setColour (c);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) button.getWidth(), (float) button.getHeight(), 3.0f);
}

juce::Font AlertWindowLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return getAlertWindowFont();
}

void AlertWindowLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto font = getTextButtonFont (button, button.getHeight());
    g.setFont (font);

    auto c = button.isColourSpecified (WidgetColourIds::textColourId)
                 ? button.findColour (WidgetColourIds::textColourId)
                 : darkColour;

    g.setColour (button.isEnabled() ? c : c.withMultipliedAlpha (0.5f));

    const auto w = button.getWidth();
    const auto h = button.getHeight();
    const auto yIndent = juce::jmin (4, juce::roundToInt ((float) h * 0.3f));
    const auto cornerSize = juce::jmin (w, h) / 2;
    const auto fontHeight = juce::roundToInt (font.getHeight() * 0.6f);
    const auto leftIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2));
    const auto rightIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));

    g.drawFittedText (button.getButtonText(), leftIndent, yIndent, w - leftIndent - rightIndent, h - yIndent * 2,
                      juce::Justification::centred, 2);
}

void AlertWindowLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert,
                                           const juce::Rectangle<int>& textArea, juce::TextLayout& textLayout)
{
    const auto w = alert.getWidth();
    const auto h = alert.getHeight();

    g.setGradientFill (juce::ColourGradient::vertical (darkColour.withMultipliedBrightness (1.4f), 0.0f,
                                                       darkColour, (float) h));
    g.fillAll();

    g.setColour (juce::Colour (0x1AFFFFFF));
    g.fillRect (0, 0, w, 37);

    for (int i = 0; i < textLayout.getNumLines(); ++i)
        if (auto* run = textLayout.getLine (i).runs.getFirst())
            run->colour = brightColour;

    textLayout.draw (g, textArea.toFloat());

    g.setColour (brightColour);
    g.drawRect (0, 0, w, h, 1);
}

juce::Font AlertWindowLookAndFeel::getAlertWindowTitleFont()
{
    const auto desktop = DeviceType::getCurrentDeviceType() == DeviceType::Desktop;
    return getLatoFont (true, desktop ? 17.0f : 24.0f);
}

juce::Font AlertWindowLookAndFeel::getAlertWindowMessageFont()
{
    return getLatoFont (true, 14.0f);
}

juce::Font AlertWindowLookAndFeel::getAlertWindowFont()
{
    return getLatoFont (true, 14.0f);
}

void AlertWindowLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.setColour (findColour (juce::PopupMenu::backgroundColourId));
    g.fillRect (0, 0, width, height);
}

juce::Font AlertWindowLookAndFeel::getPopupMenuFont()
{
    return getLatoFont (true, 14.0f);
}

juce::Font AlertWindowLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return getLatoFont (false, 13.0f);
}

void AlertWindowLookAndFeel::drawProgressBar (juce::Graphics& g, juce::ProgressBar&, int width, int height,
                                              double progress, const juce::String& textToShow)
{
    g.fillAll (darkColour);

    if (progress >= 0.0 && progress < 1.0)
    {
        g.setColour (brightColour);
        g.drawRect (0, 0, width, height, 1);

        g.setGradientFill (juce::ColourGradient::vertical (brightColour, 0.0f,
                                                           brightColour.withAlpha ((juce::uint8) 0x99), (float) height));
        g.fillRect (2, 2, (int) ((width - 4) * progress), height - 4);
    }

    if (textToShow.isNotEmpty())
    {
        g.setColour (juce::Colour::contrasting (brightColour, darkColour));
        g.setFont (getLatoFont (false, 13.0f));
        g.drawText (textToShow, 0, 0, width, height, juce::Justification::centred, false);
    }
}

} // namespace quor
