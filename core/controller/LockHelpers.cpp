#include "core/controller/LockHelpers.h"

#include "core/controller/KillStateHandler.h"
#include "core/controller/MainController.h"
#include "core/controller/SampleManager.h"
#include "scripting/processors/JavascriptThreadPool.h"

#include <juce_events/juce_events.h>

namespace quor
{

namespace
{
    bool otherThreadHoldsMessageManagerLock() noexcept
    {
        auto* mm = juce::MessageManager::getInstanceWithoutCreating();
        return mm != nullptr && ! mm->isThisTheMessageThread() && mm->currentThreadHasLockedMessageManager();
    }

    /** Kinds above the audio lock share one lock that nothing else uses. */
    juce::CriticalSection& getSpareLock()
    {
        static juce::CriticalSection spareLock;
        return spareLock;
    }

    const LockHolderTable& getHolders (const MainController* mc) noexcept
    {
        return mc->getKillStateHandler().getLockHolders();
    }
}

const char* LockHelpers::getLockName (Type t) noexcept
{
    switch (t)
    {
        case Type::MessageLock:  return "MessageLock";
        case Type::ScriptLock:   return "ScriptLock";
        case Type::SampleLock:   return "SampleLock";
        case Type::IteratorLock: return "IteratorLock";
        case Type::AudioLock:    return "AudioLock";
    }

    return "";
}

const char* LockHelpers::getErrorName (BadLockException::Error e) noexcept
{
    using Error = BadLockException::Error;

    switch (e)
    {
        case Error::LockedBySameThread:       return "LockedBySameThread";
        case Error::WhyULockMessageThread:    return "WhyULockMessageThread";
        case Error::MessageThreadIsLocked:    return "MessageThreadIsLocked";
        case Error::PossibleDeadlock:         return "PossibleDeadlock";
        case Error::SampleLockWhileIterating: return "SampleLockWhileIterating";
    }

    return "";
}

juce::String LockHelpers::BadLockException::getErrorMessage() const
{
    juce::String s ("Error at acquiring ");
    s << getLockName (lockType) << ": " << getErrorName (error);
    return s;
}

bool LockHelpers::isLockedBySameThread (const MainController* mc, Type t) noexcept
{
    if (t == Type::MessageLock)
        return juce::MessageManager::existsAndIsLockedByCurrentThread();

    return getHolders (mc).isHeldByCurrentThread (t);
}

juce::CriticalSection& LockHelpers::getLockChecked (const MainController* mc, Type t)
{
    using Error = BadLockException::Error;

    if (isLockedBySameThread (mc, t))
        throw BadLockException { t, Error::LockedBySameThread };

    if (t == Type::MessageLock)
        throw BadLockException { t, Error::WhyULockMessageThread };

    if (otherThreadHoldsMessageManagerLock())
        throw BadLockException { t, Error::MessageThreadIsLocked };

    if (t == Type::IteratorLock)
    {
        if (getHolders (mc).isHeldByCurrentThread (Type::SampleLock))
            throw BadLockException { t, Error::SampleLockWhileIterating };

        return mc->getIteratorLock();
    }

    for (int higher = (int) t + 1; higher <= (int) Type::AudioLock; ++higher)
        if (isLockedBySameThread (mc, (Type) higher))
            throw BadLockException { t, Error::PossibleDeadlock };

    switch (t)
    {
        case Type::ScriptLock:   return mc->getJavascriptThreadPool().getLock();
        case Type::SampleLock:   return mc->getSampleManager().getSampleLock();
        case Type::AudioLock:    return mc->getLock();
        case Type::MessageLock:
        case Type::IteratorLock: break;
    }

    return getSpareLock();
}

//==============================================================================
LockHelpers::SafeLock::SafeLock (MainController* mainController, Type t, bool useRealLock)
    : mc (mainController), type (t)
{
    if (! useRealLock || mc == nullptr)
        return;

    if (getHolders (mc).isHeldByCurrentThread (type))
        return;

    try
    {
        lock = &getLockChecked (mc, type);
    }
    catch (const BadLockException&)
    {
        // The rules forbid the lock here: the section runs without it.
        return;
    }

    lock->enter();

    mc->getKillStateHandler().getLockHolders().setHolder (type, mc->getKillStateHandler().getCurrentThread());
    locked = true;
}

LockHelpers::SafeLock::~SafeLock()
{
    if (! locked)
        return;

    mc->getKillStateHandler().getLockHolders().clearHolder (type);
    lock->exit();
}

} // namespace quor
