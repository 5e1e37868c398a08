#pragma once

#include <concurrentqueue/concurrentqueue.h>

#include <atomic>
#include <cstddef>
#include <utility>

namespace quor
{

struct MultithreadedQueueHelpers
{
    /** Returned for each element by the function that drains a `MultiProducerQueue`. */
    enum class ReturnStatus : int
    {
        ContinueDraining = 0,   // go on with the next element
        SkipFurtherCalls = 1,   // remove every remaining element without calling the function
        AbortDraining = 2       // stop now; the elements not reached yet stay queued
    };
};

/** An unbounded lock-free queue with any number of producers and one draining thread at a time.

    The initial capacity is reserved at construction; a push beyond it allocates a new block, and
    the first push of a thread creates that thread's producer once. Elements pushed by one thread
    come out in the order they were pushed; there is no order between different threads.

    Unlike `LockfreeQueue` it never refuses an element. Owners that push from the audio thread keep
    within the reserved capacity themselves.

    `push` may be called from any thread and never waits. `callForEveryElementInQueue` is called
    by one thread at a time. Destroying the queue destroys every element still queued.
*/
template <typename ElementType>
class MultiProducerQueue
{
public:
    using ReturnStatus = MultithreadedQueueHelpers::ReturnStatus;

    explicit MultiProducerQueue (size_t initialCapacity)
        : queue (initialCapacity)
    {
    }

    /** Queues the element through the calling thread's producer. Returns false only when memory
        for a new block could not be allocated.
    */
    bool push (ElementType&& e)
    {
        used.exchange (true);
        return queue.enqueue (std::move (e));
    }

    /** Takes the queued elements one by one until none is left and calls `f (ElementType&)` for
        each: see `ReturnStatus` for how its result steers the drain. Each element taken is
        destroyed after its turn, whether it was called or not.
    */
    template <typename Function>
    void callForEveryElementInQueue (Function&& f)
    {
        if (! used.load())
            return;

        bool skipCalls = false;

        for (;;)
        {
            ElementType e;

            if (! queue.try_dequeue (e))
                return;

            if (skipCalls)
                continue;

            const auto status = f (e);

            if (status == ReturnStatus::SkipFurtherCalls)
                skipCalls = true;
            else if (status == ReturnStatus::AbortDraining)
                return;
        }
    }

    /** A snapshot that other threads may already have changed. */
    size_t getNumApprox() const noexcept    { return queue.size_approx(); }

private:
    moodycamel::ConcurrentQueue<ElementType> queue;
    std::atomic<bool> used { false };

    MultiProducerQueue (const MultiProducerQueue&) = delete;
    MultiProducerQueue& operator= (const MultiProducerQueue&) = delete;
};

} // namespace quor
