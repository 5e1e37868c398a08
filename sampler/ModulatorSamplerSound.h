#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace quor
{

/** One sound of a sampler: so far only what its preload buffer depends on, the preload size in
    samples, whether its preload buffer is still valid, and whether a purged sample is loaded on
    demand when a voice plays it (`PlayFromPurger`).

    Owned by its `ModulatorSampler`. Changed on the sample loading thread while the sampler's
    voices are killed; every value is atomic, so the audio thread may read them.
*/
class ModulatorSamplerSound
{
public:
    ModulatorSamplerSound() = default;

    /** Marks the preload buffer as stale, so the next preload loads it again. */
    void resetPreloadState() noexcept                    { preloadValid.store (false); }
    bool isPreloadValid() const noexcept                 { return preloadValid.load(); }

    /** Called by the sampler once the buffer matches the preload size. */
    void setPreloadValid() noexcept                      { preloadValid.store (true); }

    void setPreloadSize (int numSamples) noexcept        { preloadSize.store (numSamples); }
    int getPreloadSize() const noexcept                  { return preloadSize.load(); }

    /** Gives the sound the on-demand loader of purged samples, or removes it. */
    void setPlayFromPurger (bool shouldLoadOnDemand) noexcept    { playFromPurger.store (shouldLoadOnDemand); }
    bool hasPlayFromPurger() const noexcept                      { return playFromPurger.load(); }

private:
    std::atomic<int> preloadSize { 0 };
    std::atomic<bool> preloadValid { false };
    std::atomic<bool> playFromPurger { false };

    JUCE_DECLARE_NON_COPYABLE (ModulatorSamplerSound)
};

} // namespace quor
