#pragma once

#include <juce_core/juce_core.h>

namespace quor
{

/** The framework's modal user dialogs. Message thread only: each call takes the message
    manager's lock for its whole run.
*/
struct PresetHandler
{
    /** Shows a modal window with the title, the message (markdown) beside the icon of the type
        and the buttons "OK" (return key) and "Cancel" (escape key); true for OK. It draws with
        the current controller's script look-and-feel when that is one, else the framework's
        alert-window look-and-feel.
    */
    static bool showOkCancelWindow (const juce::String& title, const juce::String& message, int iconType);
};

} // namespace quor
