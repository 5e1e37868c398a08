#include "ui/look_and_feel/QuorShapeButton.h"

namespace quor
{

QuorShapeButton::QuorShapeButton (const juce::String& name, juce::Button::Listener* listener,
                                  const PathFactory& factory, const juce::String& offName)
    : juce::ShapeButton (name, juce::Colours::white.withAlpha ((juce::uint8) 0x80),
                         juce::Colours::white.withAlpha ((juce::uint8) 0xCC), juce::Colours::white)
{
    onShape = factory.createPath (name);
    offShape = offName.isNotEmpty() ? factory.createPath (offName) : onShape;

    if (listener != nullptr)
        addListener (listener);

    showShape (getToggleState());
    refreshButtonColours();
}

void QuorShapeButton::enableToggleMode()
{
    setClickingTogglesState (true);

    // Adding twice would swap the shape twice per click.
    removeListener (this);
    addListener (this);
}

void QuorShapeButton::setToggleStateWithShape (bool shouldBeOn, bool forceUpdate)
{
    if (! forceUpdate && shouldBeOn == getToggleState())
        return;

    setToggleState (shouldBeOn, juce::dontSendNotification);
    refreshButtonColours();
    showShape (shouldBeOn);
}

void QuorShapeButton::refreshButtonColours()
{
    if (getToggleState())
        setColours (onColour.withAlpha ((juce::uint8) 0xCC), onColour, onColour);
    else
        setColours (offColour.withMultipliedAlpha (0.5f), offColour.withMultipliedAlpha (0.8f), offColour);

    repaint();
}

void QuorShapeButton::buttonClicked (juce::Button*)
{
    showShape (getToggleState());
    refreshButtonColours();
}

void QuorShapeButton::clicked (const juce::ModifierKeys& modifiers)
{
    lastMods = modifiers.getRawFlags();
    clicked();
}

void QuorShapeButton::showShape (bool on)
{
    setShape (on ? onShape : offShape, false, true, true);
}

} // namespace quor
