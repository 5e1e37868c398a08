#pragma once

#include "core/controller/ControlledObject.h"
#include "resources/Expansion.h"
#include "resources/PoolHelpers.h"
#include "resources/SharedPoolBase.h"
#include "sampler/lossless/QlacArchiver.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>

namespace quor
{

class MainController;

/** The registry of the expansions of one plug-in instance: it finds the expansion folder, scans
    it, creates and initialises one `Expansion` per expansion folder, keeps the working ones
    sorted by name and the failed ones for a later retry, holds the current expansion, resolves
    "{EXP::" references, and installs an expansion from a sample archive.

    Owned by the main controller, built in its constructor and destroyed with it. The lists have
    no lock: they change on the message thread (scan, type check, current expansion, unload) or
    on the sample loading thread while the voices are killed (installation). Listeners hear about
    expansions on the message thread (or on the calling thread for a synchronous delivery) and
    about installations on the sample loading thread. The lookups may run on any thread that
    builds resource references, but not while the lists change.
*/
class ExpansionHandler : public qlac::QlacArchiver::Listener,
                         public ControlledObject
{
public:
    /** The framework version an expansion's "QuorVersion" is compared with. */
    static constexpr const char* frameworkVersion = "4.0.0";

    /** The expansion type that switches expansions off. */
    struct Disabled {};

    /** Receives expansion events. Held weakly by the handler, so a listener that dies is simply
        skipped; it should still remove itself.
    */
    class Listener
    {
    public:
        virtual ~Listener()                                             { masterReference.clear(); }

        /** Expansions were added; by default the same as `expansionPackLoaded`. */
        virtual void expansionPackCreated (Expansion* newExpansion)     { expansionPackLoaded (newExpansion); }

        /** The current expansion changed (null: none is current). */
        virtual void expansionPackLoaded (Expansion*) {}

        /** An installation ended; null when its expansion could not be found afterwards. */
        virtual void expansionInstalled (Expansion*) {}

        virtual void expansionInstallStarted (const juce::File& /*targetRoot*/, const juce::File& /*packageFile*/,
                                              const juce::File& /*sampleDirectory*/) {}

        virtual void logMessage (const juce::String& /*message*/, bool /*isCritical*/) {}

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    /** Delivers expansion events to the listeners, coalesced: an "expansions were added" event
        wins over a pending "current expansion changed". Raised on any thread; delivered on the
        message thread, or at once for a synchronous delivery.
    */
    class Notifier : public juce::AsyncUpdater
    {
    public:
        enum EventType : int
        {
            Nothing = 0,
            ExpansionLoaded,
            ExpansionCreated
        };

        explicit Notifier (ExpansionHandler& handler) : parent (handler) {}
        ~Notifier() override                { cancelPendingUpdate(); }

        /** Raises the event (never lowering a pending one) and delivers it as asked: at once for
            `sendNotificationSync`, later on the message thread for `sendNotificationAsync`; any
            other type leaves it pending until the next delivery.
        */
        void notify (EventType type, juce::NotificationType n);

        void handleAsyncUpdate() override;

        EventType getPendingEvent() const noexcept      { return (EventType) pending.load(); }

        bool enabled = true;

    private:
        ExpansionHandler& parent;
        std::atomic<int> pending { Nothing };

        JUCE_DECLARE_NON_COPYABLE (Notifier)
    };

    /** A record of an expansion that failed to initialise or whose type is not allowed. */
    struct ErrorMessage
    {
        juce::WeakReference<Expansion> expansion;
        juce::String errorMessage;
    };

    explicit ExpansionHandler (MainController* mainController);
    ~ExpansionHandler() override;

    //==============================================================================
    /** Chooses how expansion folders become expansions: `Expansion` for folders of files,
        `Disabled` to switch expansions off.
    */
    template <class ExpansionClass>
    void setExpansionType();

    bool isEnabled() const noexcept                         { return expansionsEnabled; }

    /** The number of listed expansions; 0 when expansions are off. */
    int getNumExpansions() const noexcept                   { return expansionsEnabled ? expansionList.size() : 0; }

    /** The listed expansion at the index, null when out of range. */
    Expansion* getExpansion (int index) const noexcept      { return expansionList[index]; }

    Expansion* getCurrentExpansion() const noexcept         { return currentExpansion.get(); }

    /** The "Name" of every listed expansion, in list order. */
    juce::var getExpansionNames() const;

    const juce::Array<ErrorMessage>& getFailedInitialisations() const noexcept  { return failedInitialisations; }
    int getNumUninitialisedExpansions() const noexcept      { return uninitialisedExpansions.size(); }

    //==============================================================================
    /** The folder that holds the expansion folders: "Expansions" in the project handler's root
        folder (created when missing), or the folder its link file names when that exists.
        Cached while it exists.
    */
    juce::File getExpansionFolder();

    /** True when "expansion_info.xml", "info.qxi" or "info.qxp" is a file in the folder. */
    static bool isExpansionFolder (const juce::File& folder);

    /** The listed expansion that a reference text names with "{EXP::name}", or null (also when
        expansions are off or the name is empty).
    */
    Expansion* getExpansionForReference (const juce::String& referenceText) const;

    /** The folder an archive installs into: the child of the expansion folder named by the
        archive's "QxiName". The empty file when the metadata is unreadable or the name is not
        one plain folder name inside the expansion folder.
    */
    juce::File getTargetFolderForPackage (const juce::File& archive);

    /** Loads an image through the pool of the expansion the reference names, else through the
        project's image pool.
    */
    ImagePool::EntryHandle loadImageReference (const PoolHelpers::Reference& reference,
                                               PoolHelpers::LoadMode mode = PoolHelpers::LoadStrong);

    //==============================================================================
    /** Lists every expansion folder not listed yet; true when one was added. */
    bool scanExpansionFolder();

    /** Creates and initialises the expansion of the folder; a failed one goes to the
        uninitialised list. Null when the expansion type makes none.
    */
    Expansion* createExpansionForFolder (const juce::File& folder);

    void setAllowedExpansions (const juce::Array<int>& types);

    /** Initialises every expansion again and moves them between the lists by their type; true
        when any moved. Any move leaves no expansion current.
    */
    bool checkAllowedExpansions();

    /** Fails the result when the expansion's type is not allowed (a failed one stays as it is). */
    void checkExpansionType (juce::Result& r, const Expansion* e) const;

    /** Takes the expansion out of the list; it lives on until the handler dies. */
    void unloadExpansion (Expansion* e);

    //==============================================================================
    void setCurrentExpansion (Expansion* e, juce::NotificationType n = juce::sendNotificationAsync);

    /** Makes the listed expansion with the name current; false when none has it. */
    bool setCurrentExpansionByName (const juce::String& name);

    //==============================================================================
    void addListener (Listener* l);

    /** Removes every entry of the listener; null removes the entries whose listener has died. */
    void removeListener (Listener* l);

    void broadcastLogMessage (const juce::String& message, bool isCritical);

    //==============================================================================
    /** Installs the expansion of a sample archive: the work runs on the sample loading thread
        with the voices killed. False when the archive names no valid target folder (every
        listener is told why when the name is unsafe).
    */
    bool installFromResourceFile (const juce::File& resourceFile, const juce::File& sampleDirectory);

    double getInstallProgress() const noexcept              { return installProgress; }

    Notifier& getNotifier() noexcept                        { return notifier; }

    //==============================================================================
    void statusMessage (const juce::String& text) override;
    void detailMessage (const juce::String& text) override;
    void criticalError (const juce::String& text) override;

private:
    class InstallJob;

    /** The installation itself, on the sample loading thread; true when it succeeded. */
    bool runInstallation (const juce::File& targetFolder, const juce::File& resourceFile, const juce::File& sampleDirectory);

    /** The target folder of the archive; the empty file when there is none, with the reason in
        `problem` when the archive names an unsafe folder.
    */
    juce::File resolveTargetFolder (const juce::File& archive, juce::String& problem);

    /** Replaces "info.qxi" in the target folder with the extracted header, atomically. */
    static bool replaceInfoFile (const juce::File& header, const juce::File& targetFolder);

    void sortList();
    void addFailureRecord (Expansion* e, const juce::String& message);
    void callListeners (const std::function<void (Listener&)>& f);
    juce::Array<juce::WeakReference<Listener>> getLiveListeners() const;
    static bool isSameFolder (const juce::File& a, const juce::File& b);

    juce::Array<ErrorMessage> failedInitialisations;
    juce::File expansionFolder;
    juce::Array<int> allowedTypes;
    bool expansionsEnabled = true;
    bool installFullDynamics = false;
    double installProgress = 0.0;
    std::function<Expansion* (const juce::File&)> expansionFactory;
    Notifier notifier { *this };
    juce::CriticalSection listenerLock;
    juce::Array<juce::WeakReference<Listener>> listeners;
    juce::OwnedArray<Expansion> expansionList;
    juce::OwnedArray<Expansion> uninitialisedExpansions;
    juce::OwnedArray<Expansion> unloadedExpansions;
    juce::WeakReference<Expansion> currentExpansion;
    std::unique_ptr<InstallJob> installJob;


    JUCE_DECLARE_NON_COPYABLE (ExpansionHandler)
};

template <class ExpansionClass>
void ExpansionHandler::setExpansionType()
{
    if constexpr (std::is_same_v<ExpansionClass, Disabled>)
    {
        expansionsEnabled = false;
        expansionFactory = [] (const juce::File&) -> Expansion* { return nullptr; };
    }
    else
    {
        expansionsEnabled = true;
        expansionFactory = [this] (const juce::File& folder) -> Expansion* { return new ExpansionClass (getMainController(), folder); };
    }
}

} // namespace quor
