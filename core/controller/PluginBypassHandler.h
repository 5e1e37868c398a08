#pragma once

#include "core/controller/MainController.h"
#include "core/runtime/PooledUIUpdater.h"

namespace quor
{

/** Notices that the host bypasses the plug-in (no blocks arrive any more) on the pooled interface
    tick. Owned by the main controller; its tick runs on the message thread.
*/
class MainController::PluginBypassHandler : public PooledUIUpdater::SimpleTimer
{
public:
    PluginBypassHandler (MainController* mainController, PooledUIUpdater* uiUpdater)
        : SimpleTimer (uiUpdater, true), mc (mainController)
    {
    }

    void timerCallback() override {}

private:
    MainController* mc;

    JUCE_DECLARE_NON_COPYABLE (PluginBypassHandler)
};

} // namespace quor
