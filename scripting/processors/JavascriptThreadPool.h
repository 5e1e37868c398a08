#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>

namespace quor
{

class JavascriptProcessor;
class MainController;

/** The scripting thread of a plug-in instance: one worker thread, "Javascript Thread", that
    compiles scripts and runs script work that must neither run on the audio thread nor block the
    message thread.

    Owned by the main controller, which starts the thread once it is built. `addJob` may be called
    from any thread and decides by the calling thread whether a task runs at once or is queued
    (on an audio thread it does nothing); queued work runs on the pool's thread in a fixed order:
    compilations (with the voices killed), then callbacks, then deferred paint work. Every task runs
    under the script lock, which this pool owns.
*/
class JavascriptThreadPool
{
public:
    /** One unit of script work for one script processor. */
    struct Task
    {
        enum Type : int
        {
            Compilation = 0,
            HighPriorityCallback,
            LowPriorityCallback,
            DeferredPaintRoutine,
            numTypes
        };

        using Function = std::function<juce::Result (JavascriptProcessor&)>;

        Task() = default;
        Task (Type t, JavascriptProcessor* p, Function f);

        /** Runs the task on the calling thread under the script lock. */
        juce::Result call (JavascriptThreadPool& pool) const;

        Type type = Compilation;
        juce::WeakReference<JavascriptProcessor> processor;
        Function function;
    };

    explicit JavascriptThreadPool (MainController* mc);
    ~JavascriptThreadPool();

    /** Starts the pool's thread with the given priority (0 to 10). */
    void start (int priority);

    /** Runs the task now or queues it for the pool's thread, depending on the calling thread. */
    void addJob (Task::Type type, JavascriptProcessor* p, const Task::Function& f);

    /** Stops the thread (waiting up to a second) and discards every queued task, giving back the
        kill tickets of queued compilations.
    */
    void shutdown();

    /** The script lock: a recursive critical section. */
    juce::CriticalSection& getLock() const noexcept   { return scriptLock; }

    juce::Thread::ThreadID getThreadId() const noexcept;

    /** The type of the task that is running, on whichever thread runs it. */
    Task::Type getCurrentTaskType() const noexcept    { return currentTaskType.load(); }

    bool threadShouldExit() const noexcept;

    /** Set while a script on the scripting thread waits at a breakpoint: only compilations are
        accepted then.
    */
    void setBreakpointSleeping (bool isSleeping) noexcept     { breakpointSleeping = isSleeping; }
    bool isBreakpointSleeping() const noexcept               { return breakpointSleeping.load(); }

    /** Cleared by every compile request and by the audio thread's kill handling; a script waits at
        a breakpoint only while it is set.
    */
    void setAllowBreakpointWait (bool shouldAllow) noexcept  { allowBreakpointWait = shouldAllow; }
    bool canWaitAtBreakpoint() const noexcept                { return allowBreakpointWait.load(); }

    /** Runs every queue once, in order, on the calling thread; returns the text of the last error.
        The pool's thread does this in its loop.
    */
    juce::String executeQueues();

private:
    class Pimpl;

    void queueTask (Task&& t);

    mutable juce::CriticalSection scriptLock;
    MainController* mc;
    std::atomic<Task::Type> currentTaskType { Task::Compilation };
    std::atomic<bool> breakpointSleeping { false };
    std::atomic<bool> allowBreakpointWait { true };
    std::unique_ptr<Pimpl> pimpl;

    JUCE_DECLARE_NON_COPYABLE (JavascriptThreadPool)
};

} // namespace quor
