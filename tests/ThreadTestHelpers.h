#pragma once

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
        { std::lock_guard<std::mutex> sl (mutex); isOpen = true; }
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

/** Runs a function on a new thread and joins it. */
inline void runOnNewThread (std::function<void()> f)
{
    std::thread t (std::move (f));
    t.join();
}

} // namespace quor::test
