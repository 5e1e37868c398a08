#pragma once

#include "resources/UserPresetStateManager.h"

namespace quor
{

class MainController;

/** Stores the states of chosen modules in user presets. Owned by the main controller; message thread.
*/
class ModuleStateManager : public UserPresetStateManager
{
public:
    explicit ModuleStateManager (MainController* mainController) : mc (mainController) {}

    MainController* getMainController() const noexcept   { return mc; }

private:
    MainController* mc;

    JUCE_DECLARE_NON_COPYABLE (ModuleStateManager)
};

} // namespace quor
