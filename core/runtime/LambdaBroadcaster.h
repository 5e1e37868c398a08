#pragma once

#include "core/controller/SimpleReadWriteLock.h"
#include "core/runtime/LockfreeQueue.h"
#include "core/runtime/PooledUIUpdater.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <tuple>
#include <utility>

namespace quor
{

template <typename... Ps> class LambdaBroadcaster;

/** One listener of a `LambdaBroadcaster`: a function bound to an owner object.

    Created, owned and deleted by the broadcaster it was added to, which calls it on the threads
    described there.
*/
template <typename... Ps>
class SafeLambdaBase
{
public:
    virtual ~SafeLambdaBase() = default;

    /** Calls the function with the owner, unless the owner is gone. */
    virtual void call (const Ps&... parameters) = 0;

    /** True while the owner is alive. */
    virtual bool isValid() const = 0;

    /** True when the given object is the owner. */
    virtual bool refersTo (const void* object) const = 0;

private:
    friend class LambdaBroadcaster<Ps...>;

    // Set when the item leaves the listener list. A send that copied the list before still holds
    // the item and must skip it; the broadcaster deletes it once no send is running.
    std::atomic<bool> removed { false };
};

/** The listener item of a `LambdaBroadcaster`: holds its owner by weak reference, so the owner
    never has to unregister. `T` must be weak-referenceable (`JUCE_DECLARE_WEAK_REFERENCEABLE`).
*/
template <typename T, typename... Ps>
class SafeLambda : public SafeLambdaBase<Ps...>
{
public:
    using Function = std::function<void (T&, Ps...)>;

    SafeLambda (T& ownerToUse, Function functionToUse)
        : owner (&ownerToUse),
          function (std::move (functionToUse))
    {
    }

    void call (const Ps&... parameters) override
    {
        if (auto* o = owner.get())
            function (*o, parameters...);
    }

    bool isValid() const override                       { return owner.get() != nullptr; }
    bool refersTo (const void* object) const override   { return static_cast<const void*> (owner.get()) == object; }

private:
    juce::WeakReference<T> owner;
    Function function;
};

//==============================================================================
/** A typed notification channel: a value (a tuple of `Ps`) is published to any number of
    listener functions, each bound to an owner held by weak reference.

    The broadcaster keeps the last value sent and can replay it to a new listener. A send calls the
    listeners at once on the sending thread (`sendNotification`, `sendNotificationSync`), or later
    on the message thread (`sendNotificationAsync`): through the pooled interface updater's tick
    when `enableLockFreeUpdate` was called, otherwise through a JUCE async update. With
    `setEnableQueue` every value is delivered in order instead of only the latest.

    Owned by the object that publishes. `sendMessage` may be called from any thread; an async send
    through the pooled updater only stores the value and sets a flag, so it is the one to use on
    the audio thread. Listener changes may come from any thread other than the audio thread: they
    take the write side of a spin lock, which senders never wait for (a send that meets a writer
    of another thread is repeated on the message thread). Configure the broadcaster
    (`enableLockFreeUpdate`, `setEnableQueue`, `setCopyBeforeSend`) before it is shared with
    other threads.

    Without copy-before-send the listeners are called inside the read side of the lock, so a
    removal on another thread waits until the send is over; such listeners must not add or remove
    listeners of the same broadcaster (the change would wait for the send that runs it). With
    copy-before-send they are called on a snapshot of the list and may do so: a listener removed
    during a send is not called any more, and removed items are deleted only once no send is
    running, by the next send or list change.
*/
template <typename... Ps>
class LambdaBroadcaster
{
public:
    using Item = SafeLambdaBase<Ps...>;
    using ValueType = std::tuple<Ps...>;

    /** Number of values the optional value queue holds; further values are dropped. */
    static constexpr size_t queueCapacity = 1024;

    /** Listeners that a copy-before-send snapshot holds on the stack; a longer list is copied to
        the heap.
    */
    static constexpr int snapshotCapacity = 64;

    LambdaBroadcaster() = default;

    /** Calls nobody: a pending async send is dropped. */
    ~LambdaBroadcaster()
    {
        updater.cancelPendingUpdate();
        lockFreeUpdater.reset();

        juce::OwnedArray<Item> items;

        {
            const SimpleReadWriteLock::ScopedWriteLock sl (lock);
            items.swapWith (listeners);
            numListeners = 0;
        }

        items.clear();   // last first
        parked.clear();
        valueQueue.reset();
    }

    //==============================================================================
    /** Stores the value as the last value and, when there are listeners, delivers it as the
        notification type says. Any thread; see the class description for the audio thread.
    */
    void sendMessage (juce::NotificationType n, Ps... parameters)
    {
        ValueType value (std::move (parameters)...);
        storeLastValue (value);

        if (numListeners.load() == 0 || n == juce::dontSendNotification)
            return;

        if (auto* q = valueQueue.get())
            q->push (std::move (value));   // a full queue drops the value

        if (n == juce::sendNotificationAsync)
        {
            if (auto* u = lockFreeUpdater.get())
                u->pending.store (1);
            else
                updater.triggerAsyncUpdate();

            return;
        }

        sendInternal();
    }

    /** Appends a listener function `void (T&, Ps...)` bound to the owner, and calls it at once with
        the last value when asked to. Not on the audio thread.
    */
    template <typename T, typename F>
    void addListener (T& owner, const F& f, bool sendWithInitialValue)
    {
        removeDanglingObjects();

        // Another thread may remove the new item before its first call below.
        const ActiveSend activeSend (*this);
        Item* newItem = nullptr;

        {
            const SimpleReadWriteLock::ScopedWriteLock sl (lock);
            newItem = listeners.add (new SafeLambda<T, Ps...> (owner, f));
            numListeners = listeners.size();
        }

        if (auto* u = lockFreeUpdater.get(); u != nullptr && ! u->isTimerRunning())
            u->start();

        if (sendWithInitialValue)
            callItems (&newItem, 1, getLastValue());
    }

    /** Removes every listener bound to the owner. Not on the audio thread. */
    template <typename T>
    void removeListener (T& owner)
    {
        const auto* o = static_cast<const void*> (&owner);
        removeItemsWhere ([o] (const Item& item) { return item.refersTo (o); }, true);
    }

    /** Not on the audio thread. */
    void removeAllListeners()
    {
        removeItemsWhere ([] (const Item&) { return true; }, true);
    }

    /** Removes the listeners whose owner is gone, and deletes removed listeners that no send holds
        any more. Called by every send and registration.
    */
    void removeDanglingObjects()
    {
        bool anyDangling = false;

        {
            const SimpleReadWriteLock::ScopedTryReadLock sl (lock);

            if (sl)
                anyDangling = std::any_of (listeners.begin(), listeners.end(), [] (Item* i) { return ! i->isValid(); });
        }

        if (anyDangling || (numParked.load() > 0 && numActiveSends.load() == 0))
            removeItemsWhere ([] (const Item& item) { return ! item.isValid(); }, false);
    }

    /** Routes async sends through the pooled updater's tick instead of JUCE's message queue. */
    void enableLockFreeUpdate (PooledUIUpdater* pooledUpdater)
    {
        jassert (pooledUpdater != nullptr);
        lockFreeUpdater = std::make_unique<LockFreeUpdater> (*this, pooledUpdater, numListeners.load() > 0);
    }

    /** With the queue, every value sent to listeners is delivered, oldest first. */
    void setEnableQueue (bool shouldUseQueue)
    {
        if (! shouldUseQueue)
            valueQueue.reset();
        else if (valueQueue == nullptr)
            valueQueue = std::make_unique<LockfreeQueue<ValueType>> (queueCapacity);
    }

    /** Calls the listeners on a snapshot of the list, so that they may add or remove listeners. */
    void setCopyBeforeSend (bool shouldCopy) noexcept   { copyBeforeSend = shouldCopy; }

    /** Any thread; never waits. */
    int getNumListeners() const noexcept                { return numListeners.load(); }

private:
    //==============================================================================
    struct Updater : public juce::AsyncUpdater
    {
        explicit Updater (LambdaBroadcaster& b) : parent (b) {}
        void handleAsyncUpdate() override                { parent.sendInternal(); }

        LambdaBroadcaster& parent;
    };

    struct LockFreeUpdater : public PooledUIUpdater::SimpleTimer
    {
        LockFreeUpdater (LambdaBroadcaster& b, PooledUIUpdater* u, bool shouldStart)
            : SimpleTimer (u, shouldStart),
              parent (b)
        {
        }

        void timerCallback() override
        {
            if (pending.exchange (0) != 0)
                parent.sendInternal();
        }

        LambdaBroadcaster& parent;
        std::atomic<uint8_t> pending { 0 };
    };

    /** Counts a send that may hold listener items outside the lock. */
    struct ActiveSend
    {
        explicit ActiveSend (LambdaBroadcaster& b) : parent (b)     { ++parent.numActiveSends; }
        ~ActiveSend()                                               { --parent.numActiveSends; }

        LambdaBroadcaster& parent;
    };

    /** Guards the last value while a tuple is copied in or out; never held around a call. */
    struct LastValueGuard
    {
        explicit LastValueGuard (std::atomic<bool>& f) noexcept : flag (f)
        {
            while (flag.exchange (true, std::memory_order_acquire))
                while (flag.load (std::memory_order_relaxed))
                    ;
        }

        ~LastValueGuard()                                           { flag.store (false, std::memory_order_release); }

        std::atomic<bool>& flag;
    };

    //==============================================================================
    void storeLastValue (const ValueType& v)
    {
        ValueType previous (v);

        {
            const LastValueGuard g (lastValueFlag);
            std::swap (lastValue, previous);
        }

        // The previous value is released here, outside the guard.
    }

    ValueType getLastValue()
    {
        const LastValueGuard g (lastValueFlag);
        return lastValue;
    }

    void sendInternal()
    {
        removeDanglingObjects();

        const ActiveSend activeSend (*this);

        if (! copyBeforeSend.load())
        {
            const SimpleReadWriteLock::ScopedTryReadLock sl (lock);

            // A writer of another thread is inside: repeat the send on the message thread.
            if (! sl)
            {
                updater.triggerAsyncUpdate();
                return;
            }

            sendInternalForArray (listeners.begin(), listeners.size());
            return;
        }

        Item* stackSnapshot[snapshotCapacity];
        juce::HeapBlock<Item*> heapSnapshot;
        Item** snapshot = stackSnapshot;
        int numItems = 0;

        {
            const SimpleReadWriteLock::ScopedTryReadLock sl (lock);

            if (! sl)
            {
                updater.triggerAsyncUpdate();
                return;
            }

            numItems = listeners.size();

            if (numItems > snapshotCapacity)
            {
                heapSnapshot.malloc (numItems);
                snapshot = heapSnapshot.get();
            }

            std::copy (listeners.begin(), listeners.end(), snapshot);
        }

        sendInternalForArray (snapshot, numItems);
    }

    void sendInternalForArray (Item* const* items, int numItems)
    {
        if (auto* q = valueQueue.get())
        {
            // Sends on several threads may drain at the same time; the queue underneath takes
            // concurrent consumers, and each value still goes out exactly once.
            ValueType v;

            while (q->pop (v))
                callItems (items, numItems, v);

            return;
        }

        callItems (items, numItems, getLastValue());
    }

    static void callItems (Item* const* items, int numItems, const ValueType& v)
    {
        for (int i = 0; i < numItems; ++i)
        {
            auto* item = items[i];

            if (! item->removed.load() && item->isValid())
                std::apply ([item] (const Ps&... ps) { item->call (ps...); }, v);
        }
    }

    /** Takes the matching items out of the list under the write lock and deletes them after it,
        unless a send still holds a copy of the list: then they wait in `parked` for the next
        removal that finds no send running.
    */
    template <typename Predicate>
    void removeItemsWhere (Predicate&& shouldRemove, bool stopUpdaterWhenEmpty)
    {
        juce::OwnedArray<Item> toDelete;

        {
            const SimpleReadWriteLock::ScopedWriteLock sl (lock);

            for (int i = 0; i < listeners.size(); ++i)
            {
                if (shouldRemove (*listeners.getUnchecked (i)))
                {
                    auto* item = listeners.removeAndReturn (i--);
                    item->removed = true;
                    parked.add (item);
                }
            }

            numListeners = listeners.size();

            if (stopUpdaterWhenEmpty && lockFreeUpdater != nullptr && listeners.isEmpty())
                lockFreeUpdater->stop();

            // Sends copy the list under the read lock and are counted before that, so with the
            // write lock held and no send counted, nothing can still hold a removed item.
            if (numActiveSends.load() == 0)
                toDelete.swapWith (parked);

            numParked = parked.size();
        }
    }

    //==============================================================================
    ValueType lastValue;
    Updater updater { *this };
    std::unique_ptr<LockFreeUpdater> lockFreeUpdater;
    std::unique_ptr<LockfreeQueue<ValueType>> valueQueue;
    std::atomic<bool> copyBeforeSend { false };
    SimpleReadWriteLock lock;
    juce::OwnedArray<Item> listeners;

    std::atomic<bool> lastValueFlag { false };
    std::atomic<int> numListeners { 0 };
    std::atomic<int> numActiveSends { 0 };
    juce::OwnedArray<Item> parked;
    std::atomic<int> numParked { 0 };

    JUCE_DECLARE_NON_COPYABLE (LambdaBroadcaster)
};

} // namespace quor
