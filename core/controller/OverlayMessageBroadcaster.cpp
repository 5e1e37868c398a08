#include "core/controller/OverlayMessageBroadcaster.h"

namespace quor
{

OverlayMessageBroadcaster::Listener::~Listener()
{
    masterReference.clear();
}

//==============================================================================
OverlayMessageBroadcaster::OverlayMessageBroadcaster() = default;

OverlayMessageBroadcaster::~OverlayMessageBroadcaster()
{
    updater.cancelPendingUpdate();
}

void OverlayMessageBroadcaster::sendOverlayMessage (int newState, const juce::String& message)
{
    // The old message is released after the lock, so no string is freed while it is held.
    juce::String replaced (message);

    {
        const juce::SpinLock::ScopedLockType sl (stateLock);

        if (state == CriticalCustomErrorMessage)
            return;

        state = newState;
        customMessage.swapWith (replaced);
    }

    updater.triggerAsyncUpdate();
}

int OverlayMessageBroadcaster::getCurrentOverlayState() const noexcept
{
    const juce::SpinLock::ScopedLockType sl (stateLock);
    return state;
}

void OverlayMessageBroadcaster::addOverlayListener (Listener* l)
{
    const juce::ScopedLock sl (listenerLock);

    // A dead entry compares equal to null, so a null listener is only added to a list in which
    // every entry is alive.
    for (const auto& entry : listeners)
        if (entry.get() == l)
            return;

    listeners.add (l);
}

void OverlayMessageBroadcaster::removeOverlayListener (Listener* l)
{
    const juce::ScopedLock sl (listenerLock);

    for (int i = listeners.size(); --i >= 0;)
        if (listeners.getReference (i).get() == l)
            listeners.remove (i);
}

void OverlayMessageBroadcaster::deliver()
{
    const juce::ScopedLock sl (listenerLock);

    for (int i = 0; i < listeners.size();)
    {
        if (auto* l = listeners.getReference (i).get())
        {
            int currentState;
            juce::String currentMessage;

            {
                const juce::SpinLock::ScopedLockType stl (stateLock);
                currentState = state;
                currentMessage = customMessage;
            }

            l->overlayMessageSent (currentState, currentMessage);
            ++i;
        }
        else
        {
            listeners.remove (i);
        }
    }
}

juce::String OverlayMessageBroadcaster::getOverlayTextMessage (int s)
{
    switch (s)
    {
        case AppDataDirectoryNotFound:
            return "The application directory is not found. (The installation seems to be broken. "
                   "Please reinstall this software.)";
        case SamplesNotInstalled:
            return "Please click below to install the samples from the downloaded archive or point "
                   "to the location where you've already installed the samples.";
        case SamplesNotFound:
            return "The sample directory could not be located. \nClick below to choose the sample folder.";
        case IllegalBufferSize:
            return juce::String ("The audio buffer size should be a multiple of ") + "1"
                   + ". Please adjust your audio settings";
        default:
            return {};
    }
}

} // namespace quor
