#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quor
{

/** The framework's look-and-feel for alert windows and their message components, used by
    dialogs while no script-driven look-and-feel is available. Owned by the dialog that shows it;
    message thread only.
*/
class AlertWindowLookAndFeel : public juce::LookAndFeel_V4
{
public:
    AlertWindowLookAndFeel() = default;
};

} // namespace quor
