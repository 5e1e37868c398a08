#pragma once

#include <concurrentqueue/concurrentqueue.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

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

    Unlike `LockfreeQueue` `push` never refuses an element. Owners that push from the audio thread
    use `tryPushWithoutAllocating` instead: it goes through producers made at construction and
    never allocates, so it fails when the reserved capacity is used up.

    `push` may be called from any thread and never waits. `callForEveryElementInQueue` is called
    by one thread at a time. Destroying the queue destroys every element still queued.
*/
template <typename ElementType>
class MultiProducerQueue
{
public:
    using ReturnStatus = MultithreadedQueueHelpers::ReturnStatus;

    /** Reserves the capacity and makes the given number of producers for
        `tryPushWithoutAllocating` (each keeps an index over the whole reserved capacity).
    */
    explicit MultiProducerQueue (size_t initialCapacity, int numReservedProducers = 0)
        : queue (initialCapacity)
    {
        for (int i = 0; i < numReservedProducers; ++i)
            reservedProducers.push_back (std::make_unique<ReservedProducer> (queue));
    }

    /** Queues the element through the calling thread's producer. Returns false only when memory
        for a new block could not be allocated.
    */
    bool push (ElementType&& e)
    {
        used.exchange (true);
        return queue.enqueue (std::move (e));
    }

    /** Queues the element through a free producer made at construction; never allocates and
        never waits, so it may be called on the audio thread. Returns false, leaving the element
        untouched, when the reserved capacity is used up or every reserved producer is busy
        (more threads push at once than producers were made). Elements of one thread keep
        their order unless other threads push through the reserved producers at the same time.
    */
    bool tryPushWithoutAllocating (ElementType&& e) noexcept
    {
        for (auto& p : reservedProducers)
        {
            bool expected = false;

            if (! p->busy.compare_exchange_strong (expected, true, std::memory_order_acquire))
                continue;

            used.exchange (true);
            const auto ok = queue.try_enqueue (p->token, std::move (e));
            p->busy.store (false, std::memory_order_release);
            return ok;
        }

        return false;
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
    // A producer that one thread at a time claims through its busy flag.
    struct ReservedProducer
    {
        explicit ReservedProducer (moodycamel::ConcurrentQueue<ElementType>& q) : token (q) {}

        moodycamel::ProducerToken token;
        std::atomic<bool> busy { false };
    };

    moodycamel::ConcurrentQueue<ElementType> queue;
    std::atomic<bool> used { false };
    std::vector<std::unique_ptr<ReservedProducer>> reservedProducers;   // destroyed before the queue

    MultiProducerQueue (const MultiProducerQueue&) = delete;
    MultiProducerQueue& operator= (const MultiProducerQueue&) = delete;
};

} // namespace quor
