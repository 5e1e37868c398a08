#pragma once

namespace quor::bench
{

/** Counts the heap allocations of the whole process since construction.

    Every benchmark executable routes malloc, calloc and realloc (and therefore operator new and
    JUCE's HeapBlock) through a counter, so a benchmark can show that the loop it measures made
    no allocation at all. Other threads' allocations count too: measure with nothing else running.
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
