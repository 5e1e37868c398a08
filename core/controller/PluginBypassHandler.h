#pragma once

#include "core/controller/ControlledObject.h"
#include "core/controller/MainController.h"
#include "core/runtime/LambdaBroadcaster.h"
#include "core/runtime/PooledUIUpdater.h"

#include <atomic>

namespace quor
{

/** Notices that the host bypasses the plug-in: a host does not say so, it just stops rendering.
    Owned by the main controller.

    The audio thread stamps every block it processes (`stampBlock`, which never allocates, locks
    or calls a listener); the pooled 30 ms tick on the message thread compares the time since the
    last stamp with ten block lengths and sends the new state (true = bypassed) through the
    bypass broadcaster. Nothing is stamped or computed while the broadcaster has no listener.
    Times are differences of a wrapping millisecond counter, so the wrap is harmless.
*/
class MainController::PluginBypassHandler : public PooledUIUpdater::SimpleTimer,
                                            public ControlledObject
{
public:
    /** The clock of both sides; the approximate millisecond counter unless a test drives it. */
    using MillisecondCounter = juce::uint32 (*)() noexcept;

    PluginBypassHandler (MainController* mainController, PooledUIUpdater* uiUpdater);
    ~PluginBypassHandler() override;

    /** Compares the pause since the last block with ten block lengths; message thread. */
    void timerCallback() override;

    /** Called by the block processing at the start of every chunk on the audio thread. */
    void stampBlock() noexcept
    {
        if (bypassBroadcaster.getNumListeners() == 0)
            return;

        if (bypassed.load())
            reactivated.store (true);

        bypassed.store (false);
        lastBlockTime.store (counter.load()());
    }

    /** Sends true when the host stops rendering and false when it renders again. */
    LambdaBroadcaster<bool>& getBypassBroadcaster() noexcept   { return bypassBroadcaster; }

    bool isBypassed() const noexcept                           { return bypassed.load(); }
    bool isReactivated() const noexcept                        { return reactivated.load(); }
    juce::uint32 getLastBlockTime() const noexcept             { return lastBlockTime.load(); }

    /** Ten block lengths at the host's rate, in whole milliseconds; 0 before preparation. */
    int getThresholdMs() const noexcept;

    /** Replaces the clock; set it before anything listens. */
    void setMillisecondCounter (MillisecondCounter newCounter) noexcept { counter.store (newCounter); }

private:
    // Written by the audio thread, read and written by the tick.
    std::atomic<juce::uint32> lastBlockTime { 0 };
    std::atomic<bool> bypassed { false };
    std::atomic<bool> reactivated { false };
    std::atomic<MillisecondCounter> counter { &juce::Time::getApproximateMillisecondCounter };
    LambdaBroadcaster<bool> bypassBroadcaster;

    JUCE_DECLARE_NON_COPYABLE (PluginBypassHandler)
};

} // namespace quor
