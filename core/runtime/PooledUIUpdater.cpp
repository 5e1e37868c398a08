#include "core/runtime/PooledUIUpdater.h"

namespace quor
{

namespace
{
    template <typename ObjectType>
    void removeAllReferencesTo (juce::Array<juce::WeakReference<ObjectType>>& list, ObjectType* object)
    {
        for (int i = list.size(); --i >= 0;)
            if (list.getReference (i).get() == object)
                list.remove (i);
    }

    template <typename ObjectType>
    void addReferenceIfNotThere (juce::Array<juce::WeakReference<ObjectType>>& list, ObjectType* object)
    {
        for (auto& r : list)
            if (r.get() == object)
                return;

        list.add (object);
    }
}

//==============================================================================
PooledUIUpdater::PooledUIUpdater()
{
    startTimer (tickIntervalMs);
}

PooledUIUpdater::~PooledUIUpdater()
{
    masterReference.clear();
    pendingBroadcasters.clear();

    {
        const juce::ScopedLock sl (timerLock);
        timers.clear();
    }

    stopTimer();
}

void PooledUIUpdater::timerCallback()
{
    {
        const juce::ScopedLock sl (timerLock);

        // The size is read again for every element: timers started by a callback tick in this pass.
        for (int i = 0; i < timers.size(); ++i)
        {
            auto* t = timers.getReference (i).get();

            if (t == nullptr)
            {
                timers.remove (i--);
                continue;
            }

            t->timerCallback();

            // A timer that stopped itself has moved its successor into place i: visit that next.
            if (i >= timers.size() || timers.getReference (i).get() != t)
                --i;
        }
    }

    // Only what was queued before the drain: a listener that sends again is delivered on the
    // next tick instead of keeping this loop busy.
    juce::WeakReference<Broadcaster> b;

    for (auto numToDeliver = pendingBroadcasters.getNumApprox(); numToDeliver > 0 && pendingBroadcasters.pop (b); --numToDeliver)
        if (auto* broadcaster = b.get())
            broadcaster->deliver();
}

void PooledUIUpdater::registerTimer (SimpleTimer* t, bool shouldStart)
{
    const juce::ScopedLock sl (timerLock);

    if (shouldStart)
        addReferenceIfNotThere (timers, t);
    else
        removeAllReferencesTo (timers, t);
}

//==============================================================================
PooledUIUpdater::SimpleTimer::SimpleTimer (PooledUIUpdater* u, bool shouldStart)
    : updater (u)
{
    if (u != nullptr && shouldStart)
        startOrStop (true);
}

PooledUIUpdater::SimpleTimer::~SimpleTimer()
{
    startOrStop (false);
    masterReference.clear();
}

void PooledUIUpdater::SimpleTimer::startOrStop (bool shouldStart)
{
    if (updater.get() == nullptr)
        return;

    auto step = [safeThis = juce::WeakReference<SimpleTimer> (this), shouldStart]
    {
        if (auto* t = safeThis.get())
        {
            if (auto* u = t->updater.get())
            {
                t->running = shouldStart;
                u->registerTimer (t, shouldStart);
            }
        }
    };

    if (juce::MessageManager::existsAndIsLockedByCurrentThread())
        step();
    else
        juce::MessageManager::callAsync (std::move (step));
}

//==============================================================================
PooledUIUpdater::Listener::~Listener()
{
    masterReference.clear();
}

//==============================================================================
PooledUIUpdater::Broadcaster::Broadcaster()
{
    // Creates the shared weak-reference holder now, so the first send on the audio thread
    // doesn't allocate it.
    masterReference.getSharedPointer (this);
}

PooledUIUpdater::Broadcaster::~Broadcaster()
{
    masterReference.clear();
}

void PooledUIUpdater::Broadcaster::attachToUpdater (PooledUIUpdater* newUpdater)
{
    updater = newUpdater;
}

void PooledUIUpdater::Broadcaster::addPooledListener (Listener* l)
{
    addReferenceIfNotThere (pooledListeners, l);
}

void PooledUIUpdater::Broadcaster::removePooledListener (Listener* l)
{
    removeAllReferencesTo (pooledListeners, l);
}

void PooledUIUpdater::Broadcaster::sendPooledChangeMessage() noexcept
{
    auto* u = updater.get();

    if (u == nullptr || pending.exchange (true))
        return;

    // A full queue must not leave the broadcaster marked forever: the next send tries again.
    if (! u->pendingBroadcasters.push (juce::WeakReference<Broadcaster> (this)))
        pending = false;
}

void PooledUIUpdater::Broadcaster::deliver()
{
    // Cleared first, so a send from within a listener is delivered on the next tick.
    pending = false;

    // A listener may add or remove listeners of this broadcaster while it is called.
    const auto listenersNow = pooledListeners;

    for (auto& l : listenersNow)
        if (auto* listener = l.get())
            listener->handlePooledMessage (this);
}

} // namespace quor
