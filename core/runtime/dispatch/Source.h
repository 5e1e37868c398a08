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

    The derived class owns the senders and shuts them down before it goes away. Its manager
    flushes it from the message thread's timer, so the most derived class adds the source to the
    manager only once it is fully built (`addToManager` at the end of its constructor) and removes
    it before taking anything down (`removeFromManager` first thing in its destructor); the
    manager may go first. Sources may be built and destroyed on the message thread or on a
    loading thread (never the audio thread); state changes come from any thread but the audio
    thread; their senders may be marked from any thread.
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

protected:
    /** Hands the finished source to its manager, whose timer may flush it at once on another
        thread. The most derived class calls it last in its constructor.
    */
    void addToManager();

    /** Takes the source out of its manager; once it returns no flush touches the source. The
        most derived class calls it first in its destructor. Calling it again does nothing.
    */
    void removeFromManager();

private:
    std::atomic<State> state { State::running };
    juce::WeakReference<SourceManager> parentManager;
    SourceOwner& ownerObject;
    const HashedId dispatchId;

    JUCE_DECLARE_NON_COPYABLE (Source)
};

} // namespace quor::dispatch
