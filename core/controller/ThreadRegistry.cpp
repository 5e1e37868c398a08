#include "core/controller/ThreadRegistry.h"

#include <juce_events/juce_events.h>

namespace quor
{

bool ThreadRegistry::isMessageThread() noexcept
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && mm->isThisTheMessageThread();
}

bool ThreadRegistry::isAudioThread (juce::Thread::ThreadID id) const noexcept
{
    if (id == nullptr)
        return false;

    const auto numSlots = numUsedSlots.load();

    for (int i = 0; i < numSlots; ++i)
        if (audioThreads[(size_t) i].load() == id)
            return true;

    return false;
}

int ThreadRegistry::getNumAudioThreads() const noexcept
{
    const auto numSlots = numUsedSlots.load();
    int count = 0;

    for (int i = 0; i < numSlots; ++i)
        if (audioThreads[(size_t) i].load() != nullptr)
            ++count;

    return count;
}

ThreadRegistry::TargetThread ThreadRegistry::getOtherThreadKind (juce::Thread::ThreadID id, bool isTheMessageThread) const noexcept
{
    if (id == sampleLoadingThread.load())
        return TargetThread::SampleLoadingThread;

    if (id == scriptingThread.load())
        return TargetThread::ScriptingThread;

    return isTheMessageThread ? TargetThread::MessageThread : TargetThread::UnknownThread;
}

ThreadRegistry::TargetThread ThreadRegistry::getCurrentThread() const noexcept
{
    const auto thisThread = juce::Thread::getCurrentThreadId();

    if (isAudioThread (thisThread))
        return TargetThread::AudioThread;

    const auto kind = getOtherThreadKind (thisThread, false);

    // Asking JUCE about the message thread takes its mutex, so it is asked last.
    if (kind == TargetThread::UnknownThread && isMessageThread())
        return TargetThread::MessageThread;

    return kind;
}

ThreadRegistry::TargetThread ThreadRegistry::registerAudioThread() noexcept
{
    const auto thisThread = juce::Thread::getCurrentThreadId();

    if (isAudioThread (thisThread))
        return TargetThread::AudioThread;

    if (isMessageThread())
        return getOtherThreadKind (thisThread, true);

    addAudioThread (thisThread);

    // Registration fails only when every slot is taken.
    return isAudioThread (thisThread) ? TargetThread::AudioThread : getOtherThreadKind (thisThread, false);
}

void ThreadRegistry::setCurrentExportThread (juce::Thread::ThreadID newExportThread) noexcept
{
    const auto oldExportThread = exportThread.exchange (newExportThread);

    if (oldExportThread == newExportThread)
        return;

    if (oldExportThread != nullptr)
        removeAudioThread (oldExportThread);

    if (newExportThread != nullptr && ! isAudioThread (newExportThread))
        addAudioThread (newExportThread);
}

void ThreadRegistry::addAudioThread (juce::Thread::ThreadID id) noexcept
{
    // Reuse a slot that a removed export thread has left empty...
    const auto numSlots = numUsedSlots.load();

    for (int i = 0; i < numSlots; ++i)
    {
        juce::Thread::ThreadID empty = nullptr;

        if (audioThreads[(size_t) i].compare_exchange_strong (empty, id))
            return;
    }

    // ...or claim the next one. The slot is filled before it becomes visible to readers.
    for (auto index = numUsedSlots.load(); index < maxAudioThreads;)
    {
        juce::Thread::ThreadID empty = nullptr;

        if (audioThreads[(size_t) index].compare_exchange_strong (empty, id))
        {
            for (auto used = numUsedSlots.load(); used < index + 1;)
                numUsedSlots.compare_exchange_weak (used, index + 1);

            return;
        }

        ++index;
    }
}

void ThreadRegistry::removeAudioThread (juce::Thread::ThreadID id) noexcept
{
    const auto numSlots = numUsedSlots.load();

    for (int i = 0; i < numSlots; ++i)
    {
        auto expected = id;

        if (audioThreads[(size_t) i].compare_exchange_strong (expected, nullptr))
            return;
    }
}

} // namespace quor
