#pragma once

namespace quor::bench
{

/** Counts the heap allocations that the constructing thread made since construction.

    Every benchmark executable routes malloc, calloc and realloc (and therefore operator new and
    JUCE's HeapBlock) through a per-thread counter, so a benchmark can show that the loop it
    measures made no allocation at all, while the controller's own threads go on working. Create
    and read it on the thread that runs the measured code.
*/
class AllocationCounter
{
public:
    AllocationCounter() noexcept;

    long long getNumAllocations() const noexcept;

private:
    long long start;
};

} // namespace quor::bench
