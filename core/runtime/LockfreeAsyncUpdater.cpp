#include "core/runtime/LockfreeAsyncUpdater.h"

namespace quor
{

LockfreeAsyncUpdater::TimerPimpl::TimerPimpl (LockfreeAsyncUpdater& p)
    : parent (p)
{
    startTimer (pollIntervalMs);
}

void LockfreeAsyncUpdater::TimerPimpl::timerCallback()
{
    uint8_t expected = 1;

    if (pending.compare_exchange_strong (expected, 0))
        parent.handleAsyncUpdate();
}

//==============================================================================
LockfreeAsyncUpdater::LockfreeAsyncUpdater()
    : pimpl (std::make_unique<TimerPimpl> (*this))
{
}

LockfreeAsyncUpdater::~LockfreeAsyncUpdater()
{
    pimpl->pending = 0;
    pimpl->stopTimer();
    pimpl.reset();
}

void LockfreeAsyncUpdater::triggerAsyncUpdate() noexcept
{
    pimpl->pending.exchange (1);
}

void LockfreeAsyncUpdater::cancelPendingUpdate() noexcept
{
    pimpl->pending.exchange (0);
}

bool LockfreeAsyncUpdater::isUpdatePending() const noexcept
{
    return pimpl->pending.load() != 0;
}

void LockfreeAsyncUpdater::suspend (bool shouldBeSuspended)
{
    pimpl->suspendTimer (shouldBeSuspended);
}

} // namespace quor
