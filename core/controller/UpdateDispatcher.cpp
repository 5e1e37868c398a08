#include "core/controller/UpdateDispatcher.h"

#include "core/controller/KillStateHandler.h"
#include "core/controller/MainController.h"

namespace quor
{

UpdateDispatcher::UpdateDispatcher (MainController* mainController)
    : mc (mainController)
{
    startTimer (timerIntervalMs);
}

UpdateDispatcher::~UpdateDispatcher()
{
    queue.callForEveryElementInQueue ([] (juce::WeakReference<Listener>&) { return MultithreadedQueueHelpers::ReturnStatus::ContinueDraining; });
    stopTimer();
    masterReference.clear();
}

bool UpdateDispatcher::isAudioThread() const noexcept
{
    return mc != nullptr && mc->getKillStateHandler().getCurrentThread() == ThreadRegistry::TargetThread::AudioThread;
}

bool UpdateDispatcher::triggerAsyncUpdateForListener (Listener* l)
{
    // The listener made its weak-reference holder when it was built, so this copies a pointer.
    juce::WeakReference<Listener> ref (l);

    if (queue.tryPushWithoutAllocating (std::move (ref)))
        return true;

    if (isAudioThread())
        return false;

    return queue.push (juce::WeakReference<Listener> (l));
}

void UpdateDispatcher::timerCallback()
{
    queue.callForEveryElementInQueue ([] (juce::WeakReference<Listener>& ref)
    {
        if (auto* l = ref.get())
        {
            const auto s = l->state.exchange (0);

            if (s == Listener::pendingBit)
                l->handleAsyncUpdate();
        }

        return MultithreadedQueueHelpers::ReturnStatus::ContinueDraining;
    });
}

//==============================================================================
UpdateDispatcher::Listener::Listener (UpdateDispatcher* d)
    : dispatcher (d)
{
    // Made here so that a trigger on the audio thread never allocates the holder.
    masterReference.getSharedPointer (this);
}

UpdateDispatcher::Listener::~Listener()
{
    masterReference.clear();
}

void UpdateDispatcher::Listener::triggerAsyncUpdate()
{
    auto s = state.load();

    for (;;)
    {
        if ((s & pendingBit) != 0)
        {
            if ((s & cancelledBit) == 0)
                return;

            // Still queued but cancelled: clearing the cancellation delivers this trigger.
            if (state.compare_exchange_weak (s, pendingBit))
                return;

            continue;
        }

        if (state.compare_exchange_weak (s, pendingBit))
            break;
    }

    auto* d = dispatcher.get();

    if (d == nullptr || ! d->triggerAsyncUpdateForListener (this))
    {
        // Nothing was queued: become idle again so that a later trigger can retry.
        auto expected = pendingBit;
        state.compare_exchange_strong (expected, 0);
    }
}

void UpdateDispatcher::Listener::cancelPendingUpdate() noexcept
{
    auto s = state.load();

    while ((s & pendingBit) != 0 && (s & cancelledBit) == 0)
        if (state.compare_exchange_weak (s, (std::uint8_t) (s | cancelledBit)))
            return;
}

//==============================================================================
AsyncValueTreePropertyListener::AsyncValueTreePropertyListener (juce::ValueTree v, UpdateDispatcher* d)
    : state (v),
      dispatcher (d),
      handler (*this, d)
{
    pendingChanges.ensureStorageAllocated (1024);
    state.addListener (this);
}

AsyncValueTreePropertyListener::~AsyncValueTreePropertyListener()
{
    state.removeListener (this);

    const juce::ScopedLock sl (pendingLock);
    pendingChanges.clear();
}

void AsyncValueTreePropertyListener::valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& id)
{
    {
        const juce::ScopedLock sl (pendingLock);

        for (const auto& p : pendingChanges)
            if (p.tree == v && p.id == id)
                return;

        pendingChanges.add ({ v, id });
    }

    handler.triggerAsyncUpdate();
}

void AsyncValueTreePropertyListener::AsyncHandler::handleAsyncUpdate()
{
    for (;;)
    {
        PendingChange next;

        {
            const juce::ScopedLock sl (owner.pendingLock);

            if (owner.pendingChanges.isEmpty())
                return;

            next = owner.pendingChanges.getFirst();
            owner.pendingChanges.remove (0);
        }

        owner.asyncValueTreePropertyChanged (next.tree, next.id);
    }
}

} // namespace quor
