#include "core/runtime/dispatch/SlotSender.h"

namespace quor::dispatch
{

SlotSender::SlotSender (Source& o, uint8_t senderIndex, const HashedId& senderId)
    : owner (o), index (senderIndex), id (senderId)
{
}

int SlotSender::getQueueIndex (DispatchType t) noexcept
{
    switch (getQueueType (t))
    {
        case DispatchType::synchronous:         return synchronousQueue;
        case DispatchType::earlyAsynchronous:   return earlyAsynchronousQueue;
        default:                                return asynchronousQueue;
    }
}

void SlotSender::sendChangeMessage (uint8_t slotIndex, DispatchType t)
{
    if (slotIndex >= numSlots.load())
        return;

    for (auto& map : changedSlots)
        map.setBit (slotIndex, true);

    if (t == DispatchType::allQueues || t == DispatchType::synchronous)
        flushQueue (synchronousQueue);
}

bool SlotSender::flush (DispatchType t)
{
    const auto queueIndex = getQueueIndex (t);
    auto result = false;

    if (queueIndex == earlyAsynchronousQueue)
    {
        result = flushQueue (synchronousQueue);
    }
    else if (queueIndex == asynchronousQueue)
    {
        result = flushQueue (synchronousQueue);
        result = flushQueue (earlyAsynchronousQueue) || result;
    }

    return flushQueue (queueIndex) || result;
}

bool SlotSender::flushQueue (int queueIndex)
{
    auto& map = changedSlots[queueIndex];
    auto& queue = queues[queueIndex];

    // The bits are taken out in one step before anything is called: a slot marked while the
    // listeners run stays marked for the next flush.
    const auto bits = map.takeBits();

    if (bits == 0)
        return false;

    auto result = false;

    if (queue.getSignal().getNumSlots() > 0)
    {
        ListenerQueue::EventData e;
        e.source = &owner;
        e.kind = EventKind::changeMessage;
        e.senderIndex = index;
        e.slotIndex = 0;
        e.changedSlots = bits;
        e.isEmpty = false;

        queue.getSignal() (e);
        result = true;
    }

    // A queue that isn't running keeps its marks until it runs again.
    if (queue.getState() != State::running)
        map.addBits (bits);

    return result;
}

void SlotSender::shutdown()
{
    for (auto& map : changedSlots)
        map.clear();

    for (auto& queue : queues)
        queue.getSignal().disconnectAll();
}

void SlotSender::setNumSlots (size_t newNumSlots) noexcept
{
    jassert (newNumSlots <= maxNumSlots);
    const auto n = (uint64_t) juce::jmin (newNumSlots, maxNumSlots);

    if (n > numSlots.load())
        numSlots = n;
}

} // namespace quor::dispatch
