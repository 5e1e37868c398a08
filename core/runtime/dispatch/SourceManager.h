#pragma once

#include "core/runtime/PooledUIUpdater.h"
#include "core/runtime/dispatch/Suspendable.h"

namespace quor::dispatch
{

class Source;

/** Groups the sources of one kind (the main controller has one manager for the module sources
    and one for the custom automation values) and delivers their asynchronous changes.

    On every tick of the root's pooled updater, every 30 ms on the message thread, it flushes the
    early asynchronous and then the asynchronous queues of all its running sources, so one tick
    delivers the synchronous leftovers, then the early asynchronous, then the asynchronous events.

    Built after the root, on the message thread; sources add and remove themselves. The source
    list is guarded by a read-write lock: reads for flushing and state changes, writes for adding
    and removing. Not for the audio thread.
*/
class SourceManager : public Suspendable,
                      public PooledUIUpdater::SimpleTimer
{
public:
    SourceManager (RootObject& root, const HashedId& managerId);
    ~SourceManager() override;

    HashedId getDispatchId() const override             { return dispatchId; }

    /** Level 0 of the path matches the manager's id. */
    bool matchesPath (const HashedPath& path) const override;

    /** Passes the state to every source, if the path matches this manager. */
    void setState (const HashedPath& path, State newState) override;

    void timerCallback() override;

    void addSource (Source* s);
    void removeSource (Source* s);

    /** Flushes every slot sender of every running source with the dispatch type. */
    void flush (DispatchType t);

    int getNumSources() const;

private:
    const HashedId dispatchId;
    std::atomic<State> ownState { State::running };

    juce::ReadWriteLock sourceLock;
    juce::Array<Source*> sources;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SourceManager)
    JUCE_DECLARE_NON_COPYABLE (SourceManager)
};

} // namespace quor::dispatch
