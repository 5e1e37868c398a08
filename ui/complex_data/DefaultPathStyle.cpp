#include "ui/complex_data/DefaultPathStyle.h"

#include <cmath>

namespace quor
{

void drawDefaultPathStyle (juce::Graphics& g, const juce::Path& p)
{
    const auto b = p.getBounds();

    for (auto v : { b.getX(), b.getY(), b.getWidth(), b.getHeight() })
        if (! (std::isnormal (v) || v == 0.0f))
            return;

    const auto lightGrey = juce::Colours::lightgrey;

    g.setColour (lightGrey.withAlpha ((juce::uint8) 0xcc));
    g.strokePath (p, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    g.setColour (lightGrey.withAlpha ((juce::uint8) 0x1a));
    const auto frame = b.expanded (1.0f);
    g.drawRect (frame.withSize (juce::jmax (0.0f, frame.getWidth()), juce::jmax (0.0f, frame.getHeight())), 1.0f);

    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha ((juce::uint8) 0x88), 0.0f, b.getY(),
                                             juce::Colours::white.withAlpha ((juce::uint8) 0x11), 0.0f, b.getBottom(), false));
    g.fillPath (p);

    juce::DropShadow (juce::Colours::white.withAlpha ((juce::uint8) 0x33), 5, {}).drawForPath (g, p);
}

} // namespace quor
