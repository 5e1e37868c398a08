#include "core/runtime/SignalSlot.h"

#include <algorithm>
#include <thread>

namespace quor
{

namespace signalslot
{

Connection::Connection (std::weak_ptr<SignalCore> signalToUse, SignalObserver* observerToUse) noexcept
    : signal (std::move (signalToUse)), observer (observerToUse)
{
}

void Connection::setBlocked (bool shouldBeBlocked) noexcept
{
    if (shouldBeBlocked)
        flags.fetch_or (blockedFlag);
    else
        flags.fetch_and (~blockedFlag);
}

void Connection::disconnect()
{
    markDisconnected();

    if (auto s = signal.lock())
        s->remove (this);
}

int Connection::enterCall() noexcept
{
    const auto thisThread = juce::Thread::getCurrentThreadId();
    auto token = numTrackedCalls;

    for (int i = 0; i < numTrackedCalls; ++i)
    {
        juce::Thread::ThreadID expected = nullptr;

        if (callingThreads[i].compare_exchange_strong (expected, thisThread))
        {
            token = i;
            break;
        }
    }

    if (token == numTrackedCalls)
        numUntrackedCalls.fetch_add (1);

    // The flags are read after the thread is registered: a disconnection that clears the flag
    // before this read is seen here, and one that clears it after sees this call and waits.
    if (flags.load() != connectedFlag)
    {
        leaveCall (token);
        return -1;
    }

    return token;
}

void Connection::leaveCall (int token) noexcept
{
    if (token < numTrackedCalls)
        callingThreads[token].store (nullptr);
    else
        numUntrackedCalls.fetch_sub (1);
}

void Connection::waitForCallsOnOtherThreads() const
{
    const auto thisThread = juce::Thread::getCurrentThreadId();

    for (;;)
    {
        auto busy = numUntrackedCalls.load() > 0;

        for (auto& t : callingThreads)
        {
            const auto id = t.load();
            busy = busy || (id != nullptr && id != thisThread);
        }

        if (! busy)
            return;

        std::this_thread::yield();
    }
}

//==============================================================================
SignalCore::ScopedReader::ScopedReader (const SignalCore& s) noexcept
    : core (s)
{
    core.numReaders.fetch_add (1);
    list = core.currentList.load();
}

SignalCore::ScopedReader::~ScopedReader()
{
    core.numReaders.fetch_sub (1);
}

SignalCore::~SignalCore()
{
    delete currentList.exchange (nullptr);
}

void SignalCore::add (std::shared_ptr<Connection> c)
{
    const std::lock_guard<std::mutex> sl (mutex);
    connections.push_back (std::move (c));
    publish ({});
}

template <typename Predicate>
void SignalCore::removeConnectionsIf (Predicate&& shouldRemove)
{
    const std::lock_guard<std::mutex> sl (mutex);
    std::vector<std::shared_ptr<Connection>> removed;

    for (auto it = connections.begin(); it != connections.end();)
    {
        if (shouldRemove (**it))
        {
            (*it)->markDisconnected();
            removed.push_back (std::move (*it));
            it = connections.erase (it);
        }
        else
        {
            ++it;
        }
    }

    if (! removed.empty())
        publish (std::move (removed));
}

void SignalCore::remove (const Connection* c)
{
    removeConnectionsIf ([c] (const Connection& x) { return &x == c; });
}

void SignalCore::removeObserver (const SignalObserver* o)
{
    removeConnectionsIf ([o] (const Connection& x) { return x.getObserver() == o; });
}

void SignalCore::removeAll()
{
    const std::lock_guard<std::mutex> sl (mutex);

    for (auto& c : connections)
        c->markDisconnected();

    auto removed = std::move (connections);
    connections.clear();
    publish (std::move (removed));
}

bool SignalCore::hasObserver (const SignalObserver* o)
{
    const std::lock_guard<std::mutex> sl (mutex);

    return std::any_of (connections.begin(), connections.end(),
                        [o] (const auto& c) { return c->getObserver() == o; });
}

void SignalCore::publish (std::vector<std::shared_ptr<Connection>>&& removedConnections)
{
    std::unique_ptr<SlotList> newList;

    if (! connections.empty())
    {
        newList = std::make_unique<SlotList>();
        newList->slots.reserve (connections.size());

        for (auto& c : connections)
            newList->slots.push_back (c.get());
    }

    if (auto* oldList = currentList.exchange (newList.release()))
        retiredLists.emplace_back (oldList);

    numSlots.store ((int) connections.size());

    for (auto& c : removedConnections)
        retiredConnections.push_back (std::move (c));

    // A reader announces itself before it loads the list. Seeing no reader after the exchange
    // means every reader still to come gets the new list, and none holds an old one.
    if (numReaders.load() == 0)
    {
        retiredLists.clear();
        retiredConnections.clear();
    }
}

} // namespace signalslot

//==============================================================================
bool SignalConnection::isConnected() const noexcept
{
    auto c = connection.lock();
    return c != nullptr && c->isConnected();
}

bool SignalConnection::isBlocked() const noexcept
{
    auto c = connection.lock();
    return c != nullptr && c->isBlocked();
}

void SignalConnection::setBlocked (bool shouldBeBlocked) noexcept
{
    if (auto c = connection.lock())
        c->setBlocked (shouldBeBlocked);
}

void SignalConnection::disconnect()
{
    if (auto c = connection.lock())
        c->disconnect();
}

//==============================================================================
SignalObserver::~SignalObserver()
{
    disconnectAllSignals();
}

void SignalObserver::disconnectAllSignals()
{
    std::vector<std::shared_ptr<signalslot::Connection>> toDisconnect;

    {
        const std::lock_guard<std::mutex> sl (connectionLock);
        toDisconnect.swap (connections);
    }

    for (auto& c : toDisconnect)
        c->disconnect();

    for (auto& c : toDisconnect)
        c->waitForCallsOnOtherThreads();
}

void SignalObserver::addConnection (std::shared_ptr<signalslot::Connection> c)
{
    const std::lock_guard<std::mutex> sl (connectionLock);

    // Connections that their signal has dropped are only forgotten here, so an observer that is
    // connected and disconnected over and over doesn't collect them.
    connections.erase (std::remove_if (connections.begin(), connections.end(),
                                       [] (const auto& existing) { return ! existing->isConnected(); }),
                       connections.end());

    connections.push_back (std::move (c));
}

} // namespace quor
