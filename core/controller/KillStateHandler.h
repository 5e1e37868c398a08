#pragma once

#include "core/controller/LockHelpers.h"
#include "core/controller/LockHolderTable.h"
#include "core/controller/MainController.h"
#include "core/controller/ThreadRegistry.h"

namespace quor
{

/** Knows which thread is running and who holds the typed locks, and silences the audio thread
    while work that changes the module tree runs.

    One per controller, owned by it. The thread identification and the lock queries never lock,
    wait or allocate and may be called from any thread, the audio thread included.
*/
class MainController::KillStateHandler
{
public:
    using TargetThread = ThreadRegistry::TargetThread;

    explicit KillStateHandler (MainController* mc);
    ~KillStateHandler();

    TargetThread getCurrentThread() const noexcept     { return threads.getCurrentThread(); }

    /** Called by the block processing at the start of every block. */
    void registerAudioThread() noexcept                { threads.registerAudioThread(); }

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
    LockHolderTable lockHolders;
    MainController* mc;
    ThreadRegistry threads;

    JUCE_DECLARE_NON_COPYABLE (KillStateHandler)
};

} // namespace quor
