#include "AllocationCounter.h"

#include <cstddef>
#include <cstdlib>

#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
 #define QUOR_TEST_SANITIZED_ALLOCATOR 1
#elif defined (__has_feature)
 #if __has_feature (address_sanitizer) || __has_feature (thread_sanitizer)
  #define QUOR_TEST_SANITIZED_ALLOCATOR 1
 #endif
#endif

namespace
{
    // Per thread: the controller's and JUCE's own threads go on allocating while a test runs. A
    // plain integer in the executable's static thread storage needs no allocation of its own.
    thread_local long long numAllocations = 0;
}

#if QUOR_TEST_SANITIZED_ALLOCATOR

// The sanitizer runtime replaces malloc and operator new; a replacement of ours would bypass its
// checks. It calls this hook for every allocation it makes for the program instead.
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*mallocHook) (const volatile void*, size_t),
                                                          void (*freeHook) (const volatile void*));

namespace
{
    void countAllocation (const volatile void*, size_t)     { ++numAllocations; }
    void ignoreRelease (const volatile void*)               {}

    // The runtime refuses a null hook, for either side.
    const int hookInstalled = __sanitizer_install_malloc_and_free_hooks (countAllocation, ignoreRelease);
}

#else

// glibc's own entry points; the definitions below interpose the public ones for the whole process,
// and operator new of the standard library allocates through them.
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);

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

    void* aligned_alloc (size_t alignment, size_t size)
    {
        ++numAllocations;
        return __libc_memalign (alignment, size);
    }

    void* memalign (size_t alignment, size_t size)
    {
        ++numAllocations;
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, size_t alignment, size_t size)
    {
        // EINVAL: not a power of two times the size of a pointer.
        if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
            return 22;

        ++numAllocations;
        auto* p = __libc_memalign (alignment, size);

        if (p == nullptr)
            return 12;   // ENOMEM

        *result = p;
        return 0;
    }
}

#endif

namespace quor::test
{

AllocationCounter::AllocationCounter() noexcept
    : start (numAllocations)
{
   #if QUOR_TEST_SANITIZED_ALLOCATOR
    // Zero would mean that the runtime refused the hook and nothing is counted.
    if (hookInstalled == 0)
        std::abort();
   #endif
}

long long AllocationCounter::getNumAllocations() const noexcept
{
    return numAllocations - start;
}

} // namespace quor::test
