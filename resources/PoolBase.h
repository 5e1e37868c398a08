#pragma once

#include "core/controller/ControlledObject.h"
#include "resources/PoolHelpers.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

namespace quor
{

class FileHandlerBase;
class MainController;

/** The base of every resource pool of a pool collection (audio files, images, sample maps, MIDI
    files, texts and the sampler's sounds). It knows its parent file handler, keeps a list of
    weakly held listeners and tells them that entries were added, removed, changed or reloaded.

    Owned by a `PoolCollection`. Change messages may be sent from the loading and releasing
    threads (never the audio thread); they coalesce and reach the listeners asynchronously on the
    message thread, so listeners see only the last message sent before a delivery. A reload is
    delivered at once on the thread that reloads. The listener list and the stored message each
    have a small lock of their own; neither is ever taken on the audio thread, and no lock is held
    while listeners are called.
*/
class PoolBase : public ControlledObject
{
public:
    enum EventType
    {
        Added = 0,
        Removed,
        Changed,
        Reloaded
    };

    /** Told about changes of pool entries. Pools hold listeners weakly, so a listener needs no
        removal before it dies. Called on the message thread, except `poolEntryReloaded`, which
        is called on the thread that reloaded the entry.
    */
    class Listener
    {
    public:
        virtual ~Listener();

        virtual void poolEntryAdded() {}
        virtual void poolEntryRemoved() {}
        virtual void poolEntryChanged (PoolHelpers::Reference) {}
        virtual void poolEntryReloaded (PoolHelpers::Reference) {}

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    /** Delivers the pool's last stored message; one pending delivery however often triggered. */
    class Notifier : public juce::AsyncUpdater
    {
    public:
        explicit Notifier (PoolBase& owner) : pool (owner) {}
        ~Notifier() override;

        void handleAsyncUpdate() override;

    private:
        PoolBase& pool;

        JUCE_DECLARE_NON_COPYABLE (Notifier)
    };

    /** Reads and writes the pool's data stream; defined in PoolDataProvider.h. */
    class DataProvider;

    /** Makes the pool with its own data provider (standard compressor, no stream yet). */
    PoolBase (MainController* mc, FileHandlerBase* parentHandler);

    /** Drops a pending delivery: nothing is delivered after destruction. Listeners are not told. */
    ~PoolBase() override;

    //==============================================================================
    virtual int getNumLoadedFiles() const = 0;
    virtual PoolHelpers::Reference getReference (int index) const = 0;
    virtual void clearData() = 0;
    virtual juce::var getAdditionalData (const PoolHelpers::Reference& reference) const = 0;
    virtual juce::StringArray getTextDataForId (int index) const = 0;
    virtual juce::Result writeItemToOutput (juce::OutputStream& output, const PoolHelpers::Reference& reference) = 0;
    virtual juce::Identifier getFileTypeName() const = 0;

    //==============================================================================
    /** Adds the listener unless it is registered already. A null listener is not added. */
    void addListener (Listener* l);

    /** Removes every entry of the listener; a null listener removes every dead entry. */
    void removeListener (Listener* l);

    /** The number of entries of the listener list, dead ones included. */
    int getNumListeners() const;

    /** Stores the message and triggers one asynchronous delivery; a message sent before the
        delivery runs replaces this one. Dropped while notifications are suspended. Any thread
        but the audio thread.
    */
    void sendPoolChangeMessage (EventType type, const PoolHelpers::Reference& reference = {});

    FileHandlerBase* getParentHandler() const noexcept        { return parentHandler; }

    /** The reader and writer of the pool's data stream; lives as long as the pool. */
    DataProvider* getDataProvider() const noexcept            { return dataProvider.get(); }

    /** The type that the data provider gives the embedded references it lists; no type unless
        a pool sets one.
    */
    FileHandlerBase::SubDirectories getFileType() const noexcept   { return fileType; }

    void setUseSharedCache (bool shouldUseCache) noexcept     { useSharedCache = shouldUseCache; }
    bool isUsingSharedCache() const noexcept                  { return useSharedCache; }

protected:
    /** Bulk operations suspend change messages while they run and send one message at the end. */
    void setNotificationsSuspended (bool shouldBeSuspended) noexcept   { notificationsSuspended = shouldBeSuspended; }
    bool areNotificationsSuspended() const noexcept                     { return notificationsSuspended; }

    /** Stores `Reloaded` with the reference and delivers it at once on the calling thread, also
        while notifications are suspended. Every listener alive when it starts is told.
    */
    void sendPoolReloadMessage (const PoolHelpers::Reference& reference);

private:
    void deliverLastMessage();

    FileHandlerBase::SubDirectories fileType = FileHandlerBase::numSubDirectories;
    std::atomic<bool> useSharedCache { false };
    FileHandlerBase* parentHandler;
    Notifier notifier { *this };
    std::atomic<bool> notificationsSuspended { false };

    juce::SpinLock messageLock;
    EventType lastType = Added;
    PoolHelpers::Reference lastReference;

    mutable juce::CriticalSection listenerLock;
    juce::Array<juce::WeakReference<Listener>> listeners;

    std::unique_ptr<DataProvider> dataProvider;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PoolBase)
    JUCE_DECLARE_NON_COPYABLE (PoolBase)
};

} // namespace quor
