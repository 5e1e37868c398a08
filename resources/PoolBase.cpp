#include "resources/PoolBase.h"

#include "resources/PoolDataProvider.h"

namespace quor
{

PoolBase::Listener::~Listener()
{
    masterReference.clear();
}

//==============================================================================
PoolBase::Notifier::~Notifier()
{
    cancelPendingUpdate();
}

void PoolBase::Notifier::handleAsyncUpdate()
{
    pool.deliverLastMessage();
}

//==============================================================================
PoolBase::PoolBase (MainController* mc, FileHandlerBase* parent)
    : ControlledObject (mc),
      parentHandler (parent),
      dataProvider (std::make_unique<DataProvider> (this))
{
}

PoolBase::~PoolBase()
{
    dataProvider.reset();
    notifier.cancelPendingUpdate();
    masterReference.clear();
}

void PoolBase::addListener (Listener* l)
{
    if (l == nullptr)
        return;

    const juce::ScopedLock sl (listenerLock);

    for (const auto& existing : listeners)
        if (existing.get() == l)
            return;

    listeners.add (l);
}

void PoolBase::removeListener (Listener* l)
{
    const juce::ScopedLock sl (listenerLock);

    for (int i = listeners.size(); --i >= 0;)
        if (listeners.getReference (i).get() == l)
            listeners.remove (i);
}

int PoolBase::getNumListeners() const
{
    const juce::ScopedLock sl (listenerLock);
    return listeners.size();
}

void PoolBase::sendPoolChangeMessage (EventType type, const PoolHelpers::Reference& reference)
{
    if (notificationsSuspended)
        return;

    {
        const juce::SpinLock::ScopedLockType sl (messageLock);
        lastType = type;
        lastReference = reference;
    }

    notifier.triggerAsyncUpdate();
}

void PoolBase::sendPoolReloadMessage (const PoolHelpers::Reference& reference)
{
    {
        const juce::SpinLock::ScopedLockType sl (messageLock);
        lastType = Reloaded;
        lastReference = reference;
    }

    deliverLastMessage();
}

void PoolBase::deliverLastMessage()
{
    EventType type;
    PoolHelpers::Reference reference;

    {
        const juce::SpinLock::ScopedLockType sl (messageLock);
        type = lastType;
        reference = lastReference;
    }

    // Called without the lock held, so a listener may add or remove listeners (itself too); the
    // delivery reaches the listeners registered when it began that are still alive.
    juce::Array<juce::WeakReference<Listener>> live;

    {
        const juce::ScopedLock sl (listenerLock);
        live.ensureStorageAllocated (listeners.size());

        for (const auto& l : listeners)
            if (l.get() != nullptr)
                live.add (l);
    }

    for (auto& l : live)
    {
        auto* listener = l.get();

        if (listener == nullptr)
            continue;

        switch (type)
        {
            case Added:     listener->poolEntryAdded(); break;
            case Removed:   listener->poolEntryRemoved(); break;
            case Changed:   listener->poolEntryChanged (reference); break;
            case Reloaded:  listener->poolEntryReloaded (reference); break;
            default:        break;
        }
    }
}

} // namespace quor
