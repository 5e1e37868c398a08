#include "AllocationCounter.h"

#include <atomic>
#include <cstddef>

namespace
{
    std::atomic<long long> numAllocations { 0 };
}

// glibc's own entry points; the definitions below interpose the public ones for the whole process.
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);

    void* malloc (size_t size)
    {
        numAllocations.fetch_add (1, std::memory_order_relaxed);
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size)
    {
        numAllocations.fetch_add (1, std::memory_order_relaxed);
        return __libc_calloc (count, size);
    }

    void* realloc (void* p, size_t size)
    {
        numAllocations.fetch_add (1, std::memory_order_relaxed);
        return __libc_realloc (p, size);
    }
}

namespace quor::bench
{

AllocationCounter::AllocationCounter() noexcept
    : start (numAllocations.load())
{
}

long long AllocationCounter::getNumAllocations() const noexcept
{
    return numAllocations.load() - start;
}

} // namespace quor::bench
