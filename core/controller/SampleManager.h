#pragma once

#include "core/controller/MainController.h"
#include "core/controller/MultiProducerQueue.h"
#include "core/controller/SafeFunctionCall.h"
#include "core/controller/SuspendHelpers.h"
#include "sampler/SampleThreadPool.h"

#include <atomic>
#include <memory>

namespace quor
{

class FrontendHandler;
class Processor;

/** The controller's sample-loading side: it owns the sample loading thread, the sample lock
    (lock kind `SampleLock`) and the queue of calls that must run on the sample loading thread
    while the voices are silenced.

    Owned by the controller, which builds it before the kill-state handler and destroys it while
    the kill-state handler still exists. `killVoicesAndCall` may be called from any thread but the
    audio thread; the calls run one by one on the sample loading thread, in the order in which each
    thread queued them.
*/
class MainController::SampleManager
{
public:
    /** The job, "Internal Preloading", that runs the queued calls on the sample loading thread.
        Owned by the sample manager; run only by its thread pool.
    */
    class PreloadJob : public SampleThreadPool::Job
    {
    public:
        PreloadJob (MainController* mc, SampleManager& owner);

        Status runJob() override;

        /** The preload progress, 0 when no preload runs. */
        double getProgress() const noexcept     { return progress.load(); }

    private:
        bool shouldStop() const noexcept;

        MainController* mc;
        SampleManager& sampleManager;
        std::atomic<double> progress { 0.0 };

        JUCE_DECLARE_NON_COPYABLE (PreloadJob)
    };

    explicit SampleManager (MainController* mc);

    /** Stops the preload job, joins the sample loading thread and discards the calls still
        queued without running them, which releases their kill tickets.
    */
    ~SampleManager();

    /** Queues the function for the sample loading thread together with a kill ticket, so the
        voices fall silent at once, and makes sure the preload job runs. Never waits for the call.
    */
    void killVoicesAndCall (Processor* module, const SafeFunctionCall::Function& f);

    /** True from the moment a call for the module is queued until it has run. A null module
        matches a call queued without a module or for a module deleted since.
    */
    bool hasPendingFunction (Processor* module) const;

    /** "Kill voices..." while the preload job waits for the silence, or the status text of an
        expansion installation; empty otherwise.
    */
    juce::String getPreloadMessage() const;

    /** Any thread but the audio thread. */
    void setPreloadMessage (const juce::String& message);

    /** The progress (0 to 1) of the archive extraction of an expansion installation. Any thread. */
    double getPreloadProgress() const noexcept                 { return preloadProgress.load(); }
    void setPreloadProgress (double newProgress) noexcept      { preloadProgress.store (newProgress); }

    /** True from the first queued call until the preload job has run out of calls. */
    bool isPreloading() const noexcept                         { return preloadActive.load(); }

    juce::CriticalSection& getSampleLock() const noexcept      { return sampleLock; }
    SampleThreadPool& getSampleThreadPool() const noexcept     { return *samplePool; }
    PreloadJob& getPreloadJob() noexcept                       { return preloadJob; }

    /** The project's own file handler. */
    FrontendHandler& getProjectHandler() const noexcept        { return *projectHandler; }

private:
    using DeferredCall = SuspendHelpers::Suspended<SafeFunctionCall, SuspendHelpers::ScopedTicket>;

    static constexpr size_t deferredCallCapacity = 8192;

    void setPreloadActive (bool shouldBeActive) noexcept;
    void removePendingModule (Processor* module);

    juce::String preloadMessage;
    mutable juce::SpinLock preloadMessageLock;
    mutable juce::CriticalSection sampleLock;
    MainController* mc;
    std::unique_ptr<SampleThreadPool> samplePool;
    PreloadJob preloadJob;
    std::atomic<bool> preloadActive { false };
    std::atomic<double> preloadProgress { 0.0 };

    // Guards the pending-modules list, which the queuing threads and the sample loading thread
    // both change.
    juce::CriticalSection deferredCallLock;
    MultiProducerQueue<DeferredCall> deferredCalls { deferredCallCapacity };
    juce::Array<juce::WeakReference<Processor>> pendingModules;

    // Calls queued and not yet run. The caller that raises it from 0 starts the job, so a call
    // that arrives while the job is finishing its last run is never left behind.
    std::atomic<int> numQueuedCalls { 0 };

    std::unique_ptr<FrontendHandler> projectHandler;

    JUCE_DECLARE_NON_COPYABLE (SampleManager)
};

} // namespace quor
