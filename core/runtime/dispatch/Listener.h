#pragma once

#include "core/runtime/SignalSlot.h"
#include "core/runtime/dispatch/ListenerQueue.h"
#include "core/runtime/dispatch/RootObject.h"

namespace quor::dispatch
{

class SlotSender;
class Source;

/** Base of the objects that own dispatch listeners. */
class ListenerOwner
{
public:
    virtual ~ListenerOwner() = default;
};

/** Receives the events of the slot senders it registered with, filtered and reshaped by a small
    table of registrations.

    Each registration names a sender's queue (by dispatch type) and what the listener wants of
    it: the whole sender, the whole source, one slot or a set of slots. An event reaches
    `slotChanged` once for every registration that accepts it, with the registration's kind, on
    the thread that flushes the queue: the marking thread or the message thread for synchronous
    queues, the message thread for the others. A registration accepts events of its own source
    that come through the queue it was made for; one for the whole source accepts events of that
    source from every queue of the same dispatch type that the listener is connected to.

    At most 31 registrations are kept. Register, remove and destroy listeners on the message
    thread; registrations made or removed while another thread delivers to the listener take
    effect from the next event on. `slotChanged` must not destroy its own listener.

    A derived class calls `disconnectAllSignals` first thing in its destructor, so that no event
    reaches it while its members are being destroyed. Destroying a listener disconnects it from
    every queue, so sources may outlive their listeners and listeners their sources.
*/
class Listener : public RootObject::Child,
                 public SignalObserver
{
public:
    static constexpr int numRecords = 32;
    static constexpr int maxNumRegistrations = 31;

    explicit Listener (RootObject& root);
    ~Listener() override;

    /** "listener", for every listener. */
    HashedId getDispatchId() const override;

    /** Listeners are never on a path. */
    bool matchesPath (const HashedPath& path) const override;

    /** Called with a copy of each accepted event whose kind the registration has set. A single
        slot registration also sets the slot index, a whole sender registration replaces the
        changed slots with its own empty map, and a slot set registration keeps only the changed
        slots of its set.
    */
    virtual void slotChanged (const ListenerQueue::EventData& e) = 0;

    /** Registers for events of the sender's queue that the dispatch type selects and connects to
        that queue. The slot is read by `EventKind::singleSlot` registrations, the slot bits by
        `EventKind::slotSet` ones. Returns false when the table is full. A slot index of 32 or
        more raises `std::out_of_range` with the text "out of bounds" and stores nothing.
    */
    bool addRegistration (SlotSender& sender, EventKind kind, uint8_t slotIndex,
                          uint32_t slotBits, DispatchType t);

    /** Drops every registration on the source's queues of the dispatch type (all three for
        `DispatchType::allQueues`) and disconnects from those queues.
    */
    void removeListener (Source& source, DispatchType t);

    int getNumRegistrations() const noexcept    { return numRecordsInUse.load(); }

private:
    /** One registration. The fields are atomic because another thread may read the table while
        the message thread changes it.
    */
    struct Record
    {
        void clear() noexcept;
        void copyFrom (const Record& other) noexcept;

        std::atomic<ListenerQueue*> queue { nullptr };
        std::atomic<Listener*> listener { nullptr };
        std::atomic<Source*> source { nullptr };
        std::atomic<EventKind> kind { EventKind::changeMessage };
        std::atomic<uint8_t> senderIndex { 0 };
        std::atomic<uint8_t> slotIndex { 0 };
        std::atomic<int32_t> dispatchType { (int32_t) DispatchType::allQueues };
        std::atomic<uint32_t> slotBits { 0 };
        std::atomic<bool> isEmpty { true };
    };

    void handleSynchronousEvent (ListenerQueue::EventData& e)           { handleEvent (e, DispatchType::synchronous); }
    void handleEarlyAsynchronousEvent (ListenerQueue::EventData& e)     { handleEvent (e, DispatchType::earlyAsynchronous); }
    void handleAsynchronousEvent (ListenerQueue::EventData& e)          { handleEvent (e, DispatchType::asynchronous); }

    void handleEvent (const ListenerQueue::EventData& e, DispatchType queueType);

    Record records[numRecords];
    std::atomic<int> numRecordsInUse { 0 };

    JUCE_DECLARE_NON_COPYABLE (Listener)
};

} // namespace quor::dispatch
