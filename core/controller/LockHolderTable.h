#pragma once

#include "core/controller/LockHelpers.h"
#include "core/controller/ThreadRegistry.h"

#include <array>
#include <atomic>

namespace quor
{

/** Who holds each of the controller's typed locks.

    Every entry records the thread that entered the lock and the kind of that thread. The thread
    decides re-entry and the nesting rules, so two threads of one kind (two audio threads, two
    unknown threads) still exclude each other; the kind is kept for diagnosis.

    Owned by the kill-state handler. Entries are written only by the thread that enters or leaves
    the lock, with atomic exchanges, and read from any thread without locking or allocating.
*/
class LockHolderTable
{
public:
    using TargetThread = ThreadRegistry::TargetThread;

    LockHolderTable() noexcept;

    /** The kind of thread holding the lock, or `Free`. Kinds without an entry read as `Free`. */
    TargetThread getHolderKind (LockHelpers::Type t) const noexcept;

    /** True when the calling thread is the one that holds the lock. */
    bool isHeldByCurrentThread (LockHelpers::Type t) const noexcept;

    /** Records the calling thread, of the given kind, as the holder. Call after entering. */
    void setHolder (LockHelpers::Type t, TargetThread kind) noexcept;

    /** Marks the lock as free. Call before leaving. */
    void clearHolder (LockHelpers::Type t) noexcept;

    static bool hasEntry (LockHelpers::Type t) noexcept
    {
        return (int) t >= 0 && (int) t < LockHelpers::numLockTypes;
    }

private:
    struct Entry
    {
        std::atomic<int> kind { (int) TargetThread::Free };
        std::atomic<juce::Thread::ThreadID> thread { nullptr };
    };

    std::array<Entry, LockHelpers::numLockTypes> entries;

    JUCE_DECLARE_NON_COPYABLE (LockHolderTable)
};

} // namespace quor
