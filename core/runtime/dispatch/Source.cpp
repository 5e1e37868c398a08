#include "core/runtime/dispatch/Source.h"
#include "core/runtime/dispatch/SlotSender.h"
#include "core/runtime/dispatch/SourceManager.h"

namespace quor::dispatch
{

Source::Source (SourceManager& m, SourceOwner& o, const HashedId& sourceId)
    : Suspendable (*m.getRoot(), &m),
      parentManager (&m),
      ownerObject (o),
      dispatchId (sourceId)
{
    if (auto* root = getRoot())
        root->addChild (this);
}

Source::~Source()
{
    if (auto* root = getRoot())
        root->removeChild (this);

    removeFromManager();
}

void Source::addToManager()
{
    // The manager's lock publishes the finished source to the flushing thread.
    if (auto* m = parentManager.get())
        m->addSource (this);
}

void Source::removeFromManager()
{
    if (auto* m = parentManager.get())
        m->removeSource (this);
}

bool Source::matchesPath (const HashedPath& path) const
{
    auto* m = parentManager.get();
    return m != nullptr && m->matchesPath (path) && path[HashedPath::sourceLevel].matches (dispatchId);
}

void Source::setState (const HashedPath& path, State newState)
{
    if (! matchesPath (path))
        return;

    state = newState;

    // A path that names a single slot changes only the source's state.
    if (! path[HashedPath::slotLevel].isWildcard())
        return;

    for (int i = 0; i < getNumSlotSenders(); ++i)
    {
        auto* sender = getSlotSender ((uint8_t) i);

        if (sender == nullptr || ! sender->getDispatchId().matches (path[HashedPath::slotSenderLevel]))
            continue;

        for (auto t : { DispatchType::synchronous, DispatchType::earlyAsynchronous, DispatchType::asynchronous })
        {
            sender->getListenerQueue (t).setState (newState);

            if (t == DispatchType::synchronous && newState == State::running)
                sender->flush (DispatchType::synchronous);
        }
    }
}

void Source::forEachListenerQueue (DispatchType t, const QueueCallback& callback)
{
    for (int i = 0; i < getNumSlotSenders(); ++i)
    {
        auto* sender = getSlotSender ((uint8_t) i);

        if (sender == nullptr)
            continue;

        if (t == DispatchType::allQueues)
        {
            for (auto queueType : { DispatchType::synchronous, DispatchType::asynchronous, DispatchType::earlyAsynchronous })
                callback ((uint8_t) i, queueType, sender->getListenerQueue (queueType));
        }
        else
        {
            const auto queueType = getQueueType (t);
            callback ((uint8_t) i, queueType, sender->getListenerQueue (queueType));
        }
    }
}

} // namespace quor::dispatch
