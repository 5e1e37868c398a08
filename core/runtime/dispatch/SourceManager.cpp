#include "core/runtime/dispatch/SourceManager.h"
#include "core/runtime/dispatch/SlotSender.h"
#include "core/runtime/dispatch/Source.h"

namespace quor::dispatch
{

SourceManager::SourceManager (RootObject& root, const HashedId& managerId)
    : Suspendable (root, nullptr),
      SimpleTimer (root.getUpdater(), true),
      dispatchId (managerId)
{
    root.addChild (this);
}

SourceManager::~SourceManager()
{
    stop();

    if (auto* root = getRoot())
        root->removeChild (this);

    {
        const juce::ScopedWriteLock sl (sourceLock);
        sources.clear();
    }

    masterReference.clear();
}

bool SourceManager::matchesPath (const HashedPath& path) const
{
    return path[HashedPath::sourceManagerLevel].matches (dispatchId);
}

void SourceManager::setState (const HashedPath& path, State newState)
{
    if (! matchesPath (path))
        return;

    const juce::ScopedReadLock sl (sourceLock);

    // Checked access: a synchronous listener called from here may add or remove a source.
    for (int i = 0; i < sources.size(); ++i)
        if (auto* s = sources[i])
            s->setState (path, newState);
}

void SourceManager::timerCallback()
{
    flush (DispatchType::earlyAsynchronous);
    flush (DispatchType::asynchronous);
}

void SourceManager::addSource (Source* s)
{
    const juce::ScopedWriteLock sl (sourceLock);
    sources.addIfNotAlreadyThere (s);
}

void SourceManager::removeSource (Source* s)
{
    const juce::ScopedWriteLock sl (sourceLock);
    sources.removeAllInstancesOf (s);
}

void SourceManager::flush (DispatchType t)
{
    if (getState (t) != State::running)
        return;

    const juce::ScopedReadLock sl (sourceLock);

    // Checked access: a listener called from here may add or remove a source.
    for (int i = 0; i < sources.size() && ownState.load() == State::running; ++i)
    {
        auto* s = sources[i];

        if (s == nullptr || s->getSourceState() != State::running)
            continue;

        // A listener that removed the source has ended its turn; what is left waits for the next
        // flush.
        for (int senderIndex = 0; sources[i] == s && senderIndex < s->getNumSlotSenders(); ++senderIndex)
            if (auto* sender = s->getSlotSender ((uint8_t) senderIndex))
                sender->flush (t);
    }
}

int SourceManager::getNumSources() const
{
    const juce::ScopedReadLock sl (sourceLock);
    return sources.size();
}

} // namespace quor::dispatch
