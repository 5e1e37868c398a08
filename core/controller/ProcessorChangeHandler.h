#pragma once

#include "core/controller/MainController.h"

namespace quor
{

/** Tells the interface when modules were added to or removed from the module tree. Owned by the
    main controller; message thread.
*/
class MainController::ProcessorChangeHandler
{
public:
    explicit ProcessorChangeHandler (MainController* mainController) : mc (mainController) {}
    virtual ~ProcessorChangeHandler() = default;

    MainController* getMainController() const noexcept   { return mc; }

private:
    MainController* mc;

    JUCE_DECLARE_NON_COPYABLE (ProcessorChangeHandler)
};

} // namespace quor
