#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

namespace quor
{

/** Tells the threads of one plug-in instance apart.

    The kill-state handler owns one registry. It knows the sample loading thread and the scripting
    thread by identity, collects every thread that renders audio (at most 31 of them) and asks
    JUCE for the message thread; any other thread is an `UnknownThread`.

    `getCurrentThread` and `registerAudioThread` never allocate and are meant for the audio
    thread. For a registered audio thread they take no lock; only a thread that is not one asks
    JUCE whether it is the message thread, which briefly takes JUCE's mutex (once for a host's
    audio thread, on its first block). The setters may be called from any thread.
*/
class ThreadRegistry
{
public:
    /** Thread kinds with fixed values; the same values mark the holder of a typed lock. */
    enum class TargetThread : int
    {
        MessageThread = 0,
        SampleLoadingThread = 1,
        AudioThread = 2,
        ScriptingThread = 4,
        UnknownThread = 6,
        Free = 7                // holder value only: nobody holds the lock
    };

    /** How many audio threads are recognised at most. */
    static constexpr int maxAudioThreads = 31;

    ThreadRegistry() = default;

    /** Identifies the calling thread: a registered audio thread, the sample loading thread, the
        scripting thread, the message thread, or an unknown thread, in that order.
    */
    TargetThread getCurrentThread() const noexcept;

    /** Adds the calling thread to the audio threads unless it is the message thread or already
        known, and returns what `getCurrentThread` now answers for it, without looking the thread
        up a second time. A thread beyond the 31st is not recognised. Called at the start of every
        block.
    */
    TargetThread registerAudioThread() noexcept;

    /** Replaces the thread that renders an offline export. The previous export thread stops
        being an audio thread; a new one (unless null) becomes one.
    */
    void setCurrentExportThread (juce::Thread::ThreadID newExportThread) noexcept;
    juce::Thread::ThreadID getCurrentExportThread() const noexcept   { return exportThread.load(); }

    void setSampleLoadingThread (juce::Thread::ThreadID id) noexcept  { sampleLoadingThread = id; }
    void setScriptingThread (juce::Thread::ThreadID id) noexcept      { scriptingThread = id; }

    juce::Thread::ThreadID getSampleLoadingThread() const noexcept    { return sampleLoadingThread.load(); }
    juce::Thread::ThreadID getScriptingThread() const noexcept        { return scriptingThread.load(); }

    bool isAudioThread (juce::Thread::ThreadID id) const noexcept;
    int getNumAudioThreads() const noexcept;

private:
    static bool isMessageThread() noexcept;

    /** The kind of a thread that is not an audio thread, once it is known whether it is the
        message thread.
    */
    TargetThread getOtherThreadKind (juce::Thread::ThreadID id, bool isTheMessageThread) const noexcept;

    void addAudioThread (juce::Thread::ThreadID id) noexcept;
    void removeAudioThread (juce::Thread::ThreadID id) noexcept;

    // Slots below numUsedSlots may hold an audio thread; a removed thread leaves an empty slot
    // that the next registration reuses. Slots are claimed by compare-and-swap, so two audio
    // threads registering at once never overwrite each other, and readers never see a torn list.
    std::array<std::atomic<juce::Thread::ThreadID>, maxAudioThreads> audioThreads {};
    std::atomic<int> numUsedSlots { 0 };

    std::atomic<juce::Thread::ThreadID> sampleLoadingThread { nullptr };
    std::atomic<juce::Thread::ThreadID> scriptingThread { nullptr };
    std::atomic<juce::Thread::ThreadID> exportThread { nullptr };

    JUCE_DECLARE_NON_COPYABLE (ThreadRegistry)
};

} // namespace quor
