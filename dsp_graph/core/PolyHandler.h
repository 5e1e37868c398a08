#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace bral::Types
{

class DllBoundaryTempoSyncer;

/** What a network's nodes report finished voices to: the sound generator that hosts the network's
    module. Held weakly by the network holder and the voice handler, since the generator may go
    first. Implementations state their own thread rules.
*/
class VoiceResetter
{
public:
    virtual ~VoiceResetter()
    {
        masterReference.clear();
    }

    /** A node has let the voice (or every voice) go silent. */
    virtual void onVoiceReset (bool allVoices, int voiceIndex) = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (VoiceResetter)
};

/** A network's voice handler: which voice the audio thread is rendering, and which thread is
    setting a value for all voices at once. Only the outermost network's handler is used; nodes
    reach it through the specs they were prepared with.

    Owned by its network. The voice index is written and read on the audio thread; the all-voices
    marker is set by whichever thread sends a parameter value and read by the audio thread, so it
    is atomic. The voice resetter and the tempo syncer are set while nothing processes.
*/
class PolyHandler
{
public:
    explicit PolyHandler (bool shouldBeEnabled) noexcept : enabled (shouldBeEnabled) {}

    /** Marks the constructing thread as the one that sets a value for every voice, for the
        scope's lifetime; restores the previous marker afterwards.
    */
    struct ScopedAllVoiceSetter
    {
        explicit ScopedAllVoiceSetter (PolyHandler& h) noexcept
            : handler (h),
              previous (h.allVoicesThread.exchange (juce::Thread::getCurrentThreadId()))
        {
        }

        ~ScopedAllVoiceSetter()
        {
            handler.allVoicesThread.store (previous);
        }

    private:
        PolyHandler& handler;
        juce::Thread::ThreadID previous;

        JUCE_DECLARE_NON_COPYABLE (ScopedAllVoiceSetter)
    };

    /** The thread that currently sets values for all voices, or null. */
    juce::Thread::ThreadID getAllVoicesThread() const noexcept   { return allVoicesThread.load(); }

    bool isEnabled() const noexcept                              { return enabled; }

    /** The voice being rendered, or -1 outside a voice. */
    int getVoiceIndex() const noexcept                           { return voiceIndex; }
    void setVoiceIndex (int newIndex) noexcept                   { voiceIndex = newIndex; }

    void setVoiceResetter (VoiceResetter* r)                     { voiceResetter = r; }
    VoiceResetter* getVoiceResetter() const                      { return voiceResetter.get(); }

    void setTempoSyncer (DllBoundaryTempoSyncer* s) noexcept     { tempoSyncer = s; }
    DllBoundaryTempoSyncer* getTempoSyncer() const noexcept      { return tempoSyncer; }

private:
    std::atomic<juce::Thread::ThreadID> allVoicesThread { nullptr };
    int voiceIndex = -1;
    const bool enabled;
    juce::WeakReference<VoiceResetter> voiceResetter;
    DllBoundaryTempoSyncer* tempoSyncer = nullptr;

    JUCE_DECLARE_NON_COPYABLE (PolyHandler)
};

} // namespace bral::Types
