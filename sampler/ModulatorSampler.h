#pragma once

#include "modules/sound_generators/ModulatorSynth.h"
#include "sampler/ModulatorSamplerSound.h"

#include <atomic>
#include <functional>
#include <memory>

namespace quor
{

/** The sampler sound generator, type "StreamingSampler".

    So far it carries its identity, its voice amount, attribute 6 "VoiceAmount", which a synth
    group reads and sets to the group's own voice count when the sampler joins it, and the preload
    settings of its sounds (size, multiplier of the disk mode, lazy loading); its sample maps,
    streaming voices and further attributes are not part of it yet.

    Owned by the chain of its container. Built and edited outside the audio thread; the voice
    amount and the preload settings are atomic, so any thread may read them. The sound list is
    guarded by the sampler's lock, and its sounds change only with the voices killed
    (`killAllVoicesAndCall`).
*/
class ModulatorSampler : public ModulatorSynth
{
public:
    enum SpecialParameters
    {
        VoiceAmount = 6
    };

    ModulatorSampler (MainController* mc, const juce::String& id, int numVoicesToUse);
    ~ModulatorSampler() override;

    juce::String getName() const override                       { return "Sampler"; }
    juce::Identifier getType() const override                   { return "StreamingSampler"; }
    juce::String getDescription() const override                { return "The sampler sound generator"; }

    float getAttribute (int index) const override;
    void setInternalAttribute (int index, float newValue) override;

    //==============================================================================
    /** Samples preloaded per sound before the disk mode's multiplier applies. */
    static constexpr int defaultPreloadSize = 8192;

    int getPreloadSize() const noexcept                      { return preloadSize.load(); }

    /** 2 in the doubled-preload disk mode, 1 otherwise. */
    int getPreloadMultiplier() const noexcept                { return preloadMultiplier.load(); }
    void setPreloadMultiplier (int newMultiplier) noexcept   { preloadMultiplier.store (newMultiplier); }

    /** Whether purged samples are loaded when a voice plays them. */
    bool isUsingLazyLoading() const noexcept                 { return lazyLoading.load(); }
    void setUseLazyLoading (bool shouldLoadLazily) noexcept  { lazyLoading.store (shouldLoadLazily); }

    /** Set while preloading is deferred: the next full preload pass refreshes the preload sizes. */
    void markPreloadSizesForRefresh() noexcept               { refreshPending.store (true); }
    bool isPreloadRefreshPending() const noexcept            { return refreshPending.load(); }

    //==============================================================================
    /** Guards the sound list. */
    juce::CriticalSection& getSamplerLock() const noexcept   { return samplerLock; }

    int getNumSounds() const;

    /** The sound at the index, or null. Hold the sampler's lock while using it. */
    ModulatorSamplerSound* getSound (int index) const;

    /** Adds a sound whose preload size follows the sampler's settings. Outside the audio thread,
        with the voices killed.
    */
    void addSound (std::unique_ptr<ModulatorSamplerSound> sound);

    //==============================================================================
    /** Runs the function on the sampler now when the calling thread may change sounds, otherwise
        defers it to the sample loading thread with the voices killed. Returns true when it ran
        at once.
    */
    bool killAllVoicesAndCall (const std::function<void (ModulatorSampler&)>& f);

    /** Brings every sound's preload buffer to the current preload size and clears the refresh
        mark. Sample loading thread, with the voices killed.
    */
    void refreshPreloadSizes();

    /** Recounts the memory that the preload buffers take (32-bit stereo). Voices killed. */
    void refreshMemoryUsage();

    /** Bytes of preload buffers, as of the last `refreshMemoryUsage`. Any thread. */
    juce::int64 getMemoryUsage() const noexcept              { return memoryUsage.load(); }

private:
    std::atomic<int> voiceAmount;

    std::atomic<int> preloadSize { defaultPreloadSize };
    std::atomic<int> preloadMultiplier { 1 };
    std::atomic<bool> lazyLoading { false };
    std::atomic<bool> refreshPending { false };
    std::atomic<juce::int64> memoryUsage { 0 };

    mutable juce::CriticalSection samplerLock;
    juce::OwnedArray<ModulatorSamplerSound> sounds;

    JUCE_DECLARE_NON_COPYABLE (ModulatorSampler)
};

} // namespace quor
