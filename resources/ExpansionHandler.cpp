#include "resources/ExpansionHandler.h"

#include "core/controller/KillStateHandler.h"
#include "core/controller/MainController.h"
#include "core/controller/SampleManager.h"
#include "core/runtime/SemanticVersionChecker.h"
#include "modules/sound_generators/ModulatorSynthChain.h"
#include "resources/FrontendHandler.h"
#include "resources/PoolCollection.h"
#include "sampler/SampleThreadPool.h"
#include "scripting/processors/JavascriptThreadPool.h"

#include <algorithm>
#include <cstdio>

namespace quor
{

/** Runs queued installations on the sample loading thread when there are no voices to kill (no
    module tree, or no audio yet). Owned by the handler; filled on any thread, run by the sample
    thread pool, which the controller stops before the handler dies.
*/
class ExpansionHandler::InstallJob : public SampleThreadPool::Job
{
public:
    InstallJob() : SampleThreadPool::Job ("Expansion Installation") {}

    void add (std::function<void()> work)
    {
        const juce::ScopedLock sl (lock);
        pending.push_back (std::move (work));
    }

    Status runJob() override
    {
        for (;;)
        {
            std::function<void()> work;

            {
                const juce::ScopedLock sl (lock);

                if (pending.empty())
                    return Status::Finished;

                work = std::move (pending.front());
                pending.erase (pending.begin());
            }

            work();
        }
    }

private:
    juce::CriticalSection lock;
    std::vector<std::function<void()>> pending;
};

//==============================================================================
void ExpansionHandler::Notifier::notify (EventType type, juce::NotificationType n)
{
    auto current = pending.load();

    while (current < (int) type && ! pending.compare_exchange_weak (current, (int) type))
    {
    }

    if (n == juce::sendNotificationSync)
    {
        cancelPendingUpdate();
        handleAsyncUpdate();
    }
    else if (n == juce::sendNotificationAsync)
    {
        triggerAsyncUpdate();
    }
}

void ExpansionHandler::Notifier::handleAsyncUpdate()
{
    // Taken before the calls: an event raised meanwhile triggers a delivery of its own.
    const auto type = pending.exchange (Nothing);

    if (type == Nothing)
        return;

    parent.callListeners ([this, type] (Listener& l)
    {
        auto* current = parent.getCurrentExpansion();

        if (type == ExpansionLoaded)
            l.expansionPackLoaded (current);
        else
            l.expansionPackCreated (current);
    });
}

//==============================================================================
ExpansionHandler::ExpansionHandler (MainController* mainController)
    : ControlledObject (mainController),
      installJob (std::make_unique<InstallJob>())
{
    setAllowedExpansions ({ Expansion::FileBased });
}

ExpansionHandler::~ExpansionHandler()
{
    notifier.cancelPendingUpdate();
    currentExpansion = nullptr;

    unloadedExpansions.clear();
    uninitialisedExpansions.clear();
    expansionList.clear();

    const juce::ScopedLock sl (listenerLock);
    listeners.clear();
}

juce::var ExpansionHandler::getExpansionNames() const
{
    juce::Array<juce::var> names;

    for (auto* e : expansionList)
        names.add (e->getData() != nullptr ? e->getData()->name.get() : juce::String());

    return names;
}

//==============================================================================
juce::File ExpansionHandler::getExpansionFolder()
{
    if (expansionFolder == juce::File() || ! expansionFolder.isDirectory())
    {
        auto folder = getMainController()->getSampleManager().getProjectHandler().getRootFolder().getChildFile ("Expansions");

        if (! folder.isDirectory())
            folder.createDirectory();

        if (const auto target = FileHandlerBase::readLinkTarget (FileHandlerBase::getLinkFile (folder)); target != juce::File())
            folder = target;

        expansionFolder = folder;
    }

    return expansionFolder;
}

bool ExpansionHandler::isExpansionFolder (const juce::File& folder)
{
    return folder.getChildFile (Expansion::infoFileName).existsAsFile()
        || folder.getChildFile ("info.qxi").existsAsFile()
        || folder.getChildFile ("info.qxp").existsAsFile();
}

Expansion* ExpansionHandler::getExpansionForReference (const juce::String& referenceText) const
{
    if (! expansionsEnabled || ! referenceText.startsWith ("{EXP::"))
        return nullptr;

    // The name runs to the last "}" before the first line break, as "^\{EXP::(.*)\}" matches.
    const auto line = referenceText.substring (6).upToFirstOccurrenceOf ("\n", false, false)
                                                 .upToFirstOccurrenceOf ("\r", false, false)
                                                 .upToFirstOccurrenceOf (juce::String::charToString (0x2028), false, false)
                                                 .upToFirstOccurrenceOf (juce::String::charToString (0x2029), false, false);
    const auto end = line.lastIndexOfChar ('}');

    if (end < 0)
        return nullptr;

    const auto name = line.substring (0, end);

    if (name.isEmpty())
        return nullptr;

    for (auto* e : expansionList)
        if (auto* d = e->getData(); d != nullptr && d->name.get() == name)
            return e;

    return nullptr;
}

juce::File ExpansionHandler::getTargetFolderForPackage (const juce::File& archive)
{
    juce::String problem;
    return resolveTargetFolder (archive, problem);
}

juce::File ExpansionHandler::resolveTargetFolder (const juce::File& archive, juce::String& problem)
{
    problem = {};

    const auto name = qlac::QlacArchiver::readMetadata (archive)["QxiName"];

    if (! name.isString())
        return {};

    // The name picks a folder that the installation writes into and deletes from: it must be one
    // plain folder name inside the expansion folder.
    const auto text = name.toString();
    const auto folder = getExpansionFolder();
    const auto isPlainName = text.isNotEmpty() && ! text.containsAnyOf ("/\\") && text != "." && text != ".."
                          && ! FileHandlerBase::isAbsolutePathOnAnyPlatform (text)
                          && ! juce::File::isAbsolutePath (text);

    if (isPlainName)
    {
        const auto target = folder.getChildFile (text);

        if (target.getParentDirectory() == folder)
            return target;
    }

    problem = "The package " + archive.getFileName() + " names the expansion folder \"" + text
            + "\", which is not a plain folder name inside the expansion folder; nothing was installed";
    return {};
}

ImagePool::EntryHandle ExpansionHandler::loadImageReference (const PoolHelpers::Reference& reference, PoolHelpers::LoadMode mode)
{
    FileHandlerBase* handler = getExpansionForReference (reference.getText());

    if (handler == nullptr)
        handler = &getMainController()->getSampleManager().getProjectHandler();

    if (auto* pools = handler->getPoolCollection())
        if (auto* images = pools->getImagePool())
            return images->loadFromReference (reference, mode);

    return {};
}

//==============================================================================
bool ExpansionHandler::isSameFolder (const juce::File& a, const juce::File& b)
{
    return a.getFullPathName().equalsIgnoreCase (b.getFullPathName());
}

bool ExpansionHandler::scanExpansionFolder()
{
    const auto folders = getExpansionFolder().findChildFiles (juce::File::findDirectories, false, "*");
    bool added = false;

    for (const auto& folder : folders)
    {
        const auto isListed = std::any_of (expansionList.begin(), expansionList.end(),
                                           [&] (Expansion* e) { return isSameFolder (e->getRootFolder(), folder); });

        if (isListed || ! isExpansionFolder (folder))
            continue;

        if (auto* e = createExpansionForFolder (folder); e != nullptr && ! uninitialisedExpansions.contains (e))
        {
            expansionList.add (e);
            added = true;
        }
    }

    if (! added)
        return false;

    sortList();

    if (notifier.enabled)
        notifier.notify (Notifier::ExpansionCreated, juce::MessageManager::existsAndIsCurrentThread() ? juce::sendNotificationSync
                                                                                                      : juce::sendNotificationAsync);

    return true;
}

Expansion* ExpansionHandler::createExpansionForFolder (const juce::File& folder)
{
    if (! expansionFactory)
        return nullptr;

    auto* e = expansionFactory (folder);

    if (e == nullptr)
        return nullptr;

    auto r = e->initialise();
    checkExpansionType (r, e);

    if (r.failed())
    {
        addFailureRecord (e, r.getErrorMessage());
        uninitialisedExpansions.add (e);
        broadcastLogMessage (r.getErrorMessage(), false);
    }

    return e;
}

void ExpansionHandler::setAllowedExpansions (const juce::Array<int>& types)
{
    allowedTypes = types;
    checkAllowedExpansions();
}

bool ExpansionHandler::checkAllowedExpansions()
{
    bool removed = false;
    bool recovered = false;

    for (int i = 0; i < expansionList.size();)
    {
        auto* e = expansionList[i];
        auto r = e->initialise();
        checkExpansionType (r, e);

        if (r.failed())
        {
            expansionList.removeObject (e, false);
            addFailureRecord (e, r.getErrorMessage());
            uninitialisedExpansions.add (e);
            removed = true;
            continue;
        }

        ++i;
    }

    for (int i = 0; i < uninitialisedExpansions.size();)
    {
        auto* e = uninitialisedExpansions[i];
        auto r = e->initialise();
        checkExpansionType (r, e);

        if (r.failed())
        {
            for (auto& record : failedInitialisations)
                if (record.expansion.get() == e)
                    record.errorMessage = r.getErrorMessage();

            broadcastLogMessage (r.getErrorMessage(), false);
            ++i;
            continue;
        }

        for (int j = failedInitialisations.size(); --j >= 0;)
            if (failedInitialisations.getReference (j).expansion.get() == e)
                failedInitialisations.remove (j);

        uninitialisedExpansions.removeObject (e, false);
        expansionList.add (e);
        recovered = true;
    }

    if (recovered)
    {
        sortList();

        if (notifier.enabled)
            notifier.notify (Notifier::ExpansionCreated, juce::sendNotificationAsync);
    }

    if (recovered || removed)
    {
        setCurrentExpansion (nullptr, juce::sendNotificationAsync);
        return true;
    }

    return false;
}

void ExpansionHandler::checkExpansionType (juce::Result& r, const Expansion* e) const
{
    if (r.failed())
        return;

    const auto type = e->getExpansionType();

    if (! allowedTypes.contains (type))
        r = juce::Result::fail ("Trying to load a " + Expansion::getExpansionTypeName (type) + " expansion");
}

void ExpansionHandler::unloadExpansion (Expansion* e)
{
    if (! expansionList.contains (e))
        return;

    expansionList.removeObject (e, false);
    unloadedExpansions.add (e);

    if (currentExpansion.get() == e)
        setCurrentExpansion (nullptr, juce::MessageManager::existsAndIsCurrentThread() ? juce::sendNotificationSync
                                                                                       : juce::sendNotificationAsync);
}

void ExpansionHandler::sortList()
{
    const auto nameOf = [] (const Expansion* e)
    {
        return e->getData() != nullptr ? e->getData()->name.get() : juce::String();
    };

    std::stable_sort (expansionList.begin(), expansionList.end(), [&] (const Expansion* a, const Expansion* b)
    {
        return nameOf (a).compare (nameOf (b)) < 0;
    });
}

void ExpansionHandler::addFailureRecord (Expansion* e, const juce::String& message)
{
    for (const auto& record : failedInitialisations)
        if (record.expansion.get() == e)
            return;

    failedInitialisations.add ({ e, message });
}

//==============================================================================
void ExpansionHandler::setCurrentExpansion (Expansion* e, juce::NotificationType n)
{
    if (currentExpansion.get() == e)
        return;

    if (e != nullptr)
    {
        const auto expansionVersion = e->getData() != nullptr ? e->getData()->tree["QuorVersion"].toString() : juce::String();

        if (SemanticVersionChecker (frameworkVersion, expansionVersion).isNewer())
        {
            broadcastLogMessage ("The expansion " + e->getData()->name.get() + " was made with QUOR version " + expansionVersion
                                   + " but the player was compiled with the QUOR version " + frameworkVersion
                                   + ". Please upgrade the player to ensure full compatibility.",
                                 false);
        }
    }

    currentExpansion = e;

    if (notifier.enabled)
        notifier.notify (Notifier::ExpansionLoaded, n);
}

bool ExpansionHandler::setCurrentExpansionByName (const juce::String& name)
{
    if (currentExpansion.get() != nullptr && name.isEmpty())
    {
        currentExpansion = nullptr;

        if (notifier.enabled)
            notifier.notify (Notifier::ExpansionLoaded, juce::sendNotificationAsync);

        return true;
    }

    currentExpansion = nullptr;

    for (auto* e : expansionList)
    {
        if (e->getData() != nullptr && e->getData()->name.get() == name)
        {
            setCurrentExpansion (e, juce::sendNotificationAsync);
            return true;
        }
    }

    return false;
}

//==============================================================================
void ExpansionHandler::addListener (Listener* l)
{
    const juce::ScopedLock sl (listenerLock);

    for (const auto& existing : listeners)
        if (existing.get() == l)
            return;

    listeners.add (l);
}

void ExpansionHandler::removeListener (Listener* l)
{
    const juce::ScopedLock sl (listenerLock);

    for (int i = listeners.size(); --i >= 0;)
    {
        auto* entry = listeners.getReference (i).get();

        if (l == nullptr ? entry == nullptr : entry == l)
            listeners.remove (i);
    }
}

juce::Array<juce::WeakReference<ExpansionHandler::Listener>> ExpansionHandler::getLiveListeners() const
{
    const juce::ScopedLock sl (listenerLock);

    juce::Array<juce::WeakReference<Listener>> live;

    for (const auto& l : listeners)
        if (l.get() != nullptr)
            live.add (l);

    return live;
}

void ExpansionHandler::callListeners (const std::function<void (Listener&)>& f)
{
    // Called without the lock, so a listener may add or remove listeners from its callback.
    for (auto& l : getLiveListeners())
        if (auto* listener = l.get())
            f (*listener);
}

void ExpansionHandler::broadcastLogMessage (const juce::String& message, bool isCritical)
{
    callListeners ([&] (Listener& l) { l.logMessage (message, isCritical); });
}

//==============================================================================
void ExpansionHandler::statusMessage (const juce::String& text)
{
    getMainController()->getSampleManager().setPreloadMessage (text);
    broadcastLogMessage (text, false);
}

void ExpansionHandler::detailMessage (const juce::String&)
{
}

void ExpansionHandler::criticalError (const juce::String& text)
{
    broadcastLogMessage (text, true);
}

//==============================================================================
bool ExpansionHandler::installFromResourceFile (const juce::File& resourceFile, const juce::File& sampleDirectory)
{
    juce::String problem;
    const auto targetFolder = resolveTargetFolder (resourceFile, problem);

    if (targetFolder == juce::File())
    {
        if (problem.isNotEmpty())
            broadcastLogMessage (problem, true);

        return false;
    }

    auto* mc = getMainController();
    auto& killStateHandler = mc->getKillStateHandler();
    Processor* root = mc->getMainSynthChain();

    auto work = [this, targetFolder, resourceFile, sampleDirectory]
    {
        runInstallation (targetFolder, resourceFile, sampleDirectory);
    };

    if (root != nullptr && killStateHandler.hasStarted())
    {
        killStateHandler.deferToThread (root, [work] (Processor*)
        {
            work();
            return SafeFunctionCall::Status::OK;
        }, MainController::KillStateHandler::TargetThread::SampleLoadingThread);
    }
    else if (killStateHandler.getCurrentThread() == MainController::KillStateHandler::TargetThread::SampleLoadingThread)
    {
        work();
    }
    else
    {
        // No audio runs, so no voices need killing; the work still belongs on the sample
        // loading thread, which deferring would skip here.
        installJob->add (std::move (work));
        mc->getSampleManager().getSampleThreadPool().addJob (installJob.get());
    }

    return true;
}

bool ExpansionHandler::runInstallation (const juce::File& targetFolder, const juce::File& resourceFile, const juce::File& sampleDirectory)
{
    auto* mc = getMainController();
    auto& sampleManager = mc->getSampleManager();

    targetFolder.createDirectory();
    const auto targetSamples = targetFolder.getChildFile ("Samples");
    targetSamples.createDirectory();

    const auto projectSamples = sampleManager.getProjectHandler().getSubDirectory (FileHandlerBase::Samples);

    if (! isSameFolder (sampleDirectory, getExpansionFolder()) && ! isSameFolder (sampleDirectory, projectSamples))
        FileHandlerBase::writeLinkFile (targetSamples, sampleDirectory);
    else
        FileHandlerBase::getLinkFile (targetSamples).deleteFile();

    callListeners ([&] (Listener& l) { l.expansionInstallStarted (targetFolder, resourceFile, sampleDirectory); });

    qlac::QlacArchiver::StopRequest stopRequest;

    if (auto* thread = juce::Thread::getCurrentThread())
        stopRequest = [thread] { return thread->threadShouldExit(); };
    else
        stopRequest = [mc] { return mc->getJavascriptThreadPool().threadShouldExit(); };

    // The extractor writes plain doubles; the sample manager's value is read by other threads,
    // so it gets the result through its setter.
    double preloadProgress = 0.0;
    double partProgress = 0.0;

    qlac::QlacArchiver::ExtractionOptions request;
    request.overwriteMode = qlac::QlacArchiver::ForceOverwrite;
    request.supportFullDynamics = installFullDynamics;
    request.sourceFile = resourceFile;
    request.targetDirectory = sampleDirectory;
    request.progress = &preloadProgress;
    request.partProgress = &partProgress;
    request.totalProgress = &installProgress;

    qlac::QlacArchiver archiver (this, stopRequest);
    const auto extracted = archiver.extractSampleData (request);
    sampleManager.setPreloadProgress (preloadProgress);

    if (! extracted)
    {
        // An error itself reached the listeners through criticalError.
        callListeners ([] (Listener& l) { l.expansionInstalled (nullptr); });
        return false;
    }

    const auto metadataReplaced = replaceInfoFile (sampleDirectory.getChildFile (qlac::QlacArchiver::headerFileName), targetFolder);

    if (metadataReplaced)
        scanExpansionFolder();
    else
        broadcastLogMessage ("Can't override expansion metadata file", false);

    checkAllowedExpansions();

    Expansion* installed = nullptr;

    for (auto* e : expansionList)
    {
        if (isSameFolder (e->getRootFolder(), targetFolder))
        {
            installed = e;
            break;
        }
    }

    if (installed != nullptr)
        installed->initialise();

    callListeners ([installed] (Listener& l) { l.expansionInstalled (installed); });
    return metadataReplaced && installed != nullptr;
}

bool ExpansionHandler::replaceInfoFile (const juce::File& header, const juce::File& targetFolder)
{
    if (! header.existsAsFile())
        return false;

    const auto info = targetFolder.getChildFile ("info.qxi");

    // A rename replaces the old file atomically, so a failure never leaves the folder without
    // its metadata.
    if (std::rename (header.getFullPathName().toRawUTF8(), info.getFullPathName().toRawUTF8()) == 0)
        return true;

    // Across file systems: copy beside the target first, then replace it the same way.
    const auto temporary = targetFolder.getNonexistentChildFile ("info", ".qxi.tmp", false);

    if (header.copyFileTo (temporary)
         && std::rename (temporary.getFullPathName().toRawUTF8(), info.getFullPathName().toRawUTF8()) == 0)
    {
        header.deleteFile();
        return true;
    }

    temporary.deleteFile();
    return false;
}

} // namespace quor
