#pragma once

#include "core/runtime/PooledUIUpdater.h"
#include "core/runtime/dispatch/DispatchTypes.h"
#include "core/runtime/dispatch/HashedPath.h"

#include <atomic>

namespace quor::dispatch
{

class SourceManager;

/** The root of the dispatch tree of one plug-in instance, owned by the main controller.

    It lists the source managers below it, passes state changes down to them and carries the
    pooled interface updater whose tick drives every asynchronous delivery. It counts every
    dispatch object made for it (managers, sources and listeners), but lists only the managers.

    Construct and destroy it on the message thread. `setState` and the global suspender may be
    used on any thread but the audio thread: they take the manager list's read lock and may flush
    synchronous queues on the calling thread.
*/
class RootObject
{
public:
    /** Base of every dispatch object: it knows its root and has an id. The root must be built
        first; it may go away before its children, which then leave it alone.
    */
    class Child
    {
    public:
        explicit Child (RootObject& rootToUse);
        virtual ~Child();

        virtual HashedId getDispatchId() const = 0;
        virtual bool matchesPath (const HashedPath& path) const;

        /** Null once the root is gone. */
        RootObject* getRoot() const noexcept            { return rootObject.get(); }

    private:
        juce::WeakReference<RootObject> rootObject;

        JUCE_DECLARE_NON_COPYABLE (Child)
    };

    //==============================================================================
    /** Suspends the whole dispatch tree for its lifetime: marks made meanwhile are kept and
        delivered once it ends (the synchronous queues at once, the others on the next tick).

        If the root is already suspended when it starts, it does nothing, and nothing when it ends
        either, so suspenders nest. The reason says why, for whoever reads the code; it changes
        nothing.
    */
    class ScopedGlobalSuspender
    {
    public:
        ScopedGlobalSuspender (RootObject& rootToSuspend, juce::StringRef reason);
        ~ScopedGlobalSuspender();

    private:
        RootObject& root;
        const State previousState;
        const bool suspended;

        JUCE_DECLARE_NON_COPYABLE (ScopedGlobalSuspender)
    };

    //==============================================================================
    static constexpr int numReservedSourceManagers = 200;

    explicit RootObject (PooledUIUpdater* updaterToUse);
    ~RootObject();

    /** Lists the child when it is a source manager; other children are only counted. */
    void addChild (Child* c);
    void removeChild (Child* c);

    /** Hands the state to every source manager, which passes it to the sources on the path. The
        root itself only records the shut-down state.
    */
    void setState (const HashedPath& path, State newState);

    State getState() const noexcept                     { return state.load(); }
    PooledUIUpdater* getUpdater() const noexcept        { return updater; }

    /** The dispatch objects that exist for this root. */
    int getNumChildren() const noexcept                 { return numChildren.load(); }

    int getNumSourceManagers() const;

private:
    std::atomic<State> state { State::running };
    PooledUIUpdater* const updater;
    std::atomic<int> numChildren { 0 };

    juce::ReadWriteLock managerLock;
    juce::Array<SourceManager*> sourceManagers;

    JUCE_DECLARE_WEAK_REFERENCEABLE (RootObject)
    JUCE_DECLARE_NON_COPYABLE (RootObject)
};

/** A dispatch object that takes part in delivery. */
class Queueable : public RootObject::Child
{
public:
    using Child::Child;
};

} // namespace quor::dispatch
