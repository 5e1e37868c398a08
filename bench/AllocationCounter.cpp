#include "AllocationCounter.h"

#include <cstddef>

namespace
{
    // Counted per thread: the controller's own threads start and work while a benchmark runs, and
    // only the allocations of the measured thread tell about the code under measurement. A plain
    // integer in initial-exec thread storage needs no allocation of its own.
    thread_local long long numAllocations = 0;
}

// glibc's own entry points; the definitions below interpose the public ones for the whole process.
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);

    void* malloc (size_t size)
    {
        ++numAllocations;
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size)
    {
        ++numAllocations;
        return __libc_calloc (count, size);
    }

    void* realloc (void* p, size_t size)
    {
        ++numAllocations;
        return __libc_realloc (p, size);
    }
}

namespace quor::bench
{

AllocationCounter::AllocationCounter() noexcept
    : start (numAllocations)
{
}

long long AllocationCounter::getNumAllocations() const noexcept
{
    return numAllocations - start;
}

} // namespace quor::bench
