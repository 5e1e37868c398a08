#pragma once

#include "core/controller/MainController.h"

namespace quor
{

/** Adds and removes modules at run time without stopping the audio. Owned by the main controller.
*/
class MainController::GlobalAsyncModuleHandler
{
public:
    explicit GlobalAsyncModuleHandler (MainController* mainController) : mc (mainController) {}
    virtual ~GlobalAsyncModuleHandler() = default;

    MainController* getMainController() const noexcept   { return mc; }

private:
    MainController* mc;

    JUCE_DECLARE_NON_COPYABLE (GlobalAsyncModuleHandler)
};

} // namespace quor
