#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace quor
{

class MainController;

/** The controller's typed locks and the rules for taking them.

    Four recursive critical sections guard the module tree against concurrent work: the script
    thread pool's script lock, the sample manager's sample lock, and the controller's iterator and
    audio locks. They may only be nested in the order `ScriptLock`, `SampleLock`, `IteratorLock`,
    `AudioLock`, and a thread never enters a lock it already holds through these helpers. The
    message thread cannot be locked this way at all.

    `SafeLock` is the scoped way to take one of them; it never throws and never fails: a request
    that breaks the rules goes on without the lock. The checks themselves never wait or allocate.
*/
struct LockHelpers
{
    /** Lock kinds with fixed values. A value above `AudioLock` selects a process-wide spare lock. */
    enum class Type : int
    {
        MessageLock = 0,
        ScriptLock = 1,
        SampleLock = 2,
        IteratorLock = 3,
        AudioLock = 4
    };

    static constexpr int numLockTypes = 5;

    /** Why a typed lock was refused. Thrown by `getLockChecked`, caught by `SafeLock` and by the
        script language's lock statement.
    */
    struct BadLockException
    {
        enum class Error : int
        {
            LockedBySameThread = 0,
            WhyULockMessageThread = 1,
            MessageThreadIsLocked = 2,
            PossibleDeadlock = 3,
            SampleLockWhileIterating = 4
        };

        /** "Error at acquiring <lock kind>: <error>". */
        juce::String getErrorMessage() const;

        Type lockType;
        Error error;
    };

    static const char* getLockName (Type t) noexcept;
    static const char* getErrorName (BadLockException::Error e) noexcept;

    /** True when the calling thread holds the lock: for `MessageLock`, when it is the message
        thread or holds JUCE's message manager lock.
    */
    static bool isLockedBySameThread (const MainController* mc, Type t) noexcept;

    /** Returns the lock of the given kind, or throws `BadLockException` when taking it here would
        break the rules. It does not enter the lock.
    */
    static juce::CriticalSection& getLockChecked (const MainController* mc, Type t);

    /** Takes a typed lock for the lifetime of the object.

        Callers pass as `useRealLock` whether the module they work on is part of the running module
        tree; when it is not, nothing is locked. A thread that already holds the lock does not lock
        it again, and a request that breaks the order is silently skipped.
    */
    class SafeLock
    {
    public:
        SafeLock (MainController* mc, Type t, bool useRealLock = true);
        ~SafeLock();

    private:
        MainController* mc;
        Type type;
        bool locked = false;
        juce::CriticalSection* lock = nullptr;

        JUCE_DECLARE_NON_COPYABLE (SafeLock)
    };
};

} // namespace quor
