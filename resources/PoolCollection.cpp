#include "resources/PoolCollection.h"

#include "core/controller/DeviceType.h"
#include "core/controller/MainController.h"
#include "resources/ExpansionHandler.h"

namespace quor
{

PoolCollection::PoolCollection (MainController* mc, FileHandlerBase* parent, const PoolFactory& createPool)
    : ControlledObject (mc),
      parentHandler (parent)
{
    const bool expansionsEnabled = mc != nullptr && mc->getExpansionHandler().isEnabled();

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
