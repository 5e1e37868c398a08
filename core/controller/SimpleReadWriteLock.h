#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace quor
{

/** A spin read-write lock without any operating-system object, cheap enough to embed in every
    broadcaster, network and queue that guards a short list.

    Readers register under the flag and are counted; a writer owns the flag for its whole section
    and waits for the reader count to drop to zero. Waiting loops spin with processor pause hints
    and never sleep, yield or call the operating system, so hold the lock only for a few
    instructions. The writing thread may read and write again while it holds the lock.

    Use it through the scoped helpers. `ScopedTryReadLock` never waits and is the only form the
    audio thread may use; the others may be used from any other thread.

    @code
    SimpleReadWriteLock listenerLock;

    // message thread
    {
        SimpleReadWriteLock::ScopedWriteLock sl (listenerLock);
        listeners.add (l);
    }

    // audio thread
    if (SimpleReadWriteLock::ScopedTryReadLock sl (listenerLock); sl)
        notifyAll();
    @endcode
*/
class SimpleReadWriteLock
{
public:
    SimpleReadWriteLock() = default;

    /** Spins until this thread owns the flag. */
    void lockFlag() noexcept;

    /** Takes the flag once no reader is registered. On return the caller owns the flag and no
        reader holds the lock.
    */
    void enterWriteLock() noexcept;

    /** A disabled lock makes every scoped lock on it a no-op. Change it only while nobody uses
        the lock.
    */
    void setEnabled (bool shouldBeEnabled) noexcept   { enabled = shouldBeEnabled; }
    bool isEnabled() const noexcept                   { return enabled; }

    /** True while a thread holds the write side or waits for the readers to leave it. A snapshot
        for diagnostics and tests; never waits.
    */
    bool hasWriter() const noexcept                   { return writer.load() != nullptr; }

    /** The preparing marker: a network sets it around its first preparation, which runs without
        the write side, and the audio thread leaves the guarded network alone while it is set.
        Any thread; never waits.
    */
    void setPreparing (bool isPreparing) noexcept     { preparing.store (isPreparing); }
    bool isPreparing() const noexcept                 { return preparing.load(); }

    /** Exclusive section; a nested write lock on the thread that already writes does nothing. */
    class ScopedWriteLock
    {
    public:
        explicit ScopedWriteLock (SimpleReadWriteLock& lockToUse) noexcept;
        ~ScopedWriteLock();

    private:
        SimpleReadWriteLock& lock;
        bool holdsLock = false;

        JUCE_DECLARE_NON_COPYABLE (ScopedWriteLock)
    };

    /** Shared section; waits while a writer holds the lock. The writing thread itself reads
        without registering.
    */
    class ScopedReadLock
    {
    public:
        explicit ScopedReadLock (SimpleReadWriteLock& lockToUse) noexcept;
        ~ScopedReadLock();

    private:
        SimpleReadWriteLock& lock;
        bool registered = false;

        JUCE_DECLARE_NON_COPYABLE (ScopedReadLock)
    };

    /** Shared section that never waits. If another thread holds (or is just taking) the flag it
        fails, and the caller must leave the protected data alone. Safe on the audio thread.
    */
    class ScopedTryReadLock
    {
    public:
        explicit ScopedTryReadLock (SimpleReadWriteLock& lockToUse) noexcept;
        ~ScopedTryReadLock();

        bool ok() const noexcept               { return succeeded; }
        explicit operator bool() const noexcept { return succeeded; }

    private:
        SimpleReadWriteLock& lock;
        bool registered = false;
        bool succeeded = false;

        JUCE_DECLARE_NON_COPYABLE (ScopedTryReadLock)
    };

private:
    bool isCurrentThreadWriter() const noexcept;
    void unlockFlag() noexcept;

    std::atomic<bool> flag { false };
    std::atomic<int> numReaders { 0 };
    std::atomic<juce::Thread::ThreadID> writer { nullptr };
    bool enabled = true;
    std::atomic<bool> preparing { false };

    JUCE_DECLARE_NON_COPYABLE (SimpleReadWriteLock)
};

} // namespace quor
