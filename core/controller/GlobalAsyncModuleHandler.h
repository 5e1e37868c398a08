#pragma once

#include "core/controller/MainController.h"
#include "core/controller/SafeFunctionCall.h"

namespace quor
{

class Processor;

/** Adds and removes modules at run time without stopping the audio. Owned by the main controller.

    `removeAsync` takes over a module that no longer belongs to any chain and deletes it on the
    message thread, after its delete listeners were told and its parent was asked for a rebuild.
    It never deletes on the calling path, except while the plug-in instance is being destroyed.
    Call it outside the audio thread.
*/
class MainController::GlobalAsyncModuleHandler
{
public:
    explicit GlobalAsyncModuleHandler (MainController* mainController) : mc (mainController) {}
    virtual ~GlobalAsyncModuleHandler() = default;

    MainController* getMainController() const noexcept   { return mc; }

    /** Takes ownership of the module and deletes it: at once while the instance is being
        destroyed, otherwise later on the message thread, after marking it and its children
        pending deletion. The module models pass no removal function. The caller must not touch
        the module afterwards.
    */
    void removeAsync (Processor* p, const SafeFunctionCall::Function& removeFunction);

private:
    MainController* mc;

    JUCE_DECLARE_NON_COPYABLE (GlobalAsyncModuleHandler)
};

} // namespace quor
