#include "resources/SharedPoolBase.h"

#include "core/controller/DebugLogger.h"
#include "core/controller/MainController.h"
#include "resources/PoolDecoders.h"
#include "sampler/lossless/QuorLosslessAudioFormat.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <type_traits>

namespace quor
{

namespace
{
template <class DataType>
constexpr bool isSharedFile = std::is_same_v<DataType, SharedFileReference<juce::MidiFile>>
                           || std::is_same_v<DataType, SharedFileReference<juce::String>>;

/** The process-wide cache of one kind with the count of pools that use it. */
template <class Cache>
struct SharedCacheState
{
    static SharedCacheState& get()
    {
        static SharedCacheState state;
        return state;
    }

    juce::SpinLock lock;
    int useCount = 0;
    std::unique_ptr<Cache> cache;
};
} // namespace

//==============================================================================
template <class DataType>
typename SharedPoolBase<DataType>::Entry* SharedPoolBase<DataType>::SharedCache::find (std::int64_t hash) const
{
    for (const auto& e : entries)
        if (e->reference.getHash() == hash)
            return e.get();

    return nullptr;
}

template <class DataType>
void SharedPoolBase<DataType>::SharedCache::addIfNotPresent (Entry* entry)
{
    if (find (entry->reference.getHash()) == nullptr)
        entries.emplace_back (entry);
}

template <class DataType>
typename SharedPoolBase<DataType>::SharedCache* SharedPoolBase<DataType>::acquireSharedCache()
{
    auto& state = SharedCacheState<SharedCache>::get();
    const juce::SpinLock::ScopedLockType sl (state.lock);

    if (state.useCount++ == 0)
        state.cache = std::make_unique<SharedCache>();

    return state.cache.get();
}

template <class DataType>
void SharedPoolBase<DataType>::releaseSharedCache()
{
    auto& state = SharedCacheState<SharedCache>::get();
    std::unique_ptr<SharedCache> last;

    {
        const juce::SpinLock::ScopedLockType sl (state.lock);

        if (--state.useCount == 0)
            last = std::move (state.cache);
    }

    // The entries die outside the spin lock: freeing decoded data can take a while.
}

//==============================================================================
template <class DataType>
SharedPoolBase<DataType>::SharedPoolBase (MainController* mc, FileHandlerBase* parent, FileHandlerBase::SubDirectories type)
    : PoolBase (mc, parent),
      directoryType (type),
      sharedCache (acquireSharedCache())
{
    // Handles refer to the pool weakly from several threads; make the shared pointer now.
    masterReference.getSharedPointer (this);

    if constexpr (std::is_same_v<DataType, juce::AudioBuffer<float>>)
    {
        formatManager = std::make_unique<juce::AudioFormatManager>();
        formatManager->registerBasicFormats();
        formatManager->registerFormat (new qlac::QuorLosslessAudioFormat(), false);
    }
}

template <class DataType>
SharedPoolBase<DataType>::~SharedPoolBase()
{
    clearData();
    masterReference.clear();

    {
        const juce::ScopedLock sl (poolLock);
        weakPool.clear();
        strongPool.clear();
    }

    formatManager.reset();
    releaseSharedCache();
}

template <class DataType>
bool SharedPoolBase<DataType>::isTextPool() const noexcept
{
    return std::is_same_v<DataType, SharedFileReference<juce::String>>;
}

//==============================================================================
template <class DataType>
typename SharedPoolBase<DataType>::EntryHandle SharedPoolBase<DataType>::loadFromReference (PoolHelpers::Reference reference, PoolHelpers::LoadMode mode)
{
    using PoolHelpers::Reference;

    auto* provider = getDataProvider();
    bool reloaded = false;
    EntryHandle result;

    {
        const juce::ScopedLock sl (poolLock);

        if (reference.isEmbedded() || provider->contains (reference))
            reference = Reference (this, reference.getText(), reference.getType());

        if (isUsingSharedCache())
        {
            const juce::ScopedLock cl (sharedCache->lock);

            if (auto* cached = sharedCache->find (reference.getHash()))
                return EntryHandle (this, cached, true);
        }

        if (PoolHelpers::looksUpLoadedEntries (mode) || isTextPool())
        {
            if (const auto index = indexOf (reference); index >= 0)
            {
                auto* entry = weakPool[(size_t) index].resolve();

                if (PoolHelpers::rereadsLoadedEntry (mode))
                {
                    if (! reread (*entry, reference))
                    {
                        logMissing (reference);
                        return {};
                    }

                    reloaded = true;
                }
                else
                {
                    sendPoolChangeMessage (Changed, reference);
                }

                result = EntryHandle (this, entry, true);
            }
        }

        if (result.resolve() == nullptr)
        {
            if (mode == PoolHelpers::FindOnly)
                return {};

            typename Entry::Ptr entry (new Entry (reference));
            bool decodedFromFile = false;

            switch (reference.getMode())
            {
                case Reference::AbsoluteFile:
                case Reference::ExpansionFile:
                case Reference::ProjectFile:
                {
                    auto stream = std::make_unique<juce::FileInputStream> (reference.getResolvedFile());

                    if (! stream->openedOk())
                    {
                        logMissing (reference);
                        return {};
                    }

                    decode (stream.release(), entry->data, &entry->additionalData, reference, false);
                    decodedFromFile = true;
                    break;
                }

                case Reference::EmbeddedResource:
                {
                    auto* item = provider->createInputStreamForReference (reference.getText());

                    if (item == nullptr)
                        return {};

                    createFromItem (item, entry->data);
                    entry->additionalData = provider->createAdditionalData (reference);
                    break;
                }

                case Reference::Invalid:
                default:
                    logMissing (reference);
                    return {};
            }

            const bool keepInCache = isUsingSharedCache()
                                  && (decodedFromFile ? mode != PoolHelpers::LoadStrong : mode != PoolHelpers::LoadUnlisted);

            if (keepInCache)
            {
                const juce::ScopedLock cl (sharedCache->lock);
                sharedCache->addIfNotPresent (entry.get());
            }
            else if (decodedFromFile || mode != PoolHelpers::LoadUnlisted)
            {
                weakPool.emplace_back (this, entry.get(), false);

                if (! decodedFromFile || PoolHelpers::keepsFileEntryStrongly (mode) || isTextPool())
                    strongPool.emplace_back (this, entry.get(), true);
            }

            sendPoolChangeMessage (Added);
            return EntryHandle (this, entry.get(), true);
        }
    }

    // Told without the pool's lock: a listener may load from this pool again.
    if (reloaded)
        sendPoolReloadMessage (reference);

    return result;
}

template <class DataType>
void SharedPoolBase<DataType>::loadAllFilesFromProjectFolder()
{
    const juce::ScopedLock sl (poolLock);

    setNotificationsSuspended (true);
    clearLists();

    if (auto* parent = getParentHandler())
    {
        const bool wasUsingCache = isUsingSharedCache();
        setUseSharedCache (false);

        for (const auto& file : parent->listFilesInSubDirectory (directoryType))
            loadFromReference (PoolHelpers::Reference (getMainController(), file.getFullPathName(), directoryType), PoolHelpers::LoadStrong);

        setUseSharedCache (wasUsingCache);
    }

    setNotificationsSuspended (false);
    sendPoolChangeMessage (Added);
}

//==============================================================================
template <class DataType>
int SharedPoolBase<DataType>::getNumLoadedFiles() const
{
    const juce::ScopedLock sl (poolLock);
    return (int) weakPool.size();
}

template <class DataType>
PoolHelpers::Reference SharedPoolBase<DataType>::getReference (int index) const
{
    const juce::ScopedLock sl (poolLock);

    if (juce::isPositiveAndBelow (index, (int) weakPool.size()))
        return weakPool[(size_t) index].getReference();

    return {};
}

template <class DataType>
void SharedPoolBase<DataType>::clearData()
{
    {
        const juce::ScopedLock sl (poolLock);
        setNotificationsSuspended (true);
        clearLists();
        setNotificationsSuspended (false);
    }

    sendPoolChangeMessage (Removed);
}

template <class DataType>
void SharedPoolBase<DataType>::clearLists()
{
    // Moved out first: releasing a kept handle looks at the weak list, never at this one.
    auto kept = std::move (strongPool);
    strongPool.clear();
    kept.clear();
    weakPool.clear();
}

template <class DataType>
juce::var SharedPoolBase<DataType>::getAdditionalData (const PoolHelpers::Reference& reference) const
{
    const juce::ScopedLock sl (poolLock);

    if (const auto index = indexOf (reference); index >= 0)
        return weakPool[(size_t) index].getAdditionalData();

    return {};
}

template <class DataType>
juce::StringArray SharedPoolBase<DataType>::getTextDataForId (int index) const
{
    const juce::ScopedLock sl (poolLock);

    if (! juce::isPositiveAndBelow (index, (int) weakPool.size()))
        return {};

    auto* entry = weakPool[(size_t) index].resolve();

    if (entry == nullptr)
        return {};

    const auto kiloBytes = (double) PoolHelpers::getDataSize (entry->data) / 1024.0;
    return { entry->reference.getText(), juce::String (kiloBytes, 1) + " kB", juce::String (entry->getReferenceCount()) };
}

template <class DataType>
juce::Result SharedPoolBase<DataType>::writeItemToOutput (juce::OutputStream& output, const PoolHelpers::Reference& reference)
{
    const juce::ScopedLock sl (poolLock);
    const auto index = indexOf (reference);

    if (index < 0)
        return juce::Result::ok();

    auto* entry = weakPool[(size_t) index].resolve();
    const auto file = entry->reference.isEmbedded() ? juce::File() : entry->reference.getResolvedFile();
    auto* compressor = getDataProvider()->getCompressor();

    if constexpr (isSharedFile<DataType>)
        return compressor->write (output, entry->data.getData(), file);
    else
        return compressor->write (output, entry->data, file);
}

template <class DataType>
juce::Identifier SharedPoolBase<DataType>::getFileTypeName() const
{
    return FileHandlerBase::getIdentifier (directoryType);
}

template <class DataType>
juce::String SharedPoolBase<DataType>::getStatistics() const
{
    const juce::ScopedLock sl (poolLock);
    std::int64_t bytes = 0;

    for (const auto& handle : weakPool)
        if (auto* entry = handle.resolve())
            bytes += PoolHelpers::getDataSize (entry->data);

    return "Size: " + juce::String ((int) weakPool.size()) + " (" + juce::String ((double) bytes / 1024.0 / 1024.0, 2) + " MB)";
}

template <class DataType>
int SharedPoolBase<DataType>::indexOf (const PoolHelpers::Reference& reference) const
{
    const juce::ScopedLock sl (poolLock);

    for (size_t i = 0; i < weakPool.size(); ++i)
        if (auto* entry = weakPool[i].resolve(); entry != nullptr && entry->reference.getHash() == reference.getHash())
            return (int) i;

    return -1;
}

template <class DataType>
typename SharedPoolBase<DataType>::EntryHandle SharedPoolBase<DataType>::findLoadedEntry (const PoolHelpers::Reference& reference) const
{
    const juce::ScopedLock sl (poolLock);

    if (const auto index = indexOf (reference); index >= 0)
        return weakPool[(size_t) index];

    return {};
}

template <class DataType>
juce::Array<PoolHelpers::Reference> SharedPoolBase<DataType>::getListOfAllReferences() const
{
    juce::Array<PoolHelpers::Reference> references;

    {
        const juce::ScopedLock sl (poolLock);

        for (const auto& handle : weakPool)
            references.add (handle.getReference());
    }

    for (const auto& embedded : getDataProvider()->getAllEmbeddedReferences())
        references.addIfNotAlreadyThere (embedded);

    return references;
}

//==============================================================================
template <class DataType>
void SharedPoolBase<DataType>::releaseHandle (EntryHandle& handle)
{
    const juce::ScopedLock sl (poolLock);
    auto* entry = handle.resolve();

    if (entry == nullptr || ! entry->reference.isValid())
        return;

    const auto index = indexOf (entry->reference);

    if (index < 0)
        return;

    const auto reference = entry->reference;

    handle.strongEntry = nullptr;
    handle.weakEntry = nullptr;
    handle.isStrong = false;

    if (weakPool[(size_t) index].resolve() != nullptr)
    {
        sendPoolChangeMessage (Changed, reference);
    }
    else
    {
        weakPool.erase (weakPool.begin() + index);
        sendPoolChangeMessage (Removed, reference);
    }
}

template <class DataType>
void SharedPoolBase<DataType>::logMissing (const PoolHelpers::Reference& reference) const
{
    if (auto* mc = getMainController())
        mc->getDebugLogger().logMessage (reference.getText() + " wasn't found.");
}

template <class DataType>
void SharedPoolBase<DataType>::decode (juce::InputStream* ownedInput, DataType& data, juce::var* information,
                                       const PoolHelpers::Reference& reference, bool isItemStream) const
{
    if constexpr (std::is_same_v<DataType, juce::AudioBuffer<float>>)
        PoolHelpers::loadAudioFile (*formatManager, ownedInput, data, information);
    else if constexpr (std::is_same_v<DataType, juce::Image>)
        PoolHelpers::loadImage (ownedInput, data, information, reference.getHash());
    else if constexpr (std::is_same_v<DataType, juce::ValueTree>)
        PoolHelpers::loadSampleMap (ownedInput, data, information, isItemStream ? getDataProvider()->getCompressor() : nullptr);
    else if constexpr (std::is_same_v<DataType, SharedFileReference<juce::MidiFile>>)
        PoolHelpers::loadMidiFile (ownedInput, data, information);
    else
        PoolHelpers::loadText (ownedInput, data, information);
}

template <class DataType>
void SharedPoolBase<DataType>::createFromItem (juce::MemoryInputStream* ownedInput, DataType& data) const
{
    auto* compressor = getDataProvider()->getCompressor();

    if constexpr (isSharedFile<DataType>)
        compressor->create (ownedInput, &data.getData());
    else
        compressor->create (ownedInput, &data);
}

template <class DataType>
std::unique_ptr<juce::InputStream> SharedPoolBase<DataType>::openForReread (const PoolHelpers::Reference& reference) const
{
    using PoolHelpers::Reference;

    switch (reference.getMode())
    {
        case Reference::AbsoluteFile:
        case Reference::ExpansionFile:
        case Reference::ProjectFile:
        {
            auto stream = std::make_unique<juce::FileInputStream> (reference.getResolvedFile());
            return stream->openedOk() ? std::move (stream) : nullptr;
        }

        case Reference::EmbeddedResource:
            if (auto* owner = reference.getPool())
                return std::unique_ptr<juce::InputStream> (owner->getDataProvider()->createInputStreamForReference (reference.getText()));

            return nullptr;

        case Reference::Invalid:
        default:
            return nullptr;
    }
}

template <class DataType>
bool SharedPoolBase<DataType>::reread (Entry& entry, const PoolHelpers::Reference& reference)
{
    auto stream = openForReread (reference);

    if (stream == nullptr)
        return false;

    // A copy of the var shares the entry's information object, so the decoder updates it.
    auto information = entry.additionalData;
    DataType fresh;

    if constexpr (isSharedFile<DataType>)
        fresh->id = entry.data->id;
    else if constexpr (std::is_same_v<DataType, juce::ValueTree>)
        fresh = entry.data;

    decode (stream.release(), fresh, &information, reference, reference.isEmbedded());

    if constexpr (isSharedFile<DataType>)
        std::swap (entry.data->data, fresh->data);
    else
        std::swap (entry.data, fresh);

    return true;
}

template class SharedPoolBase<juce::AudioBuffer<float>>;
template class SharedPoolBase<juce::Image>;
template class SharedPoolBase<juce::ValueTree>;
template class SharedPoolBase<SharedFileReference<juce::MidiFile>>;
template class SharedPoolBase<SharedFileReference<juce::String>>;

} // namespace quor
