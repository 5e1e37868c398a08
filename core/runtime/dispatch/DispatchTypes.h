#pragma once

namespace quor::dispatch
{

/** The state of a dispatch object. Everything starts running; a suspended object keeps its marks
    and delivers them once it runs again.
*/
enum class State : int
{
    running = 1,
    suspended = 2,
    shutDown = 4
};

/** How a change is delivered. 0 and 1 are the generic values: marked with either, a change is
    delivered by the next tick, and 1 also delivers the synchronous queue at once; where a set of
    queues is walked, 1 stands for all three.
*/
enum class DispatchType : int
{
    notSpecified = 0,
    allQueues = 1,
    synchronous = 2,
    asynchronous = 3,
    earlyAsynchronous = 4     ///< delivered on each tick before the asynchronous queue
};

/** The listener queue that a dispatch type selects: synchronous and early asynchronous select
    their own queues, every other value the asynchronous one.
*/
constexpr DispatchType getQueueType (DispatchType t) noexcept
{
    return t == DispatchType::synchronous || t == DispatchType::earlyAsynchronous ? t
                                                                                   : DispatchType::asynchronous;
}

} // namespace quor::dispatch
