#include "ui/widgets/MessageWithIcon.h"

namespace quor
{

namespace
{
    constexpr int iconSize = 40;
    constexpr int margin = 10;
    constexpr int textWidth = 360;
    constexpr float fontHeight = 15.0f;

    bool hasIcon (int iconType) noexcept    { return juce::isPositiveAndBelow (iconType, 4); }
}

MessageWithIcon::MessageWithIcon (int iconType, juce::LookAndFeel* laf, const juce::String& message)
    : type (iconType), text (message)
{
    setLookAndFeel (laf);

    juce::AttributedString s;
    s.append (text, juce::Font (fontHeight));

    juce::TextLayout layout;
    layout.createLayout (s, (float) textWidth);

    const auto iconWidth = hasIcon (type) ? iconSize + margin : 0;
    setSize (iconWidth + textWidth, juce::jmax (iconSize, (int) std::ceil (layout.getHeight())) + margin);
}

void MessageWithIcon::paint (juce::Graphics& g)
{
    auto area = getLocalBounds();

    if (hasIcon (type))
    {
        static constexpr const char* glyphs[] = { "i", "!", "?", "x" };

        auto icon = area.removeFromLeft (iconSize).removeFromTop (iconSize).toFloat();
        area.removeFromLeft (margin);

        g.setColour (findColour (juce::AlertWindow::outlineColourId));
        g.drawEllipse (icon.reduced (2.0f), 2.0f);
        g.setFont (juce::Font (iconSize * 0.6f, juce::Font::bold));
        g.drawText (glyphs[type], icon, juce::Justification::centred);
    }

    g.setColour (findColour (juce::AlertWindow::textColourId));
    g.setFont (juce::Font (fontHeight));
    g.drawFittedText (text, area, juce::Justification::topLeft, 20);
}

} // namespace quor
