#include "core/controller/LockHolderTable.h"

namespace quor
{

LockHolderTable::LockHolderTable() noexcept = default;

LockHolderTable::TargetThread LockHolderTable::getHolderKind (LockHelpers::Type t) const noexcept
{
    if (! hasEntry (t))
        return TargetThread::Free;

    return (TargetThread) entries[(size_t) t].kind.load();
}

bool LockHolderTable::isHeldByCurrentThread (LockHelpers::Type t) const noexcept
{
    return hasEntry (t)
        && entries[(size_t) t].thread.load() == juce::Thread::getCurrentThreadId();
}

void LockHolderTable::setHolder (LockHelpers::Type t, TargetThread kind) noexcept
{
    if (! hasEntry (t))
        return;

    // Only the holder writes its entry, so release stores suffice: they keep the two fields in
    // order for readers without the full fence of an exchange, which the audio thread would pay
    // on every block.
    auto& e = entries[(size_t) t];
    e.thread.store (juce::Thread::getCurrentThreadId(), std::memory_order_release);
    e.kind.store ((int) kind, std::memory_order_release);
}

void LockHolderTable::clearHolder (LockHelpers::Type t) noexcept
{
    if (! hasEntry (t))
        return;

    auto& e = entries[(size_t) t];
    e.kind.store ((int) TargetThread::Free, std::memory_order_release);
    e.thread.store (nullptr, std::memory_order_release);
}

} // namespace quor
