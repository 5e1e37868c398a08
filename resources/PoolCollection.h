#pragma once

#include "resources/FileHandlerBase.h"
#include "resources/PoolBase.h"

#include <array>
#include <memory>

namespace juce
{
class Image;
class ValueTree;
class MidiFile;
template <typename> class AudioBuffer;
}

namespace quor
{

template <class> class SharedPoolBase;
template <class> class SharedFileReference;
class ModulatorSamplerSoundPool;

/** The pools of one file handler: one pool per resource kind, indexed by the kind's
    sub-directory type, shared by everything that loads resources through the handler. Audio
    files, images, sample maps, MIDI files and the sampler's sounds always have a pool; texts
    only when the controller's expansion handler is enabled; every other type has none.

    Owned by its file handler (the project's handler or an expansion) and lives as long as it.
    Constructed and destroyed on the message thread, or on the sample loading thread while an
    expansion is installed; the pool pointers may then be read on any thread.
*/
class PoolCollection : public ControlledObject
{
public:
    /** Creates the pools in type order and hands each the parent handler. The text pool is
        made only when the controller's expansion handler exists and is enabled.
    */
    PoolCollection (MainController* mc, FileHandlerBase* parentHandler);

    /** Destroys the pools in type order. */
    ~PoolCollection() override;

    /** The pool of the type; null for a type without a pool. */
    PoolBase* getPool (FileHandlerBase::SubDirectories type) const noexcept;

    SharedPoolBase<juce::AudioBuffer<float>>* getAudioFilePool() const noexcept;
    SharedPoolBase<juce::Image>* getImagePool() const noexcept;
    SharedPoolBase<juce::ValueTree>* getSampleMapPool() const noexcept;
    SharedPoolBase<SharedFileReference<juce::MidiFile>>* getMidiFilePool() const noexcept;

    /** Null unless expansions were enabled when the collection was made. */
    SharedPoolBase<SharedFileReference<juce::String>>* getTextPool() const noexcept;

    ModulatorSamplerSoundPool* getSamplerSoundPool() const noexcept;

    FileHandlerBase* getParentHandler() const noexcept    { return parentHandler; }

    /** Whether a collection has a pool of the type, given whether expansions are enabled. */
    static bool hasPoolOfType (FileHandlerBase::SubDirectories type, bool expansionsEnabled) noexcept;

private:
    std::array<std::unique_ptr<PoolBase>, FileHandlerBase::numSubDirectories> dataPools;
    FileHandlerBase* parentHandler;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PoolCollection)
    JUCE_DECLARE_NON_COPYABLE (PoolCollection)
};

} // namespace quor
