#include "core/controller/SampleManager.h"

#include "core/controller/KillStateHandler.h"
#include "core/module_model/Processor.h"
#include "resources/FrontendHandler.h"

namespace quor
{

namespace
{
    constexpr int firstStopTimeoutMs = 5000;
}

//==============================================================================
MainController::SampleManager::PreloadJob::PreloadJob (MainController* mainController, SampleManager& owner)
    : SampleThreadPool::Job ("Internal Preloading"),
      mc (mainController),
      sampleManager (owner)
{
}

bool MainController::SampleManager::PreloadJob::shouldStop() const noexcept
{
    if (isStopRequested())
        return true;

    auto* lastPool = getPool();
    return lastPool != nullptr && lastPool->threadShouldExit();
}

SampleThreadPool::Job::Status MainController::SampleManager::PreloadJob::runJob()
{
    using ReturnStatus = MultithreadedQueueHelpers::ReturnStatus;

    auto& killStateHandler = mc->getKillStateHandler();

    // Each call keeps its own ticket until it has run, so the voices stay silent across a whole
    // series of calls and fade in once after the last.
    sampleManager.deferredCalls.callForEveryElementInQueue ([&] (DeferredCall& call)
    {
        auto status = SafeFunctionCall::Status::OK;

        sampleManager.setPreloadMessage ("Kill voices...");

        killStateHandler.callWithVoicesKilled ([&]
        {
            sampleManager.setPreloadMessage ({});
            status = call.work.call();
        });

        sampleManager.removePendingModule (call.work.getModule());
        sampleManager.numQueuedCalls.fetch_sub (1);

        if (shouldStop() || status == SafeFunctionCall::Status::cancelled)
            return ReturnStatus::AbortDraining;

        return ReturnStatus::ContinueDraining;
    });

    progress = 0.0;
    sampleManager.setPreloadActive (false);

    return Status::Finished;
}

//==============================================================================
MainController::SampleManager::SampleManager (MainController* mainController)
    : mc (mainController),
      samplePool (std::make_unique<SampleThreadPool>()),
      preloadJob (mainController, *this),
      projectHandler (std::make_unique<FrontendHandler> (mainController))
{
}

MainController::SampleManager::~SampleManager()
{
    preloadJob.requestStop();
    samplePool->stop (firstStopTimeoutMs);

    deferredCalls.callForEveryElementInQueue ([] (DeferredCall&)
    {
        return MultithreadedQueueHelpers::ReturnStatus::SkipFurtherCalls;
    });

    samplePool.reset();
}

//==============================================================================
void MainController::SampleManager::killVoicesAndCall (Processor* module, const SafeFunctionCall::Function& f)
{
    DeferredCall call (SafeFunctionCall (module, f), mc);

    // The pending entry goes in before the call can be taken, so the job always finds it.
    {
        const juce::ScopedLock sl (deferredCallLock);
        pendingModules.add (module);
    }

    deferredCalls.push (std::move (call));
    const auto numCallsBefore = numQueuedCalls.fetch_add (1);

    setPreloadActive (true);

    if (numCallsBefore != 0 && (preloadJob.isQueued() || preloadJob.isRunning()))
        return;

    // Kill calls run before any sample loading that waits in the pool.
    samplePool->clearPendingTasks();
    preloadJob.clearStopRequest();
    samplePool->addJob (&preloadJob);
}

bool MainController::SampleManager::hasPendingFunction (Processor* module) const
{
    const juce::ScopedLock sl (deferredCallLock);

    for (const auto& p : pendingModules)
        if (p.get() == module)
            return true;

    return false;
}

void MainController::SampleManager::removePendingModule (Processor* module)
{
    const juce::ScopedLock sl (deferredCallLock);

    for (int i = 0; i < pendingModules.size(); ++i)
    {
        if (pendingModules.getReference (i).get() == module)
        {
            pendingModules.remove (i);
            return;
        }
    }
}

juce::String MainController::SampleManager::getPreloadMessage() const
{
    const juce::SpinLock::ScopedLockType sl (preloadMessageLock);
    return preloadMessage;
}

void MainController::SampleManager::setPreloadMessage (const juce::String& message)
{
    const juce::SpinLock::ScopedLockType sl (preloadMessageLock);
    preloadMessage = message;
}

void MainController::SampleManager::setPreloadActive (bool shouldBeActive) noexcept
{
    preloadActive.exchange (shouldBeActive);
}

} // namespace quor
