#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace quor
{

/** The base of every module of the module tree.

    Modules are owned by their parent's chains and destroyed on the message thread. Deferred work
    and pending-call lists hold them by weak reference; the weak-reference holder exists from
    construction, so taking a weak reference on any thread never allocates or races. The on-air and
    marked-for-deletion flags are atomic and may be read from any thread.
*/
class Processor
{
public:
    Processor();
    virtual ~Processor();

    virtual int getNumChildProcessors() const         { return 0; }
    virtual Processor* getChildProcessor (int index)  { juce::ignoreUnused (index); return nullptr; }

    /** True while the module is part of the running module tree. */
    bool isOnAir() const noexcept                     { return onAir.load(); }

    /** Sets the on-air flag of this module and, recursively, all its children. */
    void setIsOnAir (bool isBeingProcessedInAudioThread);

    /** Set on a module and, recursively, all its children before they are deleted: deferred
        calls on a marked module no longer run.
    */
    void setMarkedForDeletion();
    bool isMarkedForDeletion() const noexcept         { return markedForDeletion.load(); }

private:
    std::atomic<bool> onAir { false };
    std::atomic<bool> markedForDeletion { false };

    JUCE_DECLARE_WEAK_REFERENCEABLE (Processor)
    JUCE_DECLARE_NON_COPYABLE (Processor)
};

} // namespace quor
