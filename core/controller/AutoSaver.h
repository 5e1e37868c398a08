#pragma once

#include <juce_core/juce_core.h>

namespace quor
{

class MainController;

/** Saves the project at an interval taken from the settings. Owned by the main controller, not
    running until the settings start it; message thread.
*/
class AutoSaver
{
public:
    explicit AutoSaver (MainController* mainController) : mc (mainController) {}
    virtual ~AutoSaver() = default;

    MainController* getMainController() const noexcept   { return mc; }

private:
    MainController* mc;

    JUCE_DECLARE_NON_COPYABLE (AutoSaver)
};

} // namespace quor
