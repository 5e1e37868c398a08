#pragma once

#include "core/controller/KillStateHandler.h"
#include "core/controller/SampleManager.h"
#include "ThreadTestHelpers.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace quor::test
{

/** A stand-in for the host's audio callback: its own thread that runs blocks the way the block
    processing does (register as an audio thread, advance the kill state) and records the state
    each block ends up in.

    Blocks run either on request (`processBlocks`, a fixed count) or one per millisecond while
    free-running, like a real callback. The controls may be used from any thread.
*/
class TestAudioThread
{
public:
    using State = MainController::KillStateHandler::State;

    explicit TestAudioThread (MainController::KillStateHandler& h)
        : handler (h), thread ([this] { run(); })
    {
    }

    ~TestAudioThread()
    {
        {
            const std::lock_guard<std::mutex> sl (mutex);
            quit = true;
        }

        wake.notify_all();
        thread.join();
    }

    /** Runs n blocks and returns the state after each; empty when they did not finish in time. */
    std::vector<State> processBlocks (int n)
    {
        std::unique_lock<std::mutex> sl (mutex);
        const auto first = history.size();

        blocksToRun = n;
        wake.notify_all();

        if (! done.wait_for (sl, std::chrono::seconds (10), [this] { return blocksToRun == 0; }))
            return {};

        return { history.begin() + (long) first, history.end() };
    }

    /** Runs a block every millisecond until `stopRunning`. */
    void startRunning()
    {
        const std::lock_guard<std::mutex> sl (mutex);
        freeRunning = true;
        wake.notify_all();
    }

    void stopRunning()
    {
        const std::lock_guard<std::mutex> sl (mutex);
        freeRunning = false;
        wake.notify_all();
    }

    /** The states of all blocks so far, with repeats of the same state folded into one. */
    std::vector<State> getTimeline()
    {
        const std::lock_guard<std::mutex> sl (mutex);
        std::vector<State> timeline;

        for (auto s : history)
            if (timeline.empty() || timeline.back() != s)
                timeline.push_back (s);

        return timeline;
    }

    int getNumBlocks()
    {
        const std::lock_guard<std::mutex> sl (mutex);
        return (int) history.size();
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> sl (mutex);

        for (;;)
        {
            wake.wait (sl, [this] { return quit || blocksToRun > 0 || freeRunning; });

            if (quit)
                return;

            sl.unlock();
            handler.registerAudioThread();
            handler.advanceBlockState();
            const auto state = handler.getState();
            sl.lock();

            history.push_back (state);

            if (blocksToRun > 0)
            {
                if (--blocksToRun == 0)
                    done.notify_all();
            }
            else
            {
                // The block period of a free-running callback.
                wake.wait_for (sl, std::chrono::milliseconds (1), [this] { return quit || ! freeRunning; });
            }
        }
    }

    MainController::KillStateHandler& handler;

    std::mutex mutex;
    std::condition_variable wake, done;
    std::vector<State> history;
    int blocksToRun = 0;
    bool freeRunning = false;
    bool quit = false;

    std::thread thread;
};

/** Polls a condition that another thread makes true, up to a bound; returns the condition. */

/** A job that runs a function on the sample thread pool. */
struct FunctionJob : public SampleThreadPool::Job
{
    explicit FunctionJob (std::function<Status()> f, const juce::String& name = "Test job")
        : Job (name), function (std::move (f))
    {
    }

    Status runJob() override    { return function(); }

    std::function<Status()> function;
};

/** Runs a function once on the controller's sample loading thread and waits for it to return;
    false when it did not return within the bound.
*/
inline bool runOnSampleLoadingThread (MainController& mc, std::function<void()> f)
{
    Gate finished;

    FunctionJob job ([&]
    {
        f();
        finished.open();
        return SampleThreadPool::Job::Status::Finished;
    });

    mc.getSampleManager().getSampleThreadPool().addJob (&job);

    if (! finished.wait())
        return false;

    return waitUntil ([&] { return ! job.isRunning(); });
}

} // namespace quor::test
