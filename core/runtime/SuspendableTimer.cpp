#include "core/runtime/SuspendableTimer.h"

namespace quor
{

SuspendableTimer::SuspendableTimer() = default;

SuspendableTimer::~SuspendableTimer()
{
    internalTimer.stopTimer();
}

void SuspendableTimer::startTimer (int intervalMs)
{
    lastInterval = intervalMs;

    if (! suspended)
        internalTimer.startTimer (intervalMs);
}

void SuspendableTimer::stopTimer()
{
    lastInterval = -1;

    if (! suspended)
        internalTimer.stopTimer();
}

void SuspendableTimer::suspendTimer (bool shouldBeSuspended)
{
    if (suspended == shouldBeSuspended)
        return;

    suspended = shouldBeSuspended;

    if (suspended)
        internalTimer.stopTimer();
    else if (lastInterval != -1)
        internalTimer.startTimer (lastInterval);
}

} // namespace quor
