#include "sampler/SampleThreadPool.h"

#include "core/controller/ThreadPriority.h"

#include <concurrentqueue/concurrentqueue.h>
#include <concurrentqueue/lightweightsemaphore.h>

#include <array>
#include <new>
#include <utility>

namespace quor
{

namespace
{
    constexpr int threadPriority = 9;
    constexpr size_t blockSize = 512;
    constexpr size_t numInitialBlocks = 18;
    constexpr std::int64_t idleWaitMicroseconds = 500 * 1000;
}

//==============================================================================
/** The queue of waiting jobs: first in, first out across all producing threads, so a job that
    runs again really goes behind everything queued before it.

    A linked list of nodes in which a producer links its node with one atomic exchange of the
    tail (never waiting), and one consumer at a time unlinks from the head. Nodes come from a
    free list that is filled with 18 blocks of 512 nodes up front; only when that runs dry does a
    producer allocate another block.
*/
class SampleThreadPool::JobQueue
{
public:
    JobQueue()
        : freeNodes (numInitialBlocks * blockSize)
    {
        for (size_t i = 0; i < numInitialBlocks; ++i)
            addBlock (nullptr);

        head = takeFreeNode();
        tail = head;
    }

    ~JobQueue()
    {
        for (auto* b = blocks.load(); b != nullptr;)
            delete std::exchange (b, b->nextBlock);
    }

    /** Any thread. False when no node could be allocated. */
    bool push (const juce::WeakReference<Job>& job)
    {
        auto* node = takeFreeNode();

        if (node == nullptr)
            return false;

        node->job = job;
        node->next.store (nullptr);

        auto* previous = tail.exchange (node);
        previous->next.store (node);
        return true;
    }

    /** One consuming thread at a time. */
    bool pop (juce::WeakReference<Job>& job)
    {
        auto* next = head->next.load();

        if (next == nullptr)
            return false;

        job = std::move (next->job);

        freeNodes.enqueue (std::exchange (head, next));
        return true;
    }

private:
    struct Node
    {
        std::atomic<Node*> next { nullptr };
        juce::WeakReference<Job> job;
    };

    struct Block
    {
        std::array<Node, blockSize> nodes;
        Block* nextBlock = nullptr;
    };

    /** Adds a block's nodes to the free list and returns the one held back, if asked to. */
    Node* addBlock (Node** nodeToKeep)
    {
        auto* block = new (std::nothrow) Block();

        if (block == nullptr)
            return nullptr;

        block->nextBlock = blocks.load();

        while (! blocks.compare_exchange_weak (block->nextBlock, block))
            ;

        size_t first = 0;

        if (nodeToKeep != nullptr)
            *nodeToKeep = &block->nodes[first++];

        for (auto i = first; i < blockSize; ++i)
            freeNodes.enqueue (&block->nodes[i]);

        return nodeToKeep != nullptr ? *nodeToKeep : nullptr;
    }

    Node* takeFreeNode()
    {
        Node* node = nullptr;

        if (freeNodes.try_dequeue (node))
            return node;

        return addBlock (&node);
    }

    moodycamel::ConcurrentQueue<Node*> freeNodes;
    std::atomic<Block*> blocks { nullptr };
    std::atomic<Node*> tail { nullptr };
    Node* head = nullptr;

    JUCE_DECLARE_NON_COPYABLE (JobQueue)
};

//==============================================================================
SampleThreadPool::Job::Job (const juce::String& name)
    : jobName (name)
{
    // The weak-reference holder is made here, so that `addJob` on the audio thread never has to
    // allocate it and two threads adding the job at once never race to create it.
    masterReference.getSharedPointer (this);
}

SampleThreadPool::Job::~Job()
{
    masterReference.clear();
}

//==============================================================================
struct SampleThreadPool::State
{
    juce::CriticalSection lock;
    JobQueue urgentJobs, pendingJobs;
    std::atomic<Job*> currentlyRunningJob { nullptr };

    // Wakes the idle thread. Signalling is an atomic increment plus, only when the thread
    // sleeps, one semaphore post: no lock, so the audio thread may add jobs.
    moodycamel::LightweightSemaphore wakeUp { 0, 0 };
};

SampleThreadPool::SampleThreadPool()
    : juce::Thread ("Sample Loading Thread"),
      state (std::make_unique<State>())
{
    startThread (ThreadPriority::fromScale (threadPriority));
}

SampleThreadPool::~SampleThreadPool()
{
    stop (1000);
}

void SampleThreadPool::addJob (Job* job)
{
    jassert (job != nullptr);

    job->queued.fetch_add (1);

    if (state->pendingJobs.push (juce::WeakReference<Job> (job)))
        state->wakeUp.signal();
    else
        job->queued.fetch_sub (1);
}

void SampleThreadPool::addJobFirst (Job* job)
{
    jassert (job != nullptr);

    job->queued.fetch_add (1);

    if (state->urgentJobs.push (juce::WeakReference<Job> (job)))
        state->wakeUp.signal();
    else
        job->queued.fetch_sub (1);
}

void SampleThreadPool::clearPendingTasks()
{
    const juce::ScopedLock sl (state->lock);

    juce::WeakReference<Job> entry;

    while (state->urgentJobs.pop (entry) || state->pendingJobs.pop (entry))
    {
        if (auto* job = entry.get())
        {
            job->queued.fetch_sub (1);
            job->stopRequested.exchange (true);
        }
    }
}

SampleThreadPool::Job* SampleThreadPool::getCurrentlyRunningJob() const noexcept
{
    return state->currentlyRunningJob.load();
}

bool SampleThreadPool::stop (int timeoutMilliseconds)
{
    signalThreadShouldExit();
    state->wakeUp.signal();

    if (waitForThreadToExit (timeoutMilliseconds))
        return true;

    waitForThreadToExit (-1);
    return false;
}

void SampleThreadPool::run()
{
    while (! threadShouldExit())
    {
        {
            // Taking the entry under the lock means that `clearPendingTasks` either removes a job
            // or sees it run to its end, never a job that is about to start.
            const juce::ScopedLock sl (state->lock);

            juce::WeakReference<Job> entry;

            if (state->urgentJobs.pop (entry) || state->pendingJobs.pop (entry))
            {
                if (auto* job = entry.get())
                {
                    state->currentlyRunningJob.exchange (job);
                    job->pool.exchange (this);
                    job->running.exchange (true);

                    const auto status = job->runJob();

                    job->running.exchange (false);

                    if (status == Job::Status::RunAgain)
                    {
                        if (state->pendingJobs.push (entry))
                            state->wakeUp.signal();
                    }
                    else if (status == Job::Status::Finished)
                    {
                        job->queued.fetch_sub (1);
                    }

                    state->currentlyRunningJob.exchange (nullptr);
                }

                continue;
            }
        }

        state->wakeUp.wait (idleWaitMicroseconds);
    }
}

} // namespace quor
