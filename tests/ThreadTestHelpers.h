#pragma once

#include <juce_events/juce_events.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace quor::test
{

/** A one-shot gate that test threads wait on, with a bound so a broken test fails instead of
    hanging.
*/
class Gate
{
public:
    void open()
    {
        // Notified under the lock, so a waiter that returns and destroys the gate can't do so
        // while the notification is still running.
        const std::lock_guard<std::mutex> sl (mutex);
        isOpen = true;
        cv.notify_all();
    }

    /** Returns false when the gate did not open within the bound. */
    bool wait (int timeoutMs = 10000)
    {
        std::unique_lock<std::mutex> sl (mutex);
        return cv.wait_for (sl, std::chrono::milliseconds (timeoutMs), [this] { return isOpen; });
    }

private:
    std::mutex mutex;
    std::condition_variable cv;
    bool isOpen = false;
};

/** Waits with a bound, without sleeping, until the condition holds; returns the condition. For
    conditions that another thread makes true.
*/
inline bool waitUntil (std::function<bool()> condition, int timeoutMs = 10000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    while (! condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return condition();

        std::this_thread::yield();
    }

    return true;
}

/** Runs a function on a new thread and joins it. */
inline void runOnNewThread (std::function<void()> f)
{
    std::thread t (std::move (f));
    t.join();
}

/** Runs the message loop of the calling (message) thread until the condition holds or the bound
    runs out; returns the condition. Delivers posted calls, async updates and timer callbacks.
*/
inline bool pumpMessagesUntil (std::function<bool()> condition, int timeoutMs = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition() && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    return condition();
}

/** Runs the message loop of the calling (message) thread for a fixed time, for checks that
    something does not happen.
*/
inline void pumpMessagesFor (int durationMs)
{
    pumpMessagesUntil ([] { return false; }, durationMs);
}

} // namespace quor::test
