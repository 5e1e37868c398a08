#include "scripting/processors/JavascriptThreadPool.h"

#include "core/controller/CodeHandler.h"
#include "core/controller/KillStateHandler.h"
#include "core/controller/LockHelpers.h"
#include "core/controller/MainController.h"
#include "core/controller/MultiProducerQueue.h"
#include "core/controller/SuspendHelpers.h"
#include "core/controller/ThreadPriority.h"
#include "core/module_model/Processor.h"
#include "scripting/api/GlobalServer.h"
#include "scripting/processors/JavascriptProcessor.h"

namespace quor
{

namespace
{
    using ReturnStatus = MultithreadedQueueHelpers::ReturnStatus;

    constexpr int idleWaitMs = 500;
    constexpr int stopTimeoutMs = 1000;
    constexpr size_t initialQueueCapacity = 1024;

    template <typename Queue>
    void discardAll (Queue& q)
    {
        q.callForEveryElementInQueue ([] (auto&) { return ReturnStatus::SkipFurtherCalls; });
    }
}

//==============================================================================
JavascriptThreadPool::Task::Task (Type t, JavascriptProcessor* p, Function f)
    : type (t), processor (p), function (std::move (f))
{
}

juce::Result JavascriptThreadPool::Task::call (JavascriptThreadPool& pool) const
{
    auto* p = processor.get();

    if (p == nullptr)
        return juce::Result::fail ("Processor deleted");

    if (pool.threadShouldExit())
        return juce::Result::fail ("Aborted");

    if (! function)
        return juce::Result::fail ("invalid function");

    LockHelpers::SafeLock sl (pool.mc, LockHelpers::Type::ScriptLock);

    const auto previousType = pool.currentTaskType.exchange (type);
    auto result = juce::Result::ok();

    try
    {
        result = function (*p);
    }
    catch (const juce::Result& r)
    {
        result = r;
    }
    catch (const juce::String& errorMessage)
    {
        result = juce::Result::fail (errorMessage);
    }

    pool.currentTaskType = previousType;
    return result;
}

//==============================================================================
class JavascriptThreadPool::Pimpl : public juce::Thread
{
public:
    using CompileItem = SuspendHelpers::Suspended<Task, SuspendHelpers::ScopedTicket>;
    using CallbackItem = SuspendHelpers::Suspended<Task, SuspendHelpers::FreeTicket>;

    Pimpl (JavascriptThreadPool& p, MainController* mc)
        : juce::Thread ("Javascript Thread"),
          pool (p),
          server (std::make_unique<GlobalServer> (mc))
    {
    }

    ~Pimpl() override
    {
        server.reset();
        stopThread (-1);
    }

    void run() override
    {
        while (! threadShouldExit())
        {
            pool.executeQueues();
            wait (idleWaitMs);
        }
    }

    JavascriptThreadPool& pool;
    std::unique_ptr<GlobalServer> server;

    MultiProducerQueue<CompileItem> compilationQueue { initialQueueCapacity };
    MultiProducerQueue<CallbackItem> callbackQueue { initialQueueCapacity };
    MultiProducerQueue<CallbackItem> paintQueue { initialQueueCapacity };
};

//==============================================================================
JavascriptThreadPool::JavascriptThreadPool (MainController* mainController)
    : mc (mainController),
      pimpl (std::make_unique<Pimpl> (*this, mainController))
{
}

JavascriptThreadPool::~JavascriptThreadPool()
{
    shutdown();
    pimpl.reset();
}

void JavascriptThreadPool::start (int priority)
{
    pimpl->startThread (ThreadPriority::fromScale (priority));
}

juce::Thread::ThreadID JavascriptThreadPool::getThreadId() const noexcept
{
    return pimpl->getThreadId();
}

bool JavascriptThreadPool::threadShouldExit() const noexcept
{
    return pimpl->threadShouldExit();
}

void JavascriptThreadPool::addJob (Task::Type type, JavascriptProcessor* p, const Task::Function& f)
{
    if (type != Task::Compilation && breakpointSleeping)
        return;

    Task task (type, p, f);
    auto& killState = mc->getKillStateHandler();

    using Thread = ThreadRegistry::TargetThread;

    switch (killState.getCurrentThread())
    {
        case Thread::MessageThread:
            if (killState.hasStarted())
                queueTask (std::move (task));
            else
                task.call (*this);
            break;

        case Thread::SampleLoadingThread:
            if (type == Task::DeferredPaintRoutine)
            {
                queueTask (std::move (task));
            }
            else
            {
                const auto r = task.call (*this);

                if (r.failed())
                    mc->getConsoleHandler().writeToConsole (r.getErrorMessage(), 1, dynamic_cast<Processor*> (p));
            }
            break;

        case Thread::ScriptingThread:
            if (type != currentTaskType.load() && type == Task::DeferredPaintRoutine)
                queueTask (std::move (task));
            else
                task.call (*this);
            break;

        case Thread::AudioThread:
            break;

        case Thread::UnknownThread:
        case Thread::Free:
            queueTask (std::move (task));
            break;
    }
}

void JavascriptThreadPool::queueTask (Task&& t)
{
    switch (t.type)
    {
        case Task::Compilation:
            pimpl->compilationQueue.push (Pimpl::CompileItem (std::move (t), mc));
            break;

        case Task::LowPriorityCallback:
            pimpl->callbackQueue.push (Pimpl::CallbackItem (std::move (t), mc));
            break;

        case Task::DeferredPaintRoutine:
            pimpl->paintQueue.push (Pimpl::CallbackItem (std::move (t), mc));
            break;

        case Task::HighPriorityCallback:
        case Task::numTypes:
            return;
    }

    pimpl->notify();
}

juce::String JavascriptThreadPool::executeQueues()
{
    juce::Array<JavascriptProcessor*> compiled;
    juce::String result;
    auto& killState = mc->getKillStateHandler();

    allowBreakpointWait = true;

    pimpl->compilationQueue.callForEveryElementInQueue ([&] (Pimpl::CompileItem& item)
    {
        discardAll (pimpl->callbackQueue);
        discardAll (pimpl->paintQueue);

        auto r = juce::Result::ok();

        auto compile = [&]
        {
            r = item.work.function ? item.work.call (*this)
                                   : juce::Result::fail ("Invalid function call");
        };

        if (killState.hasStarted())
        {
            // Script lock before audio lock: the order the lock rules allow.
            LockHelpers::SafeLock sl (mc, LockHelpers::Type::ScriptLock);
            killState.callWithVoicesKilled (compile);
        }
        else
        {
            compile();
        }

        result = r.wasOk() ? juce::String() : r.getErrorMessage();
        compiled.addIfNotAlreadyThere (item.work.processor.get());
        return ReturnStatus::ContinueDraining;
    });

    auto runCallbacks = [&] (MultiProducerQueue<Pimpl::CallbackItem>& queue)
    {
        if (result.isNotEmpty())
            return;

        queue.callForEveryElementInQueue ([&] (Pimpl::CallbackItem& item)
        {
            if (compiled.contains (item.work.processor.get()))
                return ReturnStatus::ContinueDraining;

            const auto r = item.work.call (*this);

            if (r.failed())
            {
                result = r.getErrorMessage();
                return ReturnStatus::AbortDraining;
            }

            return ReturnStatus::ContinueDraining;
        });
    };

    runCallbacks (pimpl->callbackQueue);

    if (result.isNotEmpty())
        discardAll (pimpl->paintQueue);

    runCallbacks (pimpl->paintQueue);

    if (result.isNotEmpty())
        discardAll (pimpl->paintQueue);

    return result;
}

void JavascriptThreadPool::shutdown()
{
    const juce::ScopedLock sl (scriptLock);

    pimpl->signalThreadShouldExit();
    pimpl->notify();
    pimpl->waitForThreadToExit (stopTimeoutMs);

    discardAll (pimpl->compilationQueue);
    discardAll (pimpl->callbackQueue);
    discardAll (pimpl->paintQueue);
}

} // namespace quor
