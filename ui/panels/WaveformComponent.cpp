#include "ui/panels/WaveformComponent.h"

namespace quor
{

WaveformComponent::Broadcaster::Updater::Updater (Broadcaster& owner)
    : broadcaster (owner)
{
    startTimer (intervalMs);
}

WaveformComponent::Broadcaster::Updater::~Updater()
{
    stopTimer();
}

void WaveformComponent::Broadcaster::Updater::suspend()
{
    stopTimer();
}

void WaveformComponent::Broadcaster::Updater::resume()
{
    startTimer (intervalMs);
}

void WaveformComponent::Broadcaster::Updater::handlePendingUpdate()
{
    if (pending.exchange (false))
        broadcaster.refreshDisplays();
}

//==============================================================================
WaveformComponent::Broadcaster::Broadcaster() = default;

WaveformComponent::Broadcaster::~Broadcaster() = default;

WaveformComponent::Broadcaster::DisplayWaveform WaveformComponent::Broadcaster::getDisplayWaveform (int)
{
    return {};
}

void WaveformComponent::Broadcaster::setDisplayValueConverter (std::function<float (float)> newConverter)
{
    if (newConverter)
        displayValueConverter = std::move (newConverter);
    else
        displayValueConverter = [] (float v) { return v; };
}

void WaveformComponent::Broadcaster::addDisplay (WaveformComponent* display)
{
    if (display != nullptr && ! displays.contains (display))
        displays.add (display);
}

void WaveformComponent::Broadcaster::removeDisplay (WaveformComponent* display)
{
    displays.removeAllInstancesOf (display);
}

void WaveformComponent::Broadcaster::refreshDisplays()
{
    // A display that went away without detaching itself is dropped here.
    displays.removeIf ([] (const juce::WeakReference<WaveformComponent>& d) { return d.get() == nullptr; });

    for (auto& d : displays)
        d->refresh();
}

} // namespace quor
