#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace quor
{

/** An object whose functions the controller's lock-free dispatcher runs on the message thread.

    A queued function holds the object only by weak reference: once the object is destroyed the
    reference reads as dead and the dispatcher skips the function. The weak-reference holder is
    created in the constructor, so taking a weak reference later (on any thread, the audio thread
    included) never allocates and never races with another thread doing the same.

    Derived classes are constructed and destroyed on one thread, normally the message thread; a
    derived class destroyed elsewhere clears `masterReference` at the start of its own destructor.
*/
class Dispatchable
{
public:
    /** What a dispatched function reports back to the dispatcher. */
    enum class Status : int
    {
        Done = 0,           // the work is finished
        NotDoneYet = 1,     // the state of a new job; returned from an immediate call it queues the job
        Abort = 2,          // stop draining the dispatcher's queue for this tick
        Cancelled = 3       // the job is skipped without calling its function
    };

    using Function = std::function<Status (Dispatchable*)>;

    Dispatchable()              { masterReference.getSharedPointer (this); }
    virtual ~Dispatchable()     { masterReference.clear(); }

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (Dispatchable)
    JUCE_DECLARE_NON_COPYABLE (Dispatchable)
};

} // namespace quor
