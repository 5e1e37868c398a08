#pragma once

#include "core/runtime/VoiceBitMap.h"
#include "core/runtime/dispatch/HashedId.h"
#include "core/runtime/dispatch/ListenerQueue.h"

namespace quor::dispatch
{

class Source;

/** One channel of change messages of a source, with up to 32 numbered slots (one per kind of
    change, for example one per module attribute).

    Marking a slot sets its bit in three bit maps, one per listener queue; a flush turns the bits
    of a map into one event for its queue, however many times the slots changed since the last
    flush. Marks of any dispatch type reach the listeners of all three queues: the synchronous
    queue at once when marked with a synchronous type, otherwise on the next tick of the source's
    manager, like the asynchronous queues.

    Owned by its source, which shuts it down before it goes away. `sendChangeMessage` may be
    called on any thread, the audio thread included: marking is three atomic operations, and the
    synchronous delivery it may start neither locks nor allocates. `flush` runs on the marking
    thread or the message thread; `setNumSlots` and `shutdown` on the message thread.
*/
class SlotSender
{
public:
    static constexpr size_t maxNumSlots = 32;

    SlotSender (Source& owner, uint8_t index, const HashedId& senderId);

    /** Marks the slot as changed for all three queues and, for `allQueues` or `synchronous`,
        delivers the synchronous queue at once on the calling thread. Slots that are not below
        the number of slots are ignored.
    */
    void sendChangeMessage (uint8_t slotIndex, DispatchType t);

    /** Delivers the marks of the queue that the type selects, after those of the queues that
        come before it (synchronous before early asynchronous before asynchronous). Returns true
        when any of them had marks and listeners to send them to.
    */
    bool flush (DispatchType t);

    /** Empties the bit maps and disconnects every listener from the three queues. */
    void shutdown();

    /** Raises the number of slots (at most 32); it never shrinks. */
    void setNumSlots (size_t newNumSlots) noexcept;
    size_t getNumSlots() const noexcept         { return (size_t) numSlots.load(); }

    ListenerQueue& getListenerQueue (DispatchType t) noexcept   { return queues[getQueueIndex (t)]; }

    /** The slots marked for the queue and not yet delivered. */
    uint32_t getPendingSlots (DispatchType t) const noexcept    { return changedSlots[getQueueIndex (t)].getBits(); }

    Source& getOwner() const noexcept           { return owner; }
    uint8_t getIndex() const noexcept           { return index; }
    const HashedId& getDispatchId() const noexcept  { return id; }

private:
    enum QueueIndex
    {
        synchronousQueue = 0,
        earlyAsynchronousQueue = 1,
        asynchronousQueue = 2,
        numQueues = 3
    };

    static int getQueueIndex (DispatchType t) noexcept;

    bool flushQueue (int queueIndex);

    Source& owner;
    const uint8_t index;
    const HashedId id;

    VoiceBitMap changedSlots[numQueues];
    ListenerQueue queues[numQueues];
    std::atomic<uint64_t> numSlots { 0 };

    JUCE_DECLARE_NON_COPYABLE (SlotSender)
};

} // namespace quor::dispatch
