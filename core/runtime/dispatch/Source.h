#pragma once

#include "core/runtime/dispatch/Suspendable.h"

#include <functional>

namespace quor::dispatch
{

class ListenerQueue;
class SlotSender;
class SourceManager;

/** Base of the objects that a dispatch source reports for (the module of a module source); a
    listener finds the object through the source's `getOwner`.
*/
class SourceOwner
{
public:
    virtual ~SourceOwner() = default;
};

/** An object that announces its changes through a few slot senders, each with up to 32 slots.

    The derived class owns the senders and shuts them down before it goes away. A source adds
    itself to its manager when it is built and removes itself when it is destroyed; the manager
    may go first. Build, change the state of and destroy sources on the message thread (state
    changes also on other threads that are not the audio thread); their senders may be marked
    from any thread.
*/
class Source : public Suspendable
{
public:
    Source (SourceManager& manager, SourceOwner& owner, const HashedId& sourceId);
    ~Source() override;

    HashedId getDispatchId() const override             { return dispatchId; }

    /** The manager matches level 0 and this source's id level 1. */
    bool matchesPath (const HashedPath& path) const override;

    /** On a matching path, stores the state and, for every sender that matches level 2 when
        level 3 is the wildcard, applies it to the sender's three queues. A synchronous queue that
        starts running again is flushed at once.
    */
    void setState (const HashedPath& path, State newState) override;

    virtual int getNumSlotSenders() const = 0;

    /** The sender at the index, or null. */
    virtual SlotSender* getSlotSender (uint8_t index) = 0;

    using QueueCallback = std::function<void (uint8_t senderIndex, DispatchType queueType, ListenerQueue& queue)>;

    /** Calls back for the listener queues of every sender, in sender order: for
        `DispatchType::allQueues` the synchronous, asynchronous and early asynchronous queue of
        each, otherwise the queue that the type selects.
    */
    void forEachListenerQueue (DispatchType t, const QueueCallback& callback);

    State getSourceState() const noexcept               { return state.load(); }
    SourceOwner& getOwner() const noexcept              { return ownerObject; }

    /** Null once the manager is gone. */
    SourceManager* getManager() const noexcept          { return parentManager.get(); }

private:
    std::atomic<State> state { State::running };
    juce::WeakReference<SourceManager> parentManager;
    SourceOwner& ownerObject;
    const HashedId dispatchId;

    JUCE_DECLARE_NON_COPYABLE (Source)
};

} // namespace quor::dispatch
