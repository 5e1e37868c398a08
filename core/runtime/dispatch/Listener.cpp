#include "core/runtime/dispatch/Listener.h"
#include "core/runtime/VoiceBitMap.h"
#include "core/runtime/dispatch/SlotSender.h"
#include "core/runtime/dispatch/Source.h"

namespace quor::dispatch
{

void Listener::Record::clear() noexcept
{
    queue.store (nullptr, std::memory_order_relaxed);
    listener.store (nullptr, std::memory_order_relaxed);
    source.store (nullptr, std::memory_order_relaxed);
    senderIndex.store (0, std::memory_order_relaxed);
    slotIndex.store (0, std::memory_order_relaxed);
    dispatchType.store ((int32_t) DispatchType::allQueues, std::memory_order_relaxed);
    slotBits.store (0, std::memory_order_relaxed);
    isEmpty.store (true, std::memory_order_relaxed);
}

void Listener::Record::copyFrom (const Record& other) noexcept
{
    // The source goes first: a reader that sees a half-copied record then sees no source at
    // all rather than the new source with the old filter.
    source.store (nullptr, std::memory_order_relaxed);
    queue.store (other.queue.load (std::memory_order_relaxed), std::memory_order_relaxed);
    listener.store (other.listener.load (std::memory_order_relaxed), std::memory_order_relaxed);
    kind.store (other.kind.load (std::memory_order_relaxed), std::memory_order_relaxed);
    senderIndex.store (other.senderIndex.load (std::memory_order_relaxed), std::memory_order_relaxed);
    slotIndex.store (other.slotIndex.load (std::memory_order_relaxed), std::memory_order_relaxed);
    dispatchType.store (other.dispatchType.load (std::memory_order_relaxed), std::memory_order_relaxed);
    slotBits.store (other.slotBits.load (std::memory_order_relaxed), std::memory_order_relaxed);
    isEmpty.store (other.isEmpty.load (std::memory_order_relaxed), std::memory_order_relaxed);
    source.store (other.source.load (std::memory_order_relaxed), std::memory_order_release);
}

//==============================================================================
Listener::Listener (RootObject& root)
    : Child (root)
{
    root.addChild (this);
}

Listener::~Listener()
{
    disconnectAllSignals();

    if (auto* root = getRoot())
        root->removeChild (this);

    for (auto& r : records)
        r.clear();

    numRecordsInUse = 0;
}

HashedId Listener::getDispatchId() const
{
    return HashedId ("listener");
}

bool Listener::matchesPath (const HashedPath&) const
{
    return false;
}

bool Listener::addRegistration (SlotSender& sender, EventKind kind, uint8_t slotIndex,
                                uint32_t slotBits, DispatchType t)
{
    // Raises "out of bounds" for a slot of 32 or more before anything is stored.
    VoiceBitMap::maskFor (slotIndex);

    const auto n = numRecordsInUse.load();

    if (n >= maxNumRegistrations)
        return false;

    auto& queue = sender.getListenerQueue (t);

    // Asked of the signal rather than the table: a record of a source that has gone away may
    // name a queue whose address a new one now has.
    const auto alreadyConnected = queue.getSignal().isConnected (this);

    auto& r = records[n];
    r.queue = &queue;
    r.listener = this;
    r.kind = kind;
    r.senderIndex = sender.getIndex();
    r.slotIndex = slotIndex;
    r.dispatchType = (int32_t) t;
    r.slotBits = slotBits;
    r.isEmpty = slotBits == 0;
    r.source = &sender.getOwner();
    numRecordsInUse.store (n + 1, std::memory_order_release);

    // One connection per queue: every registration on it is checked for each event anyway.
    if (! alreadyConnected)
    {
        switch (getQueueType (t))
        {
            case DispatchType::synchronous:
                queue.getSignal().connect (this, &Listener::handleSynchronousEvent);
                break;
            case DispatchType::earlyAsynchronous:
                queue.getSignal().connect (this, &Listener::handleEarlyAsynchronousEvent);
                break;
            default:
                queue.getSignal().connect (this, &Listener::handleAsynchronousEvent);
                break;
        }
    }

    return true;
}

void Listener::removeListener (Source& source, DispatchType t)
{
    source.forEachListenerQueue (t, [this] (uint8_t, DispatchType, ListenerQueue& queue)
    {
        for (int i = 0; i < numRecordsInUse.load();)
        {
            if (records[i].queue.load() != &queue)
            {
                ++i;
                continue;
            }

            queue.getSignal().disconnect (this);

            const auto last = numRecordsInUse.load() - 1;

            if (i != last)
                records[i].copyFrom (records[last]);

            records[last].clear();
            numRecordsInUse.store (last, std::memory_order_release);
        }
    });
}

void Listener::handleEvent (const ListenerQueue::EventData& e, DispatchType queueType)
{
    const auto n = numRecordsInUse.load (std::memory_order_acquire);

    for (int i = 0; i < n; ++i)
    {
        auto& r = records[i];

        if (r.source.load (std::memory_order_acquire) != e.source)
            continue;

        // Only events of the queue that the registration was made for, so that a listener with
        // registrations on several queues gets neither another sender's slots nor a change twice.
        if (getQueueType ((DispatchType) r.dispatchType.load (std::memory_order_relaxed)) != queueType)
            continue;

        const auto kind = r.kind.load (std::memory_order_relaxed);

        if (kind != EventKind::wholeSource && r.senderIndex.load (std::memory_order_relaxed) != e.senderIndex)
            continue;

        auto copy = e;
        copy.kind = kind;

        switch (kind)
        {
            case EventKind::wholeSender:
            case EventKind::wholeSenderSecondary:
                copy.changedSlots = r.slotBits.load (std::memory_order_relaxed);
                copy.isEmpty = r.isEmpty.load (std::memory_order_relaxed);
                slotChanged (copy);
                break;

            case EventKind::wholeSource:
                slotChanged (copy);
                break;

            case EventKind::singleSlot:
            {
                const auto slot = r.slotIndex.load (std::memory_order_relaxed);

                if (! e.isEmpty && (e.changedSlots & VoiceBitMap::maskFor (slot)) != 0)
                {
                    copy.slotIndex = slot;
                    slotChanged (copy);
                }

                break;
            }

            case EventKind::slotSet:
            {
                // Only the slots of the set: the listener asked for nothing else.
                const auto sharedSlots = e.changedSlots & r.slotBits.load (std::memory_order_relaxed);

                if (! e.isEmpty && sharedSlots != 0)
                {
                    copy.changedSlots = sharedSlots;
                    slotChanged (copy);
                }

                break;
            }

            case EventKind::changeMessage:
            default:
                break;
        }
    }
}

} // namespace quor::dispatch
