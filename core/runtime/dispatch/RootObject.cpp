#include "core/runtime/dispatch/RootObject.h"
#include "core/runtime/dispatch/SourceManager.h"

namespace quor::dispatch
{

RootObject::Child::Child (RootObject& rootToUse)
    : rootObject (&rootToUse)
{
    ++rootToUse.numChildren;
}

RootObject::Child::~Child()
{
    if (auto* r = rootObject.get())
        --r->numChildren;
}

bool RootObject::Child::matchesPath (const HashedPath&) const
{
    return false;
}

//==============================================================================
RootObject::ScopedGlobalSuspender::ScopedGlobalSuspender (RootObject& rootToSuspend, juce::StringRef)
    : root (rootToSuspend),
      previousState (rootToSuspend.getState()),
      suspended (previousState != State::suspended)
{
    if (suspended)
    {
        root.setState (HashedPath(), State::suspended);
        root.state = State::suspended;
    }
}

RootObject::ScopedGlobalSuspender::~ScopedGlobalSuspender()
{
    if (suspended)
    {
        root.setState (HashedPath(), previousState);
        root.state = previousState;
    }
}

//==============================================================================
RootObject::RootObject (PooledUIUpdater* updaterToUse)
    : updater (updaterToUse)
{
    sourceManagers.ensureStorageAllocated (numReservedSourceManagers);
}

RootObject::~RootObject()
{
    setState (HashedPath(), State::shutDown);

    {
        const juce::ScopedWriteLock sl (managerLock);
        sourceManagers.clear();
    }

    masterReference.clear();
}

void RootObject::addChild (Child* c)
{
    if (auto* manager = dynamic_cast<SourceManager*> (c))
    {
        const juce::ScopedWriteLock sl (managerLock);
        sourceManagers.addIfNotAlreadyThere (manager);
    }
}

void RootObject::removeChild (Child* c)
{
    if (auto* manager = dynamic_cast<SourceManager*> (c))
    {
        const juce::ScopedWriteLock sl (managerLock);
        sourceManagers.removeAllInstancesOf (manager);
    }
}

void RootObject::setState (const HashedPath& path, State newState)
{
    if (newState == State::shutDown)
        state = newState;

    const juce::ScopedReadLock sl (managerLock);

    // Checked access: a synchronous listener called from here may add or remove a manager.
    for (int i = 0; i < sourceManagers.size(); ++i)
        if (auto* manager = sourceManagers[i])
            manager->setState (path, newState);
}

int RootObject::getNumSourceManagers() const
{
    const juce::ScopedReadLock sl (managerLock);
    return sourceManagers.size();
}

} // namespace quor::dispatch
