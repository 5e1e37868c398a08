#pragma once

#include "core/controller/MainController.h"
#include "core/runtime/LambdaBroadcaster.h"
#include "core/runtime/PooledUIUpdater.h"

#include <atomic>

namespace quor
{

/** Notices that the host bypasses the plug-in (no blocks arrive any more) on the pooled interface
    tick. Owned by the main controller.

    The audio thread stamps every block it processes (`stampBlock`, which never allocates, locks
    or calls a listener); the tick runs on the message thread. Nothing is stamped while the bypass
    broadcaster has no listener.
*/
class MainController::PluginBypassHandler : public PooledUIUpdater::SimpleTimer
{
public:
    PluginBypassHandler (MainController* mainController, PooledUIUpdater* uiUpdater)
        : SimpleTimer (uiUpdater, true), mc (mainController)
    {
    }

    void timerCallback() override {}

    /** Called by the block processing at the start of every chunk on the audio thread. */
    void stampBlock() noexcept
    {
        if (bypassBroadcaster.getNumListeners() == 0)
            return;

        if (bypassed.load())
            reactivated.store (true);

        bypassed.store (false);
        lastBlockTime.store (juce::Time::getApproximateMillisecondCounter());
    }

    /** Sends true when the host stops rendering and false when it renders again. */
    LambdaBroadcaster<bool>& getBypassBroadcaster() noexcept   { return bypassBroadcaster; }

    bool isBypassed() const noexcept                           { return bypassed.load(); }
    bool isReactivated() const noexcept                        { return reactivated.load(); }
    juce::uint32 getLastBlockTime() const noexcept             { return lastBlockTime.load(); }

private:
    MainController* mc;

    // Written by the audio thread, read by the tick.
    std::atomic<juce::uint32> lastBlockTime { 0 };
    std::atomic<bool> bypassed { false };
    std::atomic<bool> reactivated { false };
    LambdaBroadcaster<bool> bypassBroadcaster;

    JUCE_DECLARE_NON_COPYABLE (PluginBypassHandler)
};

} // namespace quor
