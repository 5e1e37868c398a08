#pragma once

#include <concurrentqueue/concurrentqueue.h>

#include <cstddef>
#include <utility>

namespace quor
{

/** A bounded lock-free queue with one consumer and any number of producers.

    Its memory is reserved at construction and never grows: `push` fails instead of allocating
    when the queue is full, so producers on the audio thread never wait or allocate (a thread's
    very first push creates its producer slot once). Destroying the queue releases every element
    still queued without delivering it.

    `push` may be called from any thread; `pop` and `clear` only from the one consuming thread.
*/
template <typename ElementType>
class LockfreeQueue
{
public:
    explicit LockfreeQueue (size_t capacity)
        : queue (capacity)
    {
    }

    virtual ~LockfreeQueue() = default;

    /** Adds a copy of the element; false when the queue is full. */
    bool push (const ElementType& e) noexcept     { return queue.try_enqueue (e); }
    bool push (ElementType&& e) noexcept          { return queue.try_enqueue (std::move (e)); }

    /** Takes the oldest element of any one producer; false when the queue is empty. */
    bool pop (ElementType& e) noexcept            { return queue.try_dequeue (e); }

    /** Removes every queued element without delivering it. */
    void clear() noexcept
    {
        ElementType e;

        while (queue.try_dequeue (e))
            ;
    }

    /** A snapshot that other threads may already have changed. */
    size_t getNumApprox() const noexcept          { return queue.size_approx(); }

private:
    struct Traits : public moodycamel::ConcurrentQueueDefaultTraits
    {
        // Large enough that one producer alone can fill the whole reserved capacity without
        // having to grow its block index.
        static const size_t IMPLICIT_INITIAL_INDEX_SIZE = 1024;
    };

    moodycamel::ConcurrentQueue<ElementType, Traits> queue;

    LockfreeQueue (const LockfreeQueue&) = delete;
    LockfreeQueue& operator= (const LockfreeQueue&) = delete;
};

} // namespace quor
