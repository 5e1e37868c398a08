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

    auto& e = entries[(size_t) t];
    e.thread.exchange (juce::Thread::getCurrentThreadId());
    e.kind.exchange ((int) kind);
}

void LockHolderTable::clearHolder (LockHelpers::Type t) noexcept
{
    if (! hasEntry (t))
        return;

    auto& e = entries[(size_t) t];
    e.kind.exchange ((int) TargetThread::Free);
    e.thread.exchange (nullptr);
}

} // namespace quor
