#include "ui/widgets/PresetHandler.h"

#include "core/controller/MainController.h"
#include "ui/look_and_feel/AlertWindowLookAndFeel.h"
#include "ui/widgets/MessageWithIcon.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace quor
{

bool PresetHandler::showOkCancelWindow (const juce::String& title, const juce::String& message, int iconType)
{
    const juce::MessageManagerLock mml;

    AlertWindowLookAndFeel alertLookAndFeel;
    juce::LookAndFeel* laf = &alertLookAndFeel;

    if (auto* mc = MainController::getMostRecentController())
        if (auto* scriptLaf = dynamic_cast<juce::LookAndFeel*> (mc->getCurrentScriptLookAndFeel()))
            laf = scriptLaf;

    MessageWithIcon content (iconType, laf, message);

    juce::AlertWindow window (title, {}, juce::MessageBoxIconType::NoIcon);
    window.setLookAndFeel (laf);
    window.addCustomComponent (&content);
    window.addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window.addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

   #if JUCE_MODAL_LOOPS_PERMITTED
    const auto result = window.runModalLoop();
   #else
    const auto result = 0;
   #endif

    window.removeCustomComponent (0);
    window.setLookAndFeel (nullptr);
    content.setLookAndFeel (nullptr);
    return result == 1;
}

} // namespace quor
