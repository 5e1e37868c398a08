#pragma once

#include "core/controller/MainController.h"
#include "core/controller/MultiProducerQueue.h"
#include "core/controller/SafeFunctionCall.h"
#include "core/controller/SuspendHelpers.h"
#include "sampler/SampleThreadPool.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

namespace quor
{

class FrontendHandler;
class Processor;

/** The controller's sample-loading side: it owns the sample loading thread, the sample lock
    (lock kind `SampleLock`), the project's file handler, the sample clipboard, the disk mode and
    the queue of calls that must run on the sample loading thread while the voices are silenced.

    Owned by the controller, which builds it before the kill-state handler and destroys it while
    the kill-state handler still exists. `killVoicesAndCall` may be called from any thread but the
    audio thread and never waits; the calls run one by one on the sample loading thread, in the
    order in which each thread queued them. Preload listeners are added and removed from any
    thread and told on the message thread. `setDiskMode` runs on the message or scripting thread.
*/
class MainController::SampleManager
{
public:
    /** Told on the message thread when preloading starts and ends. Holds itself by weak
        reference in the sample manager's list, so it need not remove itself.
    */
    class PreloadListener
    {
    public:
        virtual ~PreloadListener();

        virtual void preloadStateChanged (bool isPreloading) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (PreloadListener)
    };

    /** Tells the preload listeners on the message thread, at most once per 30 ms tick however
        often the preload state changed in between. Owned by the sample manager; `triggerUpdate`
        may be called from any thread but the audio thread.
    */
    class PreloadListenerUpdater : private juce::Timer
    {
    public:
        explicit PreloadListenerUpdater (SampleManager& owner);
        ~PreloadListenerUpdater() override;

        void triggerUpdate() noexcept               { pending.exchange (true); }

    private:
        void timerCallback() override;

        SampleManager& sampleManager;
        std::atomic<bool> pending { false };

        JUCE_DECLARE_NON_COPYABLE (PreloadListenerUpdater)
    };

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
        void runQueuedCalls();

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

    //==============================================================================
    /** Queues the function for the sample loading thread together with a kill ticket, so the
        voices fall silent at once, and makes sure the preload job runs before any other job that
        waits in the pool. Never waits for the call.
    */
    void killVoicesAndCall (Processor* module, const SafeFunctionCall::Function& f);

    /** True from the moment a call for the module is queued until it has run. A null module
        matches a call queued without a module or for a module deleted since.
    */
    bool hasPendingFunction (Processor* module) const;

    //==============================================================================
    /** Mode 1 doubles the preload buffers of every sampler, any other mode makes them single.
        The sounds are changed on the sample loading thread with the voices killed; while
        preloading is deferred the samplers are only marked for the next full preload pass.
    */
    void setDiskMode (int mode);

    bool isUsingDoubledPreload() const noexcept                { return doubledPreload.load(); }

    /** Set by every preset load; cleared by the next full preload pass. */
    void setPreloadDeferred (bool shouldBeDeferred) noexcept   { preloadDeferred.store (shouldBeDeferred); }
    bool isPreloadDeferred() const noexcept                    { return preloadDeferred.load(); }

    //==============================================================================
    /** Adds the listener unless it is already there. Any thread. */
    void addPreloadListener (PreloadListener* l);

    /** Removes every entry of the listener; null removes the entries whose listener has died.
        Any thread.
    */
    void removePreloadListener (PreloadListener* l);

    //==============================================================================
    /** "Kill voices..." while the preload job waits for the silence, or the status text of an
        expansion installation; empty otherwise.
    */
    juce::String getPreloadMessage() const;

    /** Any thread but the audio thread. */
    void setPreloadMessage (const juce::String& message);

    /** The progress (0 to 1) of the archive extraction of an expansion installation. Any thread. */
    double getPreloadProgress() const noexcept                 { return preloadProgress.load(); }
    void setPreloadProgress (double newProgress) noexcept      { preloadProgress.store (newProgress); }

    /** True from the first queued call until the preload job has run out of calls, and while a
        preset loads.
    */
    bool isPreloading() const noexcept                         { return preloadActive.load(); }

    /** Sets the preload-active flag; a change is told to the preload listeners on their next
        tick. Any thread but the audio thread.
    */
    void setPreloadActive (bool shouldBeActive) noexcept;

    /** The full preload pass that a preset load arms: when preloading is deferred, clears that
        and refreshes, with their voices killed, the preloads of every sampler marked pending
        meanwhile. Does nothing when preloading is not deferred. Any thread but the audio thread.
    */
    void preloadEverything();

    /** The host's non-realtime switch sets the wanted mode; the block processing applies it to
        the modules and records it as applied. Any thread.
    */
    void setWantsNonRealtime (bool shouldBeNonRealtime) noexcept   { wantsNonRealtime.store (shouldBeNonRealtime); }
    bool isNonRealtimeWanted() const noexcept                      { return wantsNonRealtime.load(); }
    void setAppliedNonRealtime (bool isNonRealtime) noexcept       { appliedNonRealtime.store (isNonRealtime); }
    bool isNonRealtimeApplied() const noexcept                     { return appliedNonRealtime.load(); }

    juce::CriticalSection& getSampleLock() const noexcept      { return sampleLock; }
    SampleThreadPool& getSampleThreadPool() const noexcept     { return *samplePool; }
    PreloadJob& getPreloadJob() noexcept                       { return preloadJob; }

    /** The samples copied in the sample editor, a tree of type "clipboard". Message thread. */
    juce::ValueTree& getSampleClipboard() noexcept            { return sampleClipboard; }

    /** The project's own file handler. */
    FrontendHandler& getProjectHandler() const noexcept        { return *projectHandler; }

private:
    using DeferredCall = SuspendHelpers::Suspended<SafeFunctionCall, SuspendHelpers::ScopedTicket>;

    static constexpr size_t deferredCallCapacity = 8192;

    void removePendingModule (Processor* module);
    void sendPreloadStateToListeners();

    std::atomic<bool> wantsNonRealtime { false }, appliedNonRealtime { false };
    juce::String preloadMessage;
    mutable juce::SpinLock preloadMessageLock;
    mutable juce::CriticalSection sampleLock;
    MainController* mc;
    juce::ValueTree sampleClipboard { "clipboard" };
    std::unique_ptr<SampleThreadPool> samplePool;
    std::atomic<bool> doubledPreload { false };
    std::atomic<bool> preloadDeferred { false };
    PreloadJob preloadJob;
    std::atomic<bool> preloadActive { false };
    std::atomic<double> preloadProgress { 0.0 };

    juce::Array<juce::WeakReference<PreloadListener>> preloadListeners;
    juce::CriticalSection preloadListenerLock;

    // After the listener list, so its timer stops before the list goes.
    PreloadListenerUpdater listenerUpdater { *this };

    // Guards the pending-modules list, which the queuing threads and the sample loading thread
    // both change.
    juce::CriticalSection deferredCallLock;
    MultiProducerQueue<DeferredCall> deferredCalls { deferredCallCapacity };
    juce::Array<juce::WeakReference<Processor>> pendingModules;

    // True while the preload job is queued or running. Whoever sets it queues the job; the job
    // clears it when it runs dry and then looks once more, so a call queued just then is never
    // left behind and the job is never queued twice.
    std::atomic<bool> jobScheduled { false };

    std::unique_ptr<FrontendHandler> projectHandler;

    JUCE_DECLARE_NON_COPYABLE (SampleManager)
};

} // namespace quor
