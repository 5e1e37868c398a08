#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

namespace quor
{

class SignalObserver;

namespace signalslot
{
    class SignalCore;

    /** One slot of a signal: a function bound to an observer, shared by the signal, the observer
        and any `SignalConnection` handle.

        Besides its connected and blocked flags it records which threads are inside a call of the
        slot, so that an observer going away can wait for calls on other threads to return.
        Entering and leaving a call are a few atomic operations and never wait.
    */
    class Connection
    {
    public:
        Connection (std::weak_ptr<SignalCore> signalToUse, SignalObserver* observerToUse) noexcept;
        virtual ~Connection() = default;

        bool isConnected() const noexcept       { return (flags.load() & connectedFlag) != 0; }
        bool isBlocked() const noexcept         { return (flags.load() & blockedFlag) != 0; }
        void setBlocked (bool shouldBeBlocked) noexcept;

        /** Clears the connected flag and takes the slot out of its signal; never waits. */
        void disconnect();

        const SignalObserver* getObserver() const noexcept  { return observer; }

        /** Registers the calling thread as being inside the slot. Returns the token to hand to
            `leaveCall`, or -1 (and registers nothing) when the slot is disconnected or blocked.
        */
        int enterCall() noexcept;
        void leaveCall (int token) noexcept;

        /** Returns once no thread other than the calling one is inside the slot. */
        void waitForCallsOnOtherThreads() const;

    private:
        friend class SignalCore;

        static constexpr uint32_t connectedFlag = 1;
        static constexpr uint32_t blockedFlag = 2;

        /** Calls nested deeper than this on one connection are counted without their thread; an
            observer destroyed from within such a nest waits for itself, so don't nest that deep.
        */
        static constexpr int numTrackedCalls = 8;

        void markDisconnected() noexcept        { flags.fetch_and (~connectedFlag); }

        std::atomic<uint32_t> flags { connectedFlag };
        std::atomic<juce::Thread::ThreadID> callingThreads[numTrackedCalls] {};
        std::atomic<int> numUntrackedCalls { 0 };

        std::weak_ptr<SignalCore> signal;
        SignalObserver* const observer;

        JUCE_DECLARE_NON_COPYABLE (Connection)
    };

    template <typename... Args>
    class TypedConnection final : public Connection
    {
    public:
        TypedConnection (std::weak_ptr<SignalCore> s, SignalObserver* o, std::function<void (Args...)> f)
            : Connection (std::move (s), o), function (std::move (f))
        {
        }

        const std::function<void (Args...)> function;
    };

    /** The slot list of a signal, shared with its connections so that either side may go first.

        Readers walk an immutable snapshot of the slot list without locking or allocating:
        they announce themselves in a counter, and a writer that replaces the snapshot keeps the
        old one (and the slots it names) until it sees no reader at all. Writers hold the mutex.
    */
    class SignalCore
    {
    public:
        SignalCore() = default;
        ~SignalCore();

        void add (std::shared_ptr<Connection> c);
        void remove (const Connection* c);
        void removeObserver (const SignalObserver* o);
        void removeAll();

        bool hasObserver (const SignalObserver* o);

        /** The connected slots, updated under the mutex. */
        int getNumSlots() const noexcept        { return numSlots.load(); }

        /** Calls f (Connection&) for every connected, unblocked slot, in the order they were
            connected. Never locks or allocates.
        */
        template <typename Function>
        void forEachSlot (Function&& f) const
        {
            const ScopedReader reader (*this);

            if (reader.list == nullptr)
                return;

            for (auto* c : reader.list->slots)
            {
                const ScopedCall call (*c);

                if (call.token >= 0)
                    f (*c);
            }
        }

    private:
        template <typename Predicate>
        void removeConnectionsIf (Predicate&& shouldRemove);

        struct SlotList
        {
            std::vector<Connection*> slots;
        };

        struct ScopedReader
        {
            explicit ScopedReader (const SignalCore& s) noexcept;
            ~ScopedReader();

            const SignalCore& core;
            const SlotList* list;
        };

        struct ScopedCall
        {
            explicit ScopedCall (Connection& c) noexcept : connection (c), token (c.enterCall()) {}
            ~ScopedCall()                               { if (token >= 0) connection.leaveCall (token); }

            Connection& connection;
            const int token;
        };

        /** Publishes the current connections as the new snapshot; called under the mutex. */
        void publish (std::vector<std::shared_ptr<Connection>>&& removedConnections);

        std::mutex mutex;
        std::vector<std::shared_ptr<Connection>> connections;
        std::atomic<SlotList*> currentList { nullptr };
        mutable std::atomic<int> numReaders { 0 };
        std::atomic<int> numSlots { 0 };

        std::vector<std::unique_ptr<SlotList>> retiredLists;
        std::vector<std::shared_ptr<Connection>> retiredConnections;

        JUCE_DECLARE_NON_COPYABLE (SignalCore)
    };
} // namespace signalslot

//==============================================================================
/** A handle to one connection made by `Signal::connect`. It doesn't keep the connection alive:
    once the signal or the observer has dropped it, the handle reads as disconnected.
*/
class SignalConnection
{
public:
    SignalConnection() = default;
    explicit SignalConnection (std::weak_ptr<signalslot::Connection> c) noexcept : connection (std::move (c)) {}

    bool isConnected() const noexcept;
    bool isBlocked() const noexcept;

    /** A blocked slot is skipped by every emission until it is unblocked. Any thread. */
    void setBlocked (bool shouldBeBlocked) noexcept;

    void disconnect();

private:
    std::weak_ptr<signalslot::Connection> connection;
};

//==============================================================================
/** Base of every object whose member functions are connected to signals.

    It keeps its connections and drops all of them when it goes away, so a signal never calls a
    destroyed observer. `disconnectAllSignals` (which the destructor calls) waits until calls of
    its slots that are running on other threads have returned; calls on the calling thread itself
    don't count, so an observer may be destroyed from within one of its own slots.

    A derived class whose slots may run on another thread while it is destroyed calls
    `disconnectAllSignals` first thing in its own destructor: by the time this base destructor
    runs, the derived members that the slot uses are already gone.

    Connect, disconnect and destroy off the audio thread; they may allocate and wait.
*/
class SignalObserver
{
public:
    SignalObserver() = default;
    virtual ~SignalObserver();

    void disconnectAllSignals();

private:
    template <typename... Args>
    friend class Signal;

    void addConnection (std::shared_ptr<signalslot::Connection> c);

    std::mutex connectionLock;
    std::vector<std::shared_ptr<signalslot::Connection>> connections;

    JUCE_DECLARE_NON_COPYABLE (SignalObserver)
};

//==============================================================================
/** A signal that calls the member functions of observers connected to it.

    Emission walks a snapshot of the slot list: it never locks and never allocates, so any thread
    may emit, the audio thread included; slots connected or disconnected meanwhile take effect
    with the next emission, and a slot disconnected during an emission isn't called any more.
    A blocked signal emits nothing; blocked slots are skipped.

    Connecting and disconnecting take the signal's own mutex and may allocate: do them off the
    audio thread. A slot may connect to or disconnect from the signal that is calling it.

    @code
    struct Meter : public SignalObserver
    {
        void levelChanged (float& newLevel)      { level = newLevel; }
        float level = 0.0f;
    };

    Signal<float&> levelSignal;
    Meter meter;
    levelSignal.connect (&meter, &Meter::levelChanged);

    float level = 0.5f;
    levelSignal (level);        // meter.level is now 0.5
    @endcode
*/
template <typename... Args>
class Signal
{
public:
    Signal() = default;

    ~Signal()
    {
        core->removeAll();
    }

    /** Connects a member function of an observer. The connection ends when the observer, the
        signal or the returned handle disconnects it.
    */
    template <typename ObserverType, typename ClassType>
    SignalConnection connect (ObserverType* observer, void (ClassType::*function) (Args...))
    {
        static_assert (std::is_base_of_v<SignalObserver, ObserverType>, "slots belong to observers");
        static_assert (std::is_base_of_v<ClassType, ObserverType>, "the function must be a member of the observer");

        jassert (observer != nullptr);

        auto* object = static_cast<ClassType*> (observer);
        auto c = std::make_shared<signalslot::TypedConnection<Args...>> (
                     core, observer, [object, function] (Args... args) { (object->*function) (args...); });

        static_cast<SignalObserver*> (observer)->addConnection (c);
        core->add (c);
        return SignalConnection (c);
    }

    /** Disconnects every slot of the observer from this signal. */
    void disconnect (const SignalObserver* observer)    { core->removeObserver (observer); }

    void disconnectAll()                                { core->removeAll(); }

    /** True while any member function of the observer is connected to this signal. */
    bool isConnected (const SignalObserver* observer) const     { return core->hasObserver (observer); }

    void setBlocked (bool shouldBeBlocked) noexcept     { blocked.store (shouldBeBlocked); }
    bool isBlocked() const noexcept                     { return blocked.load(); }

    int getNumSlots() const noexcept                    { return core->getNumSlots(); }

    /** Calls every connected, unblocked slot on the calling thread, unless the signal is blocked.
        Never locks or allocates.
    */
    void operator() (Args... args) const
    {
        if (blocked.load())
            return;

        core->forEachSlot ([&] (signalslot::Connection& c)
        {
            static_cast<const signalslot::TypedConnection<Args...>&> (c).function (args...);
        });
    }

private:
    const std::shared_ptr<signalslot::SignalCore> core { std::make_shared<signalslot::SignalCore>() };
    std::atomic<bool> blocked { false };

    JUCE_DECLARE_NON_COPYABLE (Signal)
};

} // namespace quor
