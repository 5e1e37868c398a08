#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quor
{

/** The framework's main look-and-feel: what the interface draws with while no script has set a
    look-and-feel of its own. Owned by the main controller; message thread only.
*/
class GlobalQuorLookAndFeel : public juce::LookAndFeel_V4
{
public:
    GlobalQuorLookAndFeel() = default;
};

} // namespace quor
