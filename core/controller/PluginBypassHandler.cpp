#include "core/controller/PluginBypassHandler.h"

namespace quor
{

MainController::PluginBypassHandler::PluginBypassHandler (MainController* mainController, PooledUIUpdater* uiUpdater)
    : SimpleTimer (uiUpdater, true),
      ControlledObject (mainController)
{
}

MainController::PluginBypassHandler::~PluginBypassHandler()
{
    bypassBroadcaster.removeAllListeners();
    stop();
}

int MainController::PluginBypassHandler::getThresholdMs() const noexcept
{
    const auto* mc = getMainController();
    const auto sampleRate = mc->getOriginalSamplerate();

    if (sampleRate <= 0.0)
        return 0;

    return juce::roundToInt (10000.0 * mc->getOriginalBufferSize() / sampleRate);
}

void MainController::PluginBypassHandler::timerCallback()
{
    if (bypassBroadcaster.getNumListeners() == 0)
        return;

    const auto now = counter.load()();

    if (getMainController()->getOriginalSamplerate() == 0.0)
        return;

    // Sent even though the audio thread has already cleared the state: the listeners saw true.
    if (reactivated.exchange (false))
    {
        bypassed.store (false);
        bypassBroadcaster.sendMessage (juce::sendNotificationSync, false);
        return;
    }

    const auto pause = static_cast<juce::int32> (now - lastBlockTime.load());
    const auto nowBypassed = pause > getThresholdMs();

    if (nowBypassed == bypassed.load())
        return;

    bypassed.store (nowBypassed);
    bypassBroadcaster.sendMessage (juce::sendNotificationSync, nowBypassed);
}

} // namespace quor
