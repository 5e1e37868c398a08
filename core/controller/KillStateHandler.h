#pragma once

#include "core/controller/AudioGuardHandler.h"
#include "core/controller/LockHelpers.h"
#include "core/controller/LockHolderTable.h"
#include "core/controller/MainController.h"
#include "core/controller/SafeFunctionCall.h"
#include "core/controller/SimpleReadWriteLock.h"
#include "core/controller/ThreadRegistry.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

namespace quor
{

class Processor;

/** Silences the audio thread while work that changes the module tree runs, knows which thread is
    running and who holds the typed locks.

    A thread that wants such work done takes a kill ticket (`SuspendHelpers::ScopedTicket`); at
    the start of its next block the audio thread fades out over that block, then renders silence
    without running the module tree for as long as any ticket is held, and fades back in over one
    block once the last ticket is returned. `deferToThread` runs a function on a module on the
    sample loading or scripting thread once the voices are silent.

    One per controller, owned by it. `advanceBlockState` is called by the block processing on the
    audio thread and never waits, locks or allocates; the same holds for the thread identification,
    the lock queries and `allTicketsFree`. Tickets are taken and returned by any thread but the
    audio thread; only the audio thread changes the state.
*/
class MainController::KillStateHandler : public AudioGuardHandler
{
public:
    using TargetThread = ThreadRegistry::TargetThread;

    /** The audio thread's state; each block moves it at most one step. */
    enum class State : int
    {
        Starting = 0,           // before the first block
        Running = 2,            // renders normally
        FadingOut = 3,          // renders with a fade-out over the block
        FadingIn = 4,           // renders with a fade-in over the block
        VoicesKilled = 5        // silent: the module tree is not rendered
    };

    /** Told when a thread waited for silence in vain and runs its work under the audio lock
        instead: the kind of the waiting thread and how long it waited.
    */
    using KillTimeoutReporter = std::function<void (TargetThread waitingThread, int millisecondsWaited)>;

    /** Needs the controller's sample manager, whose thread it learns here. */
    explicit KillStateHandler (MainController* mc);
    ~KillStateHandler() override;

    //==============================================================================
    /** The per-block step, called by the block processing on the audio thread before it renders.
        Never waits, locks or allocates.
    */
    void advanceBlockState() noexcept;

    State getState() const noexcept                     { return (State) state.load(); }

    /** True once the audio thread has processed its first block. */
    bool hasStarted() const noexcept                    { return started.load(); }

    /** True when the voices are not silenced: after the first block, while running, fading out
        or fading in.
    */
    bool isRenderingNormally() const noexcept;

    /** Whether sound generators may start voices and handle ordinary events: while running
        normally, or once any audio thread has registered. Audio thread; never waits.
    */
    bool voicesCanBeStarted() const noexcept;

    //==============================================================================
    /** Takes a new ticket; the audio thread stays silent until it is freed. Any thread but the
        audio thread; prefer `SuspendHelpers::ScopedTicket`.
    */
    std::uint16_t requestNewTicket() noexcept;

    /** Returns a ticket; false when it was not pending. Any thread but the audio thread. */
    bool freeTicket (std::uint16_t ticket) noexcept;

    /** True when no ticket is pending. A ticket being taken or freed at this very moment counts
        as pending. Never waits; used by the audio thread.
    */
    bool allTicketsFree() const noexcept;

    //==============================================================================
    /** Waits in 20 ms steps until the voices are silenced. Only the sample loading and the
        scripting thread may wait; any other thread gets false at once.

        With a timeout (in milliseconds) it takes at most timeout / 20 + 10 steps, otherwise 60.
        On success the time waited is written back to the timeout.
    */
    bool waitForKilledVoices (int* timeoutMilliseconds = nullptr);

    /** Waits for silence like `waitForKilledVoices` and then calls `f`. When the audio thread does
        not fall silent in time, `f` runs all the same, holding the audio lock so that the audio
        thread renders silence meanwhile, and the timeout is reported. Meant for the sample loading
        and scripting threads; any other thread cannot wait and goes straight to the audio lock.

        The iterator lock is taken before the audio lock, in the order of every other path, since
        `f` usually walks the module tree.
    */
    template <typename Function>
    void callWithVoicesKilled (Function&& f)
    {
        int waited = 0;

        if (waitForKilledVoices (defaultWaitSteps, waited))
        {
            f();
            return;
        }

        LockHelpers::SafeLock iteratorLock (mc, LockHelpers::Type::IteratorLock);
        LockHelpers::SafeLock audioLock (mc, LockHelpers::Type::AudioLock);
        reportKillTimeout (waited);
        f();
    }

    /** Runs the function on the module on the target thread (`SampleLoadingThread` or
        `ScriptingThread`) while the voices are silenced.

        Returns true when the function was run on the calling thread: before the first block, on
        the target thread itself. Returns false when it was handed to the target thread.
    */
    bool deferToThread (Processor* module, const SafeFunctionCall::Function& f, TargetThread target);

    /** Called by operations that change the module tree; it checks nothing. */
    void checkThreadAccess() const noexcept {}

    /** Set by the controller at construction, before any work is deferred. */
    void setKillTimeoutReporter (KillTimeoutReporter r)    { killTimeoutReporter = std::move (r); }

    //==============================================================================
    /** True when the controller has a module tree and at least one audio thread has rendered. */
    bool isAudioRunning() const override;
    void onIllegalOperation (int operationType) override;
    juce::String getOperationName (int operationType) const override;

    //==============================================================================
    TargetThread getCurrentThread() const noexcept     { return threads.getCurrentThread(); }

    /** Called by the block processing at the start of every block; returns the calling
        thread's kind, as `getCurrentThread` would.
    */
    TargetThread registerAudioThread() noexcept        { return threads.registerAudioThread(); }

    /** Used by the offline renderer around an export; null clears it. */
    void setCurrentExportThread (juce::Thread::ThreadID id) noexcept   { threads.setCurrentExportThread (id); }

    /** Set by the controller once its script thread pool runs. */
    void setScriptingThread (juce::Thread::ThreadID id) noexcept       { threads.setScriptingThread (id); }

    /** True when the calling thread holds the lock of the given kind (no special rule for the
        message thread).
    */
    bool currentThreadHoldsLock (LockHelpers::Type t) const noexcept  { return lockHolders.isHeldByCurrentThread (t); }

    ThreadRegistry& getThreadRegistry() noexcept                   { return threads; }
    LockHolderTable& getLockHolders() noexcept                     { return lockHolders; }
    const LockHolderTable& getLockHolders() const noexcept         { return lockHolders; }

private:
    static constexpr int numTicketSlots = 4096;
    static constexpr int waitStepMilliseconds = 20;
    static constexpr int defaultWaitSteps = 60;

    bool waitForKilledVoices (int maxSteps, int& millisecondsWaited);
    void reportKillTimeout (int millisecondsWaited) const;

    LockHolderTable lockHolders;
    bool warnOnIllegalOperation = true;
    std::atomic<bool> started { false };

    // Written only under the ticket lock's write side; the audio thread reads the count through
    // `allTicketsFree`, which never waits. The last slot is a spare that is never counted. The
    // count is atomic so that a running block can see that no ticket is pending without
    // registering as a reader.
    std::array<std::uint16_t, numTicketSlots> pendingTickets {};
    std::atomic<int> numPendingTickets { 0 };
    std::uint16_t ticketCounter = 0;
    mutable SimpleReadWriteLock ticketLock;

    std::atomic<int> state { (int) State::Starting };
    MainController* mc;
    ThreadRegistry threads;
    KillTimeoutReporter killTimeoutReporter;

    JUCE_DECLARE_NON_COPYABLE (KillStateHandler)
};

} // namespace quor
