#pragma once

#include "ui/look_and_feel/PathFactory.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace quor
{

/** The framework's icon button: a shape button whose shapes come from a path factory, with one
    shape and colour scheme for the on state and one for the off state. In toggle mode every click
    flips the state and swaps the shape. Owned by the component that shows it; message thread only.
*/
class QuorShapeButton : public juce::ShapeButton,
                        public juce::Button::Listener
{
public:
    /** `name` is also the id of the on shape; a non-empty `offName` is the id of the off shape,
        else both states show the same shape. The factory is used only here.
    */
    QuorShapeButton (const juce::String& name, juce::Button::Listener* listener, const PathFactory& factory,
                     const juce::String& offName = {});

    /** Every click flips the toggle state and shows the matching shape and colours. */
    void enableToggleMode();

    /** Sets the state without telling any listener and shows its shape and colours; does nothing
        when the state is unchanged unless `forceUpdate`.
    */
    void setToggleStateWithShape (bool shouldBeOn, bool forceUpdate);

    /** Applies the colour scheme of the current toggle state and repaints. */
    void refreshButtonColours();

    /** Shows the shape and colours of the current toggle state. */
    void buttonClicked (juce::Button*) override;

    /** The raw modifier flags of the most recent click, already set when listeners hear of it. */
    int getLastModifiers() const noexcept           { return lastMods; }

protected:
    void clicked (const juce::ModifierKeys& modifiers) override;
    using juce::Button::clicked;

private:
    void showShape (bool on);

    juce::Colour onColour { 0xFF90FFB1 };
    juce::Colour offColour { juce::Colours::white };
    juce::Path onShape;
    juce::Path offShape;
    int lastMods = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorShapeButton)
};

} // namespace quor
