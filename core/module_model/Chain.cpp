#include "core/module_model/Chain.h"

#include "core/controller/GlobalAsyncModuleHandler.h"
#include "core/controller/LockHelpers.h"
#include "core/module_model/Processor.h"

namespace quor
{

Chain::Handler::Listener::~Listener()
{
    masterReference.clear();
}

//==============================================================================
Chain::Handler::~Handler() = default;

void Chain::Handler::moveProcessor (Processor*, int)
{
}

void Chain::Handler::addListener (Listener* l)                  { addTo (listeners, listenerLock, l); }
void Chain::Handler::removeListener (Listener* l)               { removeFrom (listeners, listenerLock, l); }
void Chain::Handler::addAfterChangeListener (Listener* l)       { addTo (afterChangeListeners, afterChangeListenerLock, l); }
void Chain::Handler::removeAfterChangeListener (Listener* l)    { removeFrom (afterChangeListeners, afterChangeListenerLock, l); }

void Chain::Handler::notifyListeners (Listener::EventType t, Processor* p)
{
    notify (listeners, listenerLock, t, p);
}

void Chain::Handler::notifyAfterChangeListeners (Listener::EventType t, Processor* p)
{
    notify (afterChangeListeners, afterChangeListenerLock, t, p);
}

void Chain::Handler::addTo (ListenerList& list, juce::CriticalSection& lock, Listener* l)
{
    const juce::WeakReference<Listener> ref (l);
    const juce::ScopedLock sl (lock);

    for (const auto& entry : list)
        if (entry.get() == l)
            return;

    list.add (ref);
}

void Chain::Handler::removeFrom (ListenerList& list, juce::CriticalSection& lock, Listener* l)
{
    const juce::ScopedLock sl (lock);

    // A dead entry reads as null, so removing null prunes exactly the dead entries.
    for (int i = list.size(); --i >= 0;)
        if (list.getReference (i).get() == l)
            list.remove (i);
}

void Chain::Handler::notify (const ListenerList& list, juce::CriticalSection& lock, Listener::EventType t, Processor* p)
{
    const juce::ScopedLock sl (lock);

    for (int i = 0; i < list.size(); ++i)
        if (auto* l = list.getReference (i).get())
            l->processorChanged (t, p);
}

void Chain::Handler::clearAsync (Processor* parent)
{
    const auto numToRemove = getNumProcessors();

    if (parent != nullptr)
    {
        auto* mc = parent->getMainController();
        const auto useLock = parent->isOnAir();

        LockHelpers::SafeLock iteratorLock (mc, LockHelpers::Type::IteratorLock, useLock);
        LockHelpers::SafeLock audioLock (mc, LockHelpers::Type::AudioLock, useLock);

        parent->setIsOnAir (false);
    }

    for (int i = 0; i < numToRemove; ++i)
    {
        auto* p = getProcessor (0);

        if (p == nullptr)
            continue;

        remove (p, false);

        p->getMainController()->getGlobalAsyncModuleHandler().removeAsync (p, {});
    }
}

} // namespace quor
