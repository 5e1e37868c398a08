#include "resources/PoolCollection.h"

#include "core/controller/DeviceType.h"
#include "core/controller/MainController.h"
#include "resources/ExpansionHandler.h"
#include "resources/SharedPoolBase.h"
#include "sampler/ModulatorSamplerSoundPool.h"

namespace quor
{

namespace
{
std::unique_ptr<PoolBase> createPool (MainController* mc, FileHandlerBase* parent, FileHandlerBase::SubDirectories type)
{
    switch (type)
    {
        case FileHandlerBase::AudioFiles:           return std::make_unique<AudioSampleBufferPool> (mc, parent, type);
        case FileHandlerBase::Images:               return std::make_unique<ImagePool> (mc, parent, type);
        case FileHandlerBase::SampleMaps:           return std::make_unique<SampleMapPool> (mc, parent, type);
        case FileHandlerBase::MidiFiles:            return std::make_unique<MidiFilePool> (mc, parent, type);
        case FileHandlerBase::Samples:              return std::make_unique<ModulatorSamplerSoundPool> (mc, parent);
        case FileHandlerBase::AdditionalSourceCode: return std::make_unique<AdditionalDataPool> (mc, parent, type);
        default:                                    return nullptr;
    }
}

template <class PoolType>
PoolType* getTypedPool (const PoolCollection& collection, FileHandlerBase::SubDirectories type) noexcept
{
    return static_cast<PoolType*> (collection.getPool (type));
}
} // namespace

PoolCollection::PoolCollection (MainController* mc, FileHandlerBase* parent)
    : ControlledObject (mc),
      parentHandler (parent)
{
    // The project's own handler is built before the controller's expansion handler exists; its
    // collection then has no text pool, which only expansions use.
    auto* expansions = mc != nullptr ? mc->getExpansionHandlerIfCreated() : nullptr;
    const bool expansionsEnabled = expansions != nullptr && expansions->isEnabled();

    for (int i = 0; i < FileHandlerBase::numSubDirectories; ++i)
    {
        const auto type = static_cast<FileHandlerBase::SubDirectories> (i);

        if (hasPoolOfType (type, expansionsEnabled))
            dataPools[(size_t) i] = createPool (mc, parentHandler, type);
    }

    if (auto* images = getPool (FileHandlerBase::Images))
        images->setUseSharedCache (true);

    if (auto* audio = getPool (FileHandlerBase::AudioFiles))
        if (DeviceType::isAUv3())
            audio->setUseSharedCache (true);
}

PoolCollection::~PoolCollection()
{
    for (auto& p : dataPools)
        p.reset();

    masterReference.clear();
}

PoolBase* PoolCollection::getPool (FileHandlerBase::SubDirectories type) const noexcept
{
    if (type < 0 || type >= FileHandlerBase::numSubDirectories)
        return nullptr;

    return dataPools[(size_t) type].get();
}

AudioSampleBufferPool* PoolCollection::getAudioFilePool() const noexcept      { return getTypedPool<AudioSampleBufferPool> (*this, FileHandlerBase::AudioFiles); }
ImagePool* PoolCollection::getImagePool() const noexcept                        { return getTypedPool<ImagePool> (*this, FileHandlerBase::Images); }
SampleMapPool* PoolCollection::getSampleMapPool() const noexcept                { return getTypedPool<SampleMapPool> (*this, FileHandlerBase::SampleMaps); }
MidiFilePool* PoolCollection::getMidiFilePool() const noexcept                  { return getTypedPool<MidiFilePool> (*this, FileHandlerBase::MidiFiles); }
AdditionalDataPool* PoolCollection::getTextPool() const noexcept                { return getTypedPool<AdditionalDataPool> (*this, FileHandlerBase::AdditionalSourceCode); }
ModulatorSamplerSoundPool* PoolCollection::getSamplerSoundPool() const noexcept { return getTypedPool<ModulatorSamplerSoundPool> (*this, FileHandlerBase::Samples); }

bool PoolCollection::hasPoolOfType (FileHandlerBase::SubDirectories type, bool expansionsEnabled) noexcept
{
    switch (type)
    {
        case FileHandlerBase::AudioFiles:
        case FileHandlerBase::Images:
        case FileHandlerBase::SampleMaps:
        case FileHandlerBase::MidiFiles:
        case FileHandlerBase::Samples:
            return true;

        case FileHandlerBase::AdditionalSourceCode:
            return expansionsEnabled;

        default:
            return false;
    }
}

} // namespace quor
