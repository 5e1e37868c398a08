#include "core/controller/SampleManager.h"

#include "core/controller/DebugLogger.h"
#include "core/controller/KillStateHandler.h"
#include "core/module_model/Processor.h"
#include "core/module_model/ProcessorIterator.h"
#include "modules/sound_generators/ModulatorSynthChain.h"
#include "resources/FrontendHandler.h"
#include "sampler/ModulatorSampler.h"

namespace quor
{

namespace
{
    constexpr int firstStopTimeoutMs = 5000;
    constexpr int secondStopTimeoutMs = 2000;
    constexpr int listenerIntervalMs = 30;
}

//==============================================================================
MainController::SampleManager::PreloadListener::~PreloadListener()
{
    masterReference.clear();
}

//==============================================================================
MainController::SampleManager::PreloadListenerUpdater::PreloadListenerUpdater (SampleManager& owner)
    : sampleManager (owner)
{
    startTimer (listenerIntervalMs);
}

MainController::SampleManager::PreloadListenerUpdater::~PreloadListenerUpdater()
{
    stopTimer();
}

void MainController::SampleManager::PreloadListenerUpdater::timerCallback()
{
    if (pending.exchange (false))
        sampleManager.sendPreloadStateToListeners();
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
    // A run that a caller queued just as the previous one cleared the flag sets it again.
    sampleManager.setPreloadActive (true);

    bool handedOver = false;

    for (;;)
    {
        runQueuedCalls();

        if (shouldStop())
            break;

        // Whoever queues a call after this exchange queues the job again; a call that came in
        // before it is still in the queue, and this run takes it unless another caller has
        // already queued the job for it.
        sampleManager.jobScheduled.exchange (false);

        if (sampleManager.deferredCalls.getNumApprox() == 0)
            break;

        if (sampleManager.jobScheduled.exchange (true))
        {
            handedOver = true;
            break;
        }
    }

    progress = 0.0;

    // The run queued meanwhile goes on preloading.
    if (! handedOver)
        sampleManager.setPreloadActive (false);

    return Status::Finished;
}

void MainController::SampleManager::PreloadJob::runQueuedCalls()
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

        // A cancelled call must not hold up the calls behind it: they keep the voices silent
        // until they have run.
        if (status == SafeFunctionCall::Status::cancelled)
        {
            auto* module = call.work.getModule();
            mc->getDebugLogger().logMessage ("A call on the sample loading thread was cancelled"
                                             + (module != nullptr ? " (" + module->getId() + ")" : juce::String()));
        }

        return shouldStop() ? ReturnStatus::AbortDraining : ReturnStatus::ContinueDraining;
    });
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

    {
        const juce::ScopedLock sl (preloadListenerLock);
        preloadListeners.clear();
    }

    preloadJob.requestStop();
    samplePool->stop (secondStopTimeoutMs);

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

    setPreloadActive (true);

    if (jobScheduled.exchange (true))
        return;

    // Kill calls run before any sample loading that waits in the pool, which stays queued.
    if (! samplePool->threadShouldExit())
        preloadJob.clearStopRequest();

    samplePool->addJobFirst (&preloadJob);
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

//==============================================================================
void MainController::SampleManager::setDiskMode (int mode)
{
    const bool doubled = mode == 1;

    if (doubledPreload.exchange (doubled) == doubled)
        return;

    auto* root = mc->getMainSynthChain();

    if (root == nullptr)
        return;

    const int multiplier = doubled ? 2 : 1;
    Processor::Iterator<ModulatorSampler> it (root);

    while (auto* sampler = it.getNextProcessor())
    {
        if (sampler->getPreloadMultiplier() == multiplier)
            continue;

        sampler->setPreloadMultiplier (multiplier);

        const bool hasSounds = sampler->getNumSounds() > 0;
        const bool deferred = isPreloadDeferred();

        if (hasSounds && deferred)
            sampler->markPreloadSizesForRefresh();

        // The sounds may be playing: they are only touched with the voices killed.
        sampler->killAllVoicesAndCall ([hasSounds, deferred] (ModulatorSampler& s)
        {
            {
                const juce::ScopedLock sl (s.getSamplerLock());
                const auto soundPreloadSize = s.getPreloadMultiplier() * s.getPreloadSize();
                const auto lazy = s.isUsingLazyLoading();

                for (int i = 0; i < s.getNumSounds(); ++i)
                {
                    auto* sound = s.getSound (i);
                    sound->resetPreloadState();
                    sound->setPreloadSize (soundPreloadSize);
                    sound->setPlayFromPurger (lazy);
                }
            }

            if (hasSounds && ! deferred)
                s.refreshPreloadSizes();

            s.refreshMemoryUsage();
        });
    }
}

void MainController::SampleManager::preloadEverything()
{
    if (! preloadDeferred.exchange (false))
        return;

    mc->getKillStateHandler().checkThreadAccess();

    auto* root = mc->getMainSynthChain();

    if (root == nullptr)
        return;

    Processor::Iterator<ModulatorSampler> it (root);

    while (auto* sampler = it.getNextProcessor())
    {
        if (sampler->isPreloadRefreshPending())
            sampler->killAllVoicesAndCall ([] (ModulatorSampler& s) { s.refreshPreloadSizes(); });
    }
}

//==============================================================================
void MainController::SampleManager::addPreloadListener (PreloadListener* l)
{
    const juce::ScopedLock sl (preloadListenerLock);

    for (const auto& existing : preloadListeners)
        if (existing.get() == l)
            return;

    preloadListeners.add (l);
}

void MainController::SampleManager::removePreloadListener (PreloadListener* l)
{
    const juce::ScopedLock sl (preloadListenerLock);

    for (int i = preloadListeners.size(); --i >= 0;)
        if (preloadListeners.getReference (i).get() == l)
            preloadListeners.remove (i);
}

void MainController::SampleManager::sendPreloadStateToListeners()
{
    juce::Array<juce::WeakReference<PreloadListener>> listeners;

    {
        const juce::ScopedLock sl (preloadListenerLock);
        listeners = preloadListeners;
    }

    const auto isActive = preloadActive.load();

    for (auto& l : listeners)
        if (auto* listener = l.get())
            listener->preloadStateChanged (isActive);
}

//==============================================================================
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
    if (preloadActive.exchange (shouldBeActive) != shouldBeActive)
        listenerUpdater.triggerUpdate();
}

} // namespace quor
