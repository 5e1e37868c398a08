#pragma once

#include "core/runtime/SuspendableTimer.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace quor
{

/** An asynchronous update that any thread, the audio thread included, may trigger.

    The trigger only sets an atomic flag; a 30 ms timer polls it on the message thread and calls
    `handleAsyncUpdate` once for any number of triggers between two polls. Unlike JUCE's
    AsyncUpdater it never posts a message, so it costs one atomic store and never allocates.

    Construct and destroy it on the message thread; `handleAsyncUpdate` is called there.
*/
class LockfreeAsyncUpdater
{
public:
    static constexpr int pollIntervalMs = 30;

    LockfreeAsyncUpdater();
    virtual ~LockfreeAsyncUpdater();

    virtual void handleAsyncUpdate() = 0;

    /** Any thread; never waits or allocates. */
    void triggerAsyncUpdate() noexcept;

    /** Any thread; drops an update that has not been handled yet. */
    void cancelPendingUpdate() noexcept;

    /** While suspended, triggers accumulate and are handled after resuming. Message thread. */
    void suspend (bool shouldBeSuspended);

    bool isUpdatePending() const noexcept;

private:
    struct TimerPimpl : public SuspendableTimer
    {
        explicit TimerPimpl (LockfreeAsyncUpdater& p);
        void timerCallback() override;

        LockfreeAsyncUpdater& parent;
        std::atomic<uint8_t> pending { 0 };
    };

    std::unique_ptr<TimerPimpl> pimpl;

    JUCE_DECLARE_NON_COPYABLE (LockfreeAsyncUpdater)
};

} // namespace quor
