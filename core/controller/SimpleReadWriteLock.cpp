#include "core/controller/SimpleReadWriteLock.h"

#if defined (__x86_64__) || defined (__i386__) || defined (_M_X64) || defined (_M_IX86)
 #include <immintrin.h>
#endif

namespace quor
{

namespace
{
    inline void pauseHint() noexcept
    {
       #if defined (__x86_64__) || defined (__i386__) || defined (_M_X64) || defined (_M_IX86)
        _mm_pause();
       #elif defined (__aarch64__) || defined (__arm__)
        asm volatile ("yield");
       #endif
    }

    /** The back-off of every waiting loop of the lock: six attempts back to back, nine more
        with one pause hint before each, then ten pause hints before every further attempt.
    */
    struct SpinBackoff
    {
        void beforeAttempt() noexcept
        {
            if (attempt >= 15)
            {
                for (int i = 0; i < 10; ++i)
                    pauseHint();
            }
            else
            {
                if (attempt >= 6)
                    pauseHint();

                ++attempt;
            }
        }

        int attempt = 0;
    };
}

bool SimpleReadWriteLock::isCurrentThreadWriter() const noexcept
{
    return writer.load() == juce::Thread::getCurrentThreadId();
}

void SimpleReadWriteLock::unlockFlag() noexcept
{
    flag.store (false, std::memory_order_release);
}

void SimpleReadWriteLock::lockFlag() noexcept
{
    for (SpinBackoff backoff;;)
    {
        backoff.beforeAttempt();

        if (! flag.exchange (true, std::memory_order_acquire))
            return;
    }
}

void SimpleReadWriteLock::enterWriteLock() noexcept
{
    while (numReaders.load() > 0)
    {
        pauseHint();
        pauseHint();
    }

    lockFlag();

    // A reader may have registered between the check above and taking the flag.
    for (SpinBackoff backoff;;)
    {
        backoff.beforeAttempt();

        if (numReaders.load() == 0)
            return;
    }
}

//==============================================================================
SimpleReadWriteLock::ScopedWriteLock::ScopedWriteLock (SimpleReadWriteLock& lockToUse) noexcept
    : lock (lockToUse)
{
    if (! lock.enabled || lock.isCurrentThreadWriter())
        return;

    const auto thisThread = juce::Thread::getCurrentThreadId();

    for (SpinBackoff backoff;;)
    {
        backoff.beforeAttempt();

        juce::Thread::ThreadID noWriter = nullptr;

        if (lock.writer.compare_exchange_weak (noWriter, thisThread))
            break;
    }

    lock.enterWriteLock();
    holdsLock = true;
}

SimpleReadWriteLock::ScopedWriteLock::~ScopedWriteLock()
{
    if (holdsLock)
    {
        lock.writer.exchange (nullptr);
        lock.unlockFlag();
    }
}

//==============================================================================
SimpleReadWriteLock::ScopedReadLock::ScopedReadLock (SimpleReadWriteLock& lockToUse) noexcept
    : lock (lockToUse)
{
    if (! lock.enabled || lock.isCurrentThreadWriter())
        return;

    lock.lockFlag();
    ++lock.numReaders;
    lock.unlockFlag();
    registered = true;
}

SimpleReadWriteLock::ScopedReadLock::~ScopedReadLock()
{
    if (registered)
        --lock.numReaders;
}

//==============================================================================
SimpleReadWriteLock::ScopedTryReadLock::ScopedTryReadLock (SimpleReadWriteLock& lockToUse) noexcept
    : lock (lockToUse)
{
    if (! lock.enabled)
    {
        succeeded = true;
        return;
    }

    if (! lock.flag.exchange (true, std::memory_order_acquire))
    {
        ++lock.numReaders;
        lock.unlockFlag();
        registered = true;
        succeeded = true;
        return;
    }

    // The flag is taken: only the writer itself may go on reading.
    succeeded = lock.isCurrentThreadWriter();
}

SimpleReadWriteLock::ScopedTryReadLock::~ScopedTryReadLock()
{
    if (registered)
        --lock.numReaders;
}

} // namespace quor
