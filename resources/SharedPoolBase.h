#pragma once

#include "resources/PoolBase.h"
#include "resources/PoolEntry.h"
#include "resources/SharedFileReference.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <vector>

namespace juce
{
class AudioFormatManager;
}

namespace quor
{

/** The pool of one kind of resource in a file handler's pool collection: audio files, images,
    sample maps, MIDI files or texts. It loads resources by reference from files or from its
    embedded data stream, hands them out as strong handles, keeps a weak list of every loaded
    entry (what pool browsers show and what a pool data stream writes) and lets entries go when
    their last user releases them.

    Entries loaded in a keeping mode, and every entry decoded from embedded data, stay until the
    pool is cleared. The image pool shares its entries with every other image pool of the
    process through a shared cache, so several plug-in instances decode an image once.

    Thread rules: loading, releasing and the list queries may run on the message thread, the
    script thread and the sample loading thread at once; one lock per pool serialises them (and
    one lock per shared cache the cache), and neither is ever taken on the audio thread. Loading
    opens files and allocates. A re-read decodes into a temporary and then swaps the data in
    under the lock, so a failed re-read leaves the entry as it was.

    @code
    auto handle = pool.loadFromReference (reference, PoolHelpers::LoadWeak);

    if (auto* image = handle.get())
        drawImage (*image);
    @endcode
*/
template <class DataType>
class SharedPoolBase : public PoolBase
{
public:
    using Entry = PoolEntry<DataType>;

    /** How a caller, or the pool itself, holds an entry: strongly (owning a count) or weakly.
        A plain value type; copies of a strong handle each own a count. Letting go of the last
        strong handle of a listed entry removes it from the pool. Any thread but the audio thread.
    */
    class EntryHandle
    {
    public:
        /** The empty handle: strong, without pool or entry. */
        EntryHandle() = default;

        EntryHandle (SharedPoolBase* owner, Entry* entry, bool shouldBeStrong)
            : isStrong (shouldBeStrong), pool (owner)
        {
            if (isStrong)
                strongEntry = entry;
            else if (entry != nullptr)
                weakEntry = entry;
        }

        EntryHandle (const EntryHandle& other)
            : isStrong (other.isStrong), pool (other.pool), strongEntry (other.strongEntry), weakEntry (other.weakEntry)
        {
        }

        /** Takes over the other's hold; the other resolves to nothing afterwards. */
        EntryHandle (EntryHandle&& other) noexcept
            : isStrong (other.isStrong), pool (std::move (other.pool)),
              strongEntry (std::move (other.strongEntry)), weakEntry (std::move (other.weakEntry))
        {
            other.isStrong = false;
        }

        EntryHandle& operator= (const EntryHandle& other)
        {
            if (this != &other)
            {
                if (isStrong)
                    clear();

                pool = other.pool;
                weakEntry = other.weakEntry;
                strongEntry = other.strongEntry;
                isStrong = other.isStrong;
            }

            return *this;
        }

        EntryHandle& operator= (EntryHandle&& other) noexcept
        {
            if (this != &other)
            {
                if (isStrong)
                    clear();

                pool = std::move (other.pool);
                weakEntry = std::move (other.weakEntry);
                strongEntry = std::move (other.strongEntry);
                isStrong = other.isStrong;
                other.isStrong = false;
            }

            return *this;
        }

        ~EntryHandle()
        {
            weakEntry = nullptr;

            if (isStrong)
                clear();
        }

        /** The entry's data; null when the load failed or the entry is gone. */
        DataType* get() const noexcept
        {
            auto* e = resolve();
            return e != nullptr ? &e->data : nullptr;
        }

        DataType* operator->() const noexcept       { return get(); }

        /** A copy of the entry's reference; an empty reference when there is no entry. */
        PoolHelpers::Reference getReference() const
        {
            auto* e = resolve();
            return e != nullptr ? e->reference : PoolHelpers::Reference();
        }

        /** A copy of the entry's information (sharing its object); void when there is no entry. */
        juce::var getAdditionalData() const
        {
            auto* e = resolve();
            return e != nullptr ? e->additionalData : juce::var();
        }

        bool isStrongReference() const noexcept     { return isStrong; }

        /** Handles are equal when their entries' reference hashes are. */
        bool operator== (const EntryHandle& other) const    { return getReference() == other.getReference(); }
        bool operator!= (const EntryHandle& other) const    { return ! (*this == other); }

        /** Lets the entry go. When this was the last owner of a listed entry it leaves the
            pool's list (`Removed`); when others still own it the pool says it changed.
        */
        void clear()
        {
            if (auto* p = pool.get())
                p->releaseHandle (*this);
        }

    private:
        friend class SharedPoolBase;

        Entry* resolve() const noexcept     { return isStrong ? strongEntry.get() : weakEntry.get(); }

        bool isStrong = true;
        juce::WeakReference<SharedPoolBase> pool;
        typename Entry::Ptr strongEntry;
        juce::WeakReference<Entry> weakEntry;
    };

    /** Makes the pool of the type for the parent handler; joins the process-wide shared cache of
        its kind (creating it for the first pool).
    */
    SharedPoolBase (MainController* mc, FileHandlerBase* parent, FileHandlerBase::SubDirectories type);

    /** Clears the lists, then leaves the shared cache; the last pool of the kind frees it. */
    ~SharedPoolBase() override;

    //==============================================================================
    /** Loads the resource: an entry that is loaded already (found by the reference's hash), a
        re-read of it, or a new entry decoded from the file or the embedded data. A reference
        whose text names an embedded item is always served from the embedded data. Returns a
        strong handle, or the empty handle when nothing could be loaded (a missing file is
        logged as "<reference> wasn't found.").
    */
    EntryHandle loadFromReference (PoolHelpers::Reference reference, PoolHelpers::LoadMode mode);

    /** Loads and keeps the resource (the text pool's only mode). */
    EntryHandle loadFromReference (PoolHelpers::Reference reference)    { return loadFromReference (std::move (reference), PoolHelpers::LoadStrong); }

    /** Replaces the lists by every file of the pool's folder of its parent handler, each loaded
        and kept; listeners hear one `Added`.
    */
    void loadAllFilesFromProjectFolder();

    //==============================================================================
    int getNumLoadedFiles() const override;
    PoolHelpers::Reference getReference (int index) const override;

    /** Lets go of every entry the pool keeps and empties its list; one `Removed` follows. */
    void clearData() override;

    juce::var getAdditionalData (const PoolHelpers::Reference& reference) const override;

    /** The pool browser row: reference text, size in kB with one decimal, owner count. */
    juce::StringArray getTextDataForId (int index) const override;

    /** Writes the loaded entry for the reference in the pool's chunk form; nothing when it is
        not loaded.
    */
    juce::Result writeItemToOutput (juce::OutputStream& output, const PoolHelpers::Reference& reference) override;

    /** The folder text of the pool's type, for example "SampleMaps/". */
    juce::Identifier getFileTypeName() const override;

    //==============================================================================
    /** "Size: <count> (<megabytes with two decimals> MB)". */
    juce::String getStatistics() const;

    /** The index of the first listed entry that is alive and has the reference's hash, or -1. */
    int indexOf (const PoolHelpers::Reference& reference) const;

    /** A weak handle to the listed entry of the reference, or the empty handle. */
    EntryHandle findLoadedEntry (const PoolHelpers::Reference& reference) const;

    /** The references of the loaded entries, then those of the embedded items not yet listed. */
    juce::Array<PoolHelpers::Reference> getListOfAllReferences() const;

    /** Calls `reader (const DataType&, const juce::var& information)` with the handle's entry
        under the pool's lock, so that a re-read on another thread cannot swap the data or
        rewrite the information meanwhile. Not called when the handle has no entry. Readers that
        keep data copy it here.
    */
    template <typename ReaderFunction>
    void readEntry (const EntryHandle& handle, ReaderFunction&& reader) const
    {
        const juce::ScopedLock sl (poolLock);

        if (auto* entry = handle.resolve())
            reader (static_cast<const DataType&> (entry->data), static_cast<const juce::var&> (entry->additionalData));
    }

    /** The audio formats the audio-file pool decodes with; null for the other pools. */
    juce::AudioFormatManager* getAudioFormatManager() const noexcept    { return formatManager.get(); }

    /** The pool's folder type. */
    FileHandlerBase::SubDirectories getDirectoryType() const noexcept  { return directoryType; }

private:
    /** The entries that every pool of this kind in the process shares. */
    struct SharedCache
    {
        Entry* find (std::int64_t hash) const;
        void addIfNotPresent (Entry* entry);

        juce::CriticalSection lock;
        std::vector<typename Entry::Ptr> entries;
    };

    static SharedCache* acquireSharedCache();
    static void releaseSharedCache();

    bool isTextPool() const noexcept;
    void releaseHandle (EntryHandle& handle);
    void clearLists();
    void logMissing (const PoolHelpers::Reference& reference) const;

    /** Decodes a stream with the pool's decoder; an item stream is the pool's embedded data. */
    void decode (juce::InputStream* ownedInput, DataType& data, juce::var* information, const PoolHelpers::Reference& reference, bool isItemStream) const;

    /** Fills a new entry from an embedded item with the data provider's compressor. */
    void createFromItem (juce::MemoryInputStream* ownedInput, DataType& data) const;

    /** Opens the stream a re-read decodes: the file, or the item of the owning pool. */
    std::unique_ptr<juce::InputStream> openForReread (const PoolHelpers::Reference& reference) const;

    /** Re-reads into a temporary and swaps it in; false when there was nothing to read. */
    bool reread (Entry& entry, const PoolHelpers::Reference& reference);

    const FileHandlerBase::SubDirectories directoryType;
    SharedCache* const sharedCache;
    std::unique_ptr<juce::AudioFormatManager> formatManager;

    mutable juce::CriticalSection poolLock;
    std::vector<EntryHandle> weakPool;
    std::vector<EntryHandle> strongPool;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SharedPoolBase)
    JUCE_DECLARE_NON_COPYABLE (SharedPoolBase)
};

using AudioSampleBufferPool = SharedPoolBase<juce::AudioBuffer<float>>;
using ImagePool = SharedPoolBase<juce::Image>;
using SampleMapPool = SharedPoolBase<juce::ValueTree>;
using MidiFilePool = SharedPoolBase<SharedFileReference<juce::MidiFile>>;
using AdditionalDataPool = SharedPoolBase<SharedFileReference<juce::String>>;

// The five pools are compiled once, in SharedPoolBase.cpp.
extern template class SharedPoolBase<juce::AudioBuffer<float>>;
extern template class SharedPoolBase<juce::Image>;
extern template class SharedPoolBase<juce::ValueTree>;
extern template class SharedPoolBase<SharedFileReference<juce::MidiFile>>;
extern template class SharedPoolBase<SharedFileReference<juce::String>>;

} // namespace quor
