#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

namespace quor
{

/** The one background thread, "Sample Loading Thread", on which all disk work of the sampler
    runs: the read-ahead of streaming voices, the release of file handles, the controller's
    preload and its deferred calls.

    It is one thread, not a pool: jobs run one after another, each under the pool's lock; those
    added with `addJobFirst` go before all others, and each kind runs in the order in which it was
    queued. One exists per plug-in instance, owned by the controller's sample manager; the thread
    starts in the constructor and is joined by `stop` or the destructor.

    `addJob` and `addJobFirst` may be called from any thread, the audio thread included: they
    take no lock and allocate only when the preallocated queues (18 blocks of 512 entries each)
    must grow, or when a thread queues its very first job. `clearPendingTasks` waits for a
    running job to return.
*/
class SampleThreadPool : public juce::Thread
{
public:
    /** The base of everything the pool runs. The pool holds jobs only by weak reference; their
        owners keep them and may destroy them while they wait in the queue, but not while they
        run.
    */
    class Job
    {
    public:
        enum class Status : int
        {
            Finished = 0,   // done: the job is no longer queued
            RunAgain = 1    // put at the end of the queue again, still queued
        };

        explicit Job (const juce::String& name);
        virtual ~Job();

        /** Called on the pool's thread. A result other than `Finished` or `RunAgain` leaves the
            job out of the queue, still marked queued.
        */
        virtual Status runJob() = 0;

        const juce::String& getName() const noexcept       { return jobName; }

        /** True while the job waits in the queue or runs from it. A job added again while it
            runs stays queued after that run.
        */
        bool isQueued() const noexcept                     { return queued.load() > 0; }
        bool isRunning() const noexcept                    { return running.load(); }

        /** Set by `clearPendingTasks` for every job it takes out of the queue; jobs poll it. */
        bool isStopRequested() const noexcept              { return stopRequested.load(); }
        void requestStop() noexcept                        { stopRequested.exchange (true); }

        /** Called by the owner when it resets the job. */
        void clearStopRequest() noexcept                   { stopRequested.exchange (false); }

        /** The pool that ran the job last, or null. */
        SampleThreadPool* getPool() const noexcept         { return pool.load(); }

    private:
        friend class SampleThreadPool;

        // How many queue entries refer to the job, the one being run included.
        std::atomic<int> queued { 0 };
        std::atomic<bool> running { false };
        std::atomic<bool> stopRequested { false };
        std::atomic<SampleThreadPool*> pool { nullptr };
        const juce::String jobName;

        JUCE_DECLARE_WEAK_REFERENCEABLE (Job)
        JUCE_DECLARE_NON_COPYABLE (Job)
    };

    /** Starts the thread at priority 9 on the framework's scale. */
    SampleThreadPool();

    /** Joins the thread. */
    ~SampleThreadPool() override;

    /** Marks the job queued, appends it to the queue and wakes the thread. Does not check whether
        the job is queued already: a job added twice runs twice.
    */
    void addJob (Job* job);

    /** Like `addJob`, but the job runs before every job that waits in the ordinary queue (after
        the running one, and after jobs added with this call before it). Nothing waiting is
        dropped.
    */
    void addJobFirst (Job* job);

    /** Takes every waiting job out of both queues; each still alive loses its queued mark and
        gets its stop request set. Waits for a running job to return first.
    */
    void clearPendingTasks();

    /** The job whose `runJob` is executing, or null. */
    Job* getCurrentlyRunningJob() const noexcept;

    /** Asks the thread to exit and waits for it. A running job is never killed: if it has not
        returned within the timeout, this keeps waiting for it and returns false.
    */
    bool stop (int timeoutMilliseconds);

private:
    void run() override;

    class JobQueue;
    struct State;
    std::unique_ptr<State> state;

    JUCE_DECLARE_NON_COPYABLE (SampleThreadPool)
};

} // namespace quor
