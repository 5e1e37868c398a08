#pragma once

#include "core/controller/MultiProducerQueue.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>

namespace quor
{

class MainController;

/** Delivers deferred updates to many small listeners on one 30 ms message-thread timer, instead
    of giving each its own timer or message. Each script processor and the script content own one.

    A triggered listener queues a weak reference to itself; the tick calls every queued listener
    that is still alive, once however often it was triggered. Any thread may trigger, the audio
    thread included: the first attempt goes through producers made at construction and never
    allocates; only a thread that is not an audio thread may fall back to a push that allocates
    (its first push, or a burst beyond the 8192 entries reserved for one tick). An audio-thread
    trigger that finds no room is dropped and may be repeated.

    The timer, `timerCallback` and the destructor run on the message thread.
*/
class UpdateDispatcher : public juce::Timer
{
public:
    class Listener;

    /** Reserves the queue and starts the 30 ms timer. The controller (null allowed) tells the
        audio thread apart from the others.
    */
    explicit UpdateDispatcher (MainController* mc);

    /** Drops every queued entry without calling it. */
    ~UpdateDispatcher() override;

    /** Queues the listener for the next tick; false when an audio-thread push found no room.
        Any thread; never waits.
    */
    bool triggerAsyncUpdateForListener (Listener* l);

    /** Calls every listener queued since the last tick that is alive and not cancelled. */
    void timerCallback() override;

    /** The entries queued for the next tick; other threads may have changed it already. */
    size_t getNumPendingApprox() const noexcept           { return queue.getNumApprox(); }

    static constexpr int timerIntervalMs = 30;
    static constexpr size_t queueCapacity = 8192;
    static constexpr int numReservedProducers = 8;

private:
    bool isAudioThread() const noexcept;

    MultiProducerQueue<juce::WeakReference<Listener>> queue { queueCapacity, numReservedProducers };
    MainController* mc = nullptr;

    JUCE_DECLARE_WEAK_REFERENCEABLE (UpdateDispatcher)
    JUCE_DECLARE_NON_COPYABLE (UpdateDispatcher)
};

//==============================================================================
/** Something that wants `handleAsyncUpdate` on its dispatcher's next tick.

    `triggerAsyncUpdate` and `cancelPendingUpdate` may be called on any thread and never wait or
    allocate; `handleAsyncUpdate` runs on the message thread. A listener may be destroyed at any
    moment on the message thread: its queued entry then reads as dead.
*/
class UpdateDispatcher::Listener
{
public:
    /** The dispatcher may be null (then triggers do nothing). */
    explicit Listener (UpdateDispatcher* dispatcher);
    virtual ~Listener();

    virtual void handleAsyncUpdate() = 0;

    /** Queues the listener unless it is queued already. A trigger after `cancelPendingUpdate`
        revives the queued update instead of being lost.
    */
    void triggerAsyncUpdate();

    /** Drops a queued update: the next tick consumes the entry without calling. */
    void cancelPendingUpdate() noexcept;

    bool isPending() const noexcept         { return (state.load() & pendingBit) != 0; }
    bool isCancelled() const noexcept       { return (state.load() & cancelledBit) != 0; }

private:
    friend class UpdateDispatcher;

    // Both flags live in one atomic so that a trigger, a cancellation and the tick's hand-over
    // can't interleave into a lost or doubled update.
    static constexpr std::uint8_t pendingBit = 1, cancelledBit = 2;
    std::atomic<std::uint8_t> state { 0 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)

    juce::WeakReference<UpdateDispatcher> dispatcher;

    JUCE_DECLARE_NON_COPYABLE (Listener)
};

//==============================================================================
/** A value-tree listener that collects property changes of a tree and hands them to its owner
    one by one on the message thread, through an `UpdateDispatcher`. Repeated changes of the same
    property of the same tree before a tick make one call, which sees the tree's current value.

    `valueTreePropertyChanged` runs on whatever thread changes the tree and takes a short lock
    only to append; `asyncValueTreePropertyChanged` runs on the message thread without the lock,
    so the owner may change the tree again (that change is delivered in the same turn).
    Construct and destroy on the message thread.
*/
class AsyncValueTreePropertyListener : public juce::ValueTree::Listener
{
public:
    AsyncValueTreePropertyListener (juce::ValueTree state, UpdateDispatcher* dispatcher);
    ~AsyncValueTreePropertyListener() override;

    void valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& id) override;

    /** The owner's reaction to one changed property. */
    virtual void asyncValueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& id) = 0;

protected:
    juce::ValueTree state;

private:
    struct AsyncHandler : public UpdateDispatcher::Listener
    {
        AsyncHandler (AsyncValueTreePropertyListener& o, UpdateDispatcher* d) : Listener (d), owner (o) {}
        void handleAsyncUpdate() override;

        AsyncValueTreePropertyListener& owner;
    };

    struct PendingChange
    {
        juce::ValueTree tree;
        juce::Identifier id;
    };

    juce::WeakReference<UpdateDispatcher> dispatcher;
    AsyncHandler handler;
    juce::CriticalSection pendingLock;
    juce::Array<PendingChange> pendingChanges;    // no two with the same tree and id

    JUCE_DECLARE_NON_COPYABLE (AsyncValueTreePropertyListener)
};

} // namespace quor
