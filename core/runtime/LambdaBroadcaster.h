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

/** Reads a broadcaster's diagnostic counters; defined only by the tests. */
struct LambdaBroadcasterTestAccess;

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

    // Set once, by whoever first finds that the item is no listener any more: a listener change
    // that takes it out of the list, or a send that finds its owner gone. Sends skip a retired
    // item; only a listener change or the message thread's cleanup takes it out of the list and
    // deletes it, once no send holds it.
    std::atomic<bool> retired { false };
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

    Owned by the object that publishes. Configure it (`enableLockFreeUpdate`, `setEnableQueue`,
    `setCopyBeforeSend`) before it is shared with other threads.

    Sends only read. `sendMessage` may be called from any thread. It reads the listener list under
    a try-lock that never waits, skips listeners whose owner is gone and marks them, and never
    takes the write lock, cleans the list or deletes a listener, on whatever thread. A send that
    meets a listener change of another thread inside the list does not wait either: it is repeated
    on the message thread with the latest value, through the pooled updater's tick when
    `enableLockFreeUpdate` was called, otherwise through a JUCE async update.

    Listener changes (`addListener`, `removeListener`, `removeAllListeners`,
    `removeDanglingObjects`) may come from any thread but the audio thread: they take the write
    side of a spin lock and delete items. The items that sends marked, or that were removed while
    a send still held them, are taken out and deleted by the next listener change, or on the
    message thread by the pooled updater's tick (or, without the pooled updater, by the JUCE async
    update of the next async send); until then they cost only their memory.

    The audio thread. The broadcaster cannot tell the audio thread from others, so the caller keeps
    these rules for a broadcaster that the audio thread sends on (the controller's block-size
    broadcaster is one):
    - it must be configured with `enableLockFreeUpdate`: a JUCE async update posts to the message
      queue, which locks and may allocate, so without the pooled updater neither an async send nor
      a synchronous send that meets a writer is safe there;
    - `Ps` must copy without allocating or locking (trivially copyable types such as `int`,
      `double` or `bool`; not `juce::String`): a send copies the value into the stored last value,
      and the listeners get a copy of that;
    - the value queue stays off (a thread's first push allocates its producer slot);
    - with copy-before-send, at most `snapshotCapacity` listeners (a longer list is copied to the
      heap);
    - the listener functions themselves are real-time safe.
    Then a send on the audio thread does not allocate, take a lock other than the try-lock of the
    list, or defer through JUCE; the only wait left is the spin guard of the last value, which any
    thread holds only while it copies the tuple in or out.

    Without copy-before-send the listeners are called inside the read side of the lock, so a
    listener change on another thread waits until the send is over; such listeners must not add or
    remove listeners of the same broadcaster (the change would wait for the send that runs it).
    With copy-before-send they are called on a snapshot of the list and may do so: a listener
    removed during a send is not called any more, and is deleted only once no send is running.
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
            sendOnMessageThread();
            return;
        }

        sendInternal();
    }

    /** Appends a listener function `void (T&, Ps...)` bound to the owner, and calls it at once with
        the last value when asked to. Also cleans the list like `removeDanglingObjects`. Not on the
        audio thread.
    */
    template <typename T, typename F>
    void addListener (T& owner, const F& f, bool sendWithInitialValue)
    {
        auto* newItem = changeList ([] (const Item&) { return false; },
                                    [&] { return new SafeLambda<T, Ps...> (owner, f); },
                                    false, sendWithInitialValue);

        if (auto* u = lockFreeUpdater.get(); u != nullptr && ! u->isTimerRunning())
            u->start();

        if (sendWithInitialValue)
        {
            // Counted as a send by the write section, so that a removal on another thread keeps
            // the new item alive until this first call is over.
            const ActiveSend activeSend (*this, true);
            callItems (&newItem, 1, getLastValue());
        }
    }

    /** Removes every listener bound to the owner. Not on the audio thread. */
    template <typename T>
    void removeListener (T& owner)
    {
        const auto* o = static_cast<const void*> (&owner);
        changeList ([o] (const Item& item) { return item.refersTo (o); }, noNewItem, true);
    }

    /** Not on the audio thread. */
    void removeAllListeners()
    {
        changeList ([] (const Item&) { return true; }, noNewItem, true);
    }

    /** Takes the listeners whose owner is gone out of the list, and deletes the removed listeners
        that no send holds any more. Takes the write side of the lock when there is something to
        clean: not on the audio thread. Every listener change cleans this way as well.
    */
    void removeDanglingObjects()
    {
        bool anyDangling = false;

        {
            const SimpleReadWriteLock::ScopedTryReadLock sl (lock);

            if (sl)
                anyDangling = std::any_of (listeners.begin(), listeners.end(), [] (Item* i) { return ! i->isValid(); });
        }

        if (anyDangling || needsCleaning())
            changeList ([] (const Item&) { return false; }, noNewItem, false);
    }

    /** Routes async sends, and sends repeated because they met a writer, through the pooled
        updater's tick instead of JUCE's message queue; the tick also cleans the list. Required for
        a broadcaster that the audio thread sends on.
    */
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

    /** The listeners added and not removed, less those that a send found without owner. Any
        thread; never waits.
    */
    int getNumListeners() const noexcept                { return numListeners.load(); }

private:
    friend struct LambdaBroadcasterTestAccess;

    //==============================================================================
    struct Updater : public juce::AsyncUpdater
    {
        explicit Updater (LambdaBroadcaster& b) : parent (b) {}

        void handleAsyncUpdate() override
        {
            parent.sendInternal();
            parent.cleanIfNeeded();
        }

        LambdaBroadcaster& parent;
    };

    /** The pooled updater's tick on the message thread: delivers a pending send and cleans. */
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

            parent.cleanIfNeeded();
        }

        LambdaBroadcaster& parent;
        std::atomic<uint8_t> pending { 0 };
    };

    /** Counts a send that may hold listener items outside the lock; `alreadyCounted` takes over a
        count that a write section made.
    */
    struct ActiveSend
    {
        explicit ActiveSend (LambdaBroadcaster& b, bool alreadyCounted = false) : parent (b)
        {
            if (! alreadyCounted)
                ++parent.numActiveSends;
        }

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

    static Item* noNewItem()                                        { return nullptr; }

    //==============================================================================
    // Copies of a trivially copyable tuple; see the class description for other types.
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

    /** Delivers the latest value (or the queued values) on the message thread, later. */
    void sendOnMessageThread()
    {
        if (auto* u = lockFreeUpdater.get())
            u->pending.store (1);
        else
            updater.triggerAsyncUpdate();
    }

    void sendInternal()
    {
        const ActiveSend activeSend (*this);

        if (! copyBeforeSend.load())
        {
            const SimpleReadWriteLock::ScopedTryReadLock sl (lock);

            if (! sl)
            {
                deferSend();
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
                deferSend();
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

    /** A writer of another thread is inside the list: the send is repeated on the message thread
        with the latest value. Never waits, locks or allocates with the pooled updater.
    */
    void deferSend()
    {
        numDeferredSends.fetch_add (1, std::memory_order_relaxed);
        sendOnMessageThread();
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

    /** Calls the items that are still listeners. An item whose owner is gone is only marked, for
        the next cleaning; a send never changes the list.
    */
    void callItems (Item* const* items, int numItems, const ValueType& v)
    {
        for (int i = 0; i < numItems; ++i)
        {
            auto* item = items[i];

            if (item->retired.load())
                continue;

            if (! item->isValid())
            {
                if (retire (*item))
                    needsCleanup.store (true);

                continue;
            }

            std::apply ([item] (const Ps&... ps) { item->call (ps...); }, v);
        }
    }

    /** Marks the item as no listener any more; true for the one caller that marked it. */
    bool retire (Item& item) noexcept
    {
        if (item.retired.exchange (true))
            return false;

        --numListeners;
        return true;
    }

    /** True when marked or parked items wait to be taken out or deleted. Never waits. */
    bool needsCleaning() const noexcept
    {
        return needsCleanup.load() || (numParked.load() > 0 && numActiveSends.load() == 0);
    }

    /** The cleaning of the message thread's updaters: takes the write lock only when a send left
        something to clean.
    */
    void cleanIfNeeded()
    {
        if (needsCleaning())
            changeList ([] (const Item&) { return false; }, noNewItem, false);
    }

    /** The one write section of the list (apart from the destructor). Under the write lock it takes
        out the items that match, that sends marked or whose owner is gone, then appends the item
        that `createNewItem` returns, if any, and returns it. The items taken out are deleted after
        the lock unless a send still holds a copy of the list: then they wait in `parked` for a
        later cleaning that finds no send running. With `countNewItemAsSend` the caller leaves the
        section counted as a send, for an `ActiveSend` that takes the count over.
    */
    template <typename Predicate, typename Creator>
    Item* changeList (Predicate&& shouldRemove, Creator&& createNewItem, bool stopUpdaterWhenEmpty,
                      bool countNewItemAsSend = false)
    {
        juce::OwnedArray<Item> toDelete;
        Item* newItem = nullptr;

        {
            const SimpleReadWriteLock::ScopedWriteLock sl (lock);
            numWriteSections.fetch_add (1, std::memory_order_relaxed);

            // Cleared before the scan: an item that a send marks after it sets the flag again.
            needsCleanup = false;

            for (int i = 0; i < listeners.size(); ++i)
            {
                auto* item = listeners.getUnchecked (i);

                if (item->retired.load() || ! item->isValid() || shouldRemove (*item))
                {
                    retire (*item);
                    parked.add (listeners.removeAndReturn (i--));
                }
            }

            newItem = createNewItem();

            if (newItem != nullptr)
            {
                listeners.add (newItem);
                ++numListeners;
            }

            if (stopUpdaterWhenEmpty && lockFreeUpdater != nullptr && listeners.isEmpty())
                lockFreeUpdater->stop();

            // Sends copy the list under the read lock and are counted before that, so with the
            // write lock held and no send counted, nothing can still hold a removed item.
            if (numActiveSends.load() == 0)
                toDelete.swapWith (parked);

            numParked = parked.size();

            if (countNewItemAsSend)
                ++numActiveSends;
        }

        return newItem;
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
    std::atomic<bool> needsCleanup { false };
    juce::OwnedArray<Item> parked;
    std::atomic<int> numParked { 0 };

    // Diagnostics for the tests, counted relaxed and never on a send that finds the list free:
    // write sections entered, and sends repeated because they met a writer.
    std::atomic<uint32_t> numWriteSections { 0 };
    std::atomic<uint32_t> numDeferredSends { 0 };

    JUCE_DECLARE_NON_COPYABLE (LambdaBroadcaster)
};

} // namespace quor
