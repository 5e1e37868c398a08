#pragma once

#include "ui/look_and_feel/PopupLookAndFeel.h"

namespace quor
{

/** The popup look-and-feel plus the framework's alert windows, text buttons and progress bars,
    drawn on a dark colour (backgrounds, button text) and a bright one (text, frames, button fills).
    Dialogs create their own instance and set it on their windows; the global look-and-feel
    derives from it. Message thread only.
*/
class AlertWindowLookAndFeel : public PopupLookAndFeel
{
public:
    AlertWindowLookAndFeel();

    /** Fills with the button's own widget background colour, or the bright colour. */
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;

    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override;

    juce::Font getComboBoxFont (juce::ComboBox&) override;

    /** A frame and bar only while 0 <= progress < 1; a busy (negative) or finished bar shows
        only its text.
    */
    void drawProgressBar (juce::Graphics&, juce::ProgressBar&, int width, int height, double progress,
                          const juce::String& textToShow) override;

protected:
    juce::Colour darkColour { 0xFF252525 };
    juce::Colour brightColour { 0xFFAAAAAA };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AlertWindowLookAndFeel)
};

} // namespace quor
