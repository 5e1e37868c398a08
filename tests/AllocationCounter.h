#pragma once

namespace quor::test
{

/** Counts the heap allocations that the constructing thread made since construction, for tests
    and benchmarks that show some code (a send on the audio thread, say) allocates nothing.

    Every allocation of the thread counts: operator new, malloc, calloc, realloc and the aligned
    forms, from project code, JUCE or the standard library. In a plain build the executable
    routes the C allocation functions through a per-thread counter; under
    AddressSanitizer or ThreadSanitizer, which own the allocator, a sanitizer allocation hook does
    the counting, so their checks stay intact. Create and read it on the thread under test.
*/
class AllocationCounter
{
public:
    AllocationCounter() noexcept;

    long long getNumAllocations() const noexcept;

private:
    long long start;
};

} // namespace quor::test
