#pragma once

#include "core/controller/ControlledObject.h"
#include "ui/complex_data/MultiChannelAudioBuffer.h"

#include <atomic>

namespace quor
{

class FileHandlerBase;

/** The data provider of every audio-file slot that modules and DSP nodes create: it resolves a
    slot's reference text through the audio-file pool of the project, or of the expansion the
    text names, and hands the slot the pooled samples with the sample rate and loop range that
    the file's metadata gave.

    Shared by reference count between the slots that hold it; bound to one main controller.
    `loadFile` and `parseFileReference` run on whatever thread the slot loads on (message, script
    or loading thread, never the audio thread) and rely on the pool's own locking.
*/
class PooledAudioFileDataProvider : public MultiChannelAudioBuffer::DataProvider,
                                    public ControlledObject
{
public:
    explicit PooledAudioFileDataProvider (MainController* mc);
    ~PooledAudioFileDataProvider() override;

    /** The pooled audio of the reference as a new sample reference; null for an empty text or
        when the pool finds nothing (the pool logs that).
    */
    SampleReference::Ptr loadFile (const juce::String& referenceString) override;

    /** The full path that the text names as an audio-file reference; empty when it names no
        file (empty, unresolvable or embedded).
    */
    juce::String parseFileReference (const juce::String& referenceString) override;

    /** The folder set from outside while it exists; otherwise the AudioFiles folder of the file
        handler that the last load used (before any load: the current expansion's, else the
        project's).
    */
    juce::File getRootDirectory() override;

    void setRootDirectory (const juce::File& newRootDirectory) override;

private:
    FileHandlerBase* getFileHandlerFor (const juce::String& referenceString);

    // Expansions and the project's handler live as long as the controller, which outlives the
    // modules holding this provider; atomic because slots may load on different threads.
    std::atomic<FileHandlerBase*> cachedFileHandler { nullptr };

    JUCE_DECLARE_NON_COPYABLE (PooledAudioFileDataProvider)
};

} // namespace quor
