#pragma once

#include "core/module_model/ProcessorWithExternalData.h"
#include "resources/SharedPoolBase.h"

namespace quor
{

/** The base of modules that play or process one audio file: it holds the audio object, saves and
    restores its reference and ranges with the module's state, and reloads it when its pool entry
    is reloaded.

    Message thread; the loop range is written under the audio object's data lock.
*/
class AudioSampleProcessor : public PoolBase::Listener,
                             public ProcessorWithSingleStaticExternalData
{
public:
    /** `audioPool` is the audio-file pool of the controller's current pool collection. */
    AudioSampleProcessor (MainController* mc, AudioSampleBufferPool* audioPool);
    ~AudioSampleProcessor() override;

    /** Writes "FileName", "min", "max", "loopStart" and "loopEnd". */
    void saveToValueTree (juce::ValueTree& state) const;

    /** Loads the stored reference, then selects the stored range and loop range within it. */
    void restoreFromValueTree (const juce::ValueTree& state);

    /** Loads the audio again when the reloaded entry is the one this module uses. */
    void poolEntryReloaded (PoolHelpers::Reference reference) override;

private:
    MultiChannelAudioBuffer* getBuffer() const;

    juce::WeakReference<PoolBase> pool;

    JUCE_DECLARE_NON_COPYABLE (AudioSampleProcessor)
};

} // namespace quor
