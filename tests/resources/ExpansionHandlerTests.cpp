#include "core/controller/KillStateHandler.h"
#include "core/controller/SampleManager.h"
#include "resources/ExpansionHandler.h"
#include "resources/FrontendHandler.h"
#include "resources/PoolCollection.h"
#include "sampler/TestArchive.h"
#include "TemporaryAppData.h"
#include "TestController.h"
#include "ThreadTestHelpers.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <mutex>
#include <vector>

namespace quor
{
namespace
{

/** Records every event as a line of text; events may come from the sample loading thread. */
struct RecordingListener : public ExpansionHandler::Listener
{
    explicit RecordingListener (MainController& controller) : mc (controller) {}

    static juce::String nameOf (Expansion* e)   { return e == nullptr ? "null" : e->getData()->name.get(); }

    void expansionPackCreated (Expansion* e) override   { add ("created " + nameOf (e)); }
    void expansionPackLoaded (Expansion* e) override    { add ("loaded " + nameOf (e)); }

    void expansionInstalled (Expansion* e) override
    {
        installedOnSampleThread = mc.getKillStateHandler().getCurrentThread()
                                    == MainController::KillStateHandler::TargetThread::SampleLoadingThread;
        add ("installed " + nameOf (e));
        ++numInstalled;
    }

    void expansionInstallStarted (const juce::File& target, const juce::File&, const juce::File&) override
    {
        add ("started " + target.getFileName());
    }

    void logMessage (const juce::String& m, bool isCritical) override   { add ((isCritical ? "critical " : "log ") + m); }

    void add (const juce::String& s)
    {
        const std::lock_guard<std::mutex> sl (lock);
        events.add (s);
    }

    juce::StringArray take()
    {
        const std::lock_guard<std::mutex> sl (lock);
        auto copy = events;
        events.clear();
        return copy;
    }

    MainController& mc;
    std::mutex lock;
    juce::StringArray events;
    std::atomic<int> numInstalled { 0 };
    std::atomic<bool> installedOnSampleThread { false };
};

class ExpansionHandlerTest : public ::testing::Test
{
protected:
    ExpansionHandlerTest()
    {
        handler.setExpansionType<Expansion>();
        handler.addListener (&listener);
    }

    ~ExpansionHandlerTest() override
    {
        handler.removeListener (&listener);
    }

    /** An expansion folder whose info file gives the name (none: the folder's name is used). */
    juce::File addExpansion (const juce::String& folderName, const juce::String& name = {}, const juce::String& extra = {})
    {
        const auto folder = handler.getExpansionFolder().getChildFile (folderName);
        folder.createDirectory();
        auto xml = "<ExpansionInfo " + (name.isNotEmpty() ? "Name=\"" + name + "\" " : juce::String()) + extra + "/>";
        folder.getChildFile ("expansion_info.xml").replaceWithText (xml);
        return folder;
    }

    juce::StringArray namesInList() const
    {
        juce::StringArray names;

        for (int i = 0; i < handler.getNumExpansions(); ++i)
            names.add (handler.getExpansion (i)->getData()->name.get());

        return names;
    }

    void deliverPendingEvents()   { handler.getNotifier().handleUpdateNowIfNeeded(); }

    test::TemporaryAppData appData;
    test::TestController mc;
    ExpansionHandler& handler = mc.getExpansionHandler();
    RecordingListener listener { mc };
};

TEST_F (ExpansionHandlerTest, ScanListsExpansionFoldersSortedByNameAndTellsOnce)
{
    addExpansion ("one", "b");
    addExpansion ("two", "A");
    addExpansion ("three", "a");
    handler.getExpansionFolder().getChildFile ("plain").createDirectory();   // no info file: skipped

    EXPECT_TRUE (handler.scanExpansionFolder());
    EXPECT_EQ (namesInList(), juce::StringArray ({ "A", "a", "b" }));
    EXPECT_EQ (handler.getExpansionNames(), juce::var (juce::Array<juce::var> { "A", "a", "b" }));

    // Delivered at once on the message thread, as a creation with nothing current.
    EXPECT_EQ (listener.take(), juce::StringArray ({ "created null" }));

    EXPECT_FALSE (handler.scanExpansionFolder());
    addExpansion ("four", "0");
    EXPECT_TRUE (handler.scanExpansionFolder());
    EXPECT_EQ (namesInList(), juce::StringArray ({ "0", "A", "a", "b" }));
}

TEST_F (ExpansionHandlerTest, DisabledTypeHidesEveryExpansion)
{
    addExpansion ("one", "Pack");
    ASSERT_TRUE (handler.scanExpansionFolder());

    handler.setExpansionType<ExpansionHandler::Disabled>();

    EXPECT_FALSE (handler.isEnabled());
    EXPECT_EQ (handler.getNumExpansions(), 0);
    EXPECT_EQ (handler.getExpansionForReference ("{EXP::Pack}x.png"), nullptr);

    addExpansion ("two", "Other");
    EXPECT_FALSE (handler.scanExpansionFolder());   // the factory makes none
}

TEST_F (ExpansionHandlerTest, FindsTheExpansionThatAReferenceNames)
{
    addExpansion ("p1", "Pack");
    addExpansion ("p2", "pack");
    addExpansion ("p3", "Pa}ck");
    ASSERT_TRUE (handler.scanExpansionFolder());

    struct Case { const char* text; const char* expected; };

    const Case cases[] = {
        { "{EXP::Pack}Images/x.png",  "Pack" },
        { "{EXP::pack}x.png",         "pack" },
        { "{EXP::PACK}x.png",         nullptr },
        { "{EXP::Pa}ck}x.png",        "Pa}ck" },    // the name runs to the last "}"
        { "{EXP::Pack}a}b.png",       nullptr },    // "Pack}a" names nothing
        { "{EXP::Pack}x\n}y",         "Pack" },     // "." stops at a line break
        { "{EXP::Pack",               nullptr },
        { "{EXP::}x.png",             nullptr },
        { "x{EXP::Pack}",             nullptr },
        { "{PROJECT_FOLDER}x.png",    nullptr },
        { "",                         nullptr },
    };

    for (const auto& c : cases)
    {
        auto* e = handler.getExpansionForReference (c.text);

        if (c.expected == nullptr)
            EXPECT_EQ (e, nullptr) << c.text;
        else
            EXPECT_EQ (e != nullptr ? e->getData()->name.get() : "null", c.expected) << c.text;
    }
}

TEST_F (ExpansionHandlerTest, AllowedTypesMoveExpansionsBetweenListsAndClearTheCurrentOne)
{
    addExpansion ("one", "B");
    addExpansion ("two", "A");
    ASSERT_TRUE (handler.scanExpansionFolder());
    handler.setCurrentExpansion (handler.getExpansion (0), juce::sendNotificationSync);
    listener.take();

    handler.setAllowedExpansions ({});

    EXPECT_EQ (handler.getNumExpansions(), 0);
    EXPECT_EQ (handler.getNumUninitialisedExpansions(), 2);
    EXPECT_EQ (handler.getCurrentExpansion(), nullptr);
    ASSERT_EQ (handler.getFailedInitialisations().size(), 2);

    for (const auto& record : handler.getFailedInitialisations())
        EXPECT_EQ (record.errorMessage, "Trying to load a FileBased expansion");

    deliverPendingEvents();
    EXPECT_EQ (listener.take(), juce::StringArray ({ "log Trying to load a FileBased expansion",
                                                     "log Trying to load a FileBased expansion",
                                                     "loaded null" }));

    // A failed folder is created again by every scan and joins the failures again.
    EXPECT_FALSE (handler.scanExpansionFolder());
    EXPECT_EQ (handler.getNumUninitialisedExpansions(), 4);
    listener.take();

    handler.setAllowedExpansions ({ Expansion::FileBased });

    EXPECT_EQ (namesInList(), juce::StringArray ({ "A", "A", "B", "B" }));
    EXPECT_EQ (handler.getNumUninitialisedExpansions(), 0);
    EXPECT_TRUE (handler.getFailedInitialisations().isEmpty());

    deliverPendingEvents();
    EXPECT_EQ (listener.take(), juce::StringArray ({ "created null" }));
}

TEST_F (ExpansionHandlerTest, CurrentExpansionChangesAreToldOnceEach)
{
    addExpansion ("one", "A");
    addExpansion ("two", "B");
    ASSERT_TRUE (handler.scanExpansionFolder());
    listener.take();
    auto* a = handler.getExpansion (0);

    handler.setCurrentExpansion (nullptr, juce::sendNotificationSync);   // none current already
    handler.setCurrentExpansion (a, juce::sendNotificationSync);
    handler.setCurrentExpansion (a, juce::sendNotificationSync);          // unchanged
    EXPECT_EQ (listener.take(), juce::StringArray ({ "loaded A" }));

    EXPECT_TRUE (handler.setCurrentExpansionByName ("B"));
    EXPECT_EQ (handler.getCurrentExpansion()->getData()->name.get(), "B");
    EXPECT_TRUE (listener.take().isEmpty());                              // asynchronous
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return listener.events.size() == 1; }));
    EXPECT_EQ (listener.take(), juce::StringArray ({ "loaded B" }));

    EXPECT_TRUE (handler.setCurrentExpansionByName (""));
    EXPECT_EQ (handler.getCurrentExpansion(), nullptr);
    deliverPendingEvents();
    EXPECT_EQ (listener.take(), juce::StringArray ({ "loaded null" }));

    handler.setCurrentExpansion (a, juce::sendNotificationSync);
    listener.take();
    EXPECT_FALSE (handler.setCurrentExpansionByName ("missing"));
    EXPECT_EQ (handler.getCurrentExpansion(), nullptr);
    deliverPendingEvents();
    EXPECT_TRUE (listener.take().isEmpty());

    // Unloading the current expansion on the message thread tells at once.
    handler.setCurrentExpansion (a, juce::sendNotificationSync);
    listener.take();
    handler.unloadExpansion (a);
    EXPECT_EQ (namesInList(), juce::StringArray ({ "B" }));
    EXPECT_EQ (listener.take(), juce::StringArray ({ "loaded null" }));

    // A creation wins over a pending change of the current expansion.
    handler.setCurrentExpansion (handler.getExpansion (0), juce::sendNotificationAsync);
    addExpansion ("three", "C");
    handler.scanExpansionFolder();
    deliverPendingEvents();
    EXPECT_EQ (listener.take(), juce::StringArray ({ "created B" }));
}

TEST_F (ExpansionHandlerTest, WarnsWhenAnExpansionWasMadeWithANewerFramework)
{
    struct Case { const char* version; bool warns; };
    const Case cases[] = { { "v4.0.1", true }, { "5.0.0", true }, { "4.0.0", false }, { "4.1", false }, { "", false } };

    int index = 0;

    for (const auto& c : cases)
    {
        const auto name = "E" + juce::String (index++);
        addExpansion (name, name, "QuorVersion=\"" + juce::String (c.version) + "\"");
        handler.scanExpansionFolder();
        listener.take();

        ASSERT_TRUE (handler.setCurrentExpansionByName (name));
        EXPECT_EQ (handler.getCurrentExpansion()->getData()->name.get(), name);

        const auto expected = "log The expansion " + name + " was made with QUOR version " + c.version
                            + " but the player was compiled with the QUOR version 4.0.0."
                            + " Please upgrade the player to ensure full compatibility.";

        EXPECT_EQ (listener.take().contains (expected), c.warns) << c.version;
    }
}

TEST_F (ExpansionHandlerTest, ExpansionFolderFollowsOnlyALinkToAnExistingAbsoluteFolder)
{
    const auto expansions = handler.getExpansionFolder();
    const auto elsewhere = appData.makeFolder ("Elsewhere");
    const auto link = FileHandlerBase::getLinkFile (expansions);

    struct Case { juce::String text; juce::File expected; };
    const Case cases[] = {
        { elsewhere.getFullPathName() + "\n",                      elsewhere },
        { "  " + elsewhere.getFullPathName() + "\r\n",             elsewhere },
        { "Elsewhere",                                             expansions },
        { appData.base.getChildFile ("Missing").getFullPathName(), expansions },
    };

    for (const auto& c : cases)
    {
        link.replaceWithText (c.text);
        ExpansionHandler fresh (&mc);
        EXPECT_EQ (fresh.getExpansionFolder(), c.expected) << c.text;
    }

    EXPECT_FALSE (appData.base.getChildFile ("Missing").exists());
}

TEST_F (ExpansionHandlerTest, LoadsImagesThroughThePoolOfTheNamedExpansion)
{
    const auto folder = addExpansion ("Drums.pack");
    ASSERT_TRUE (handler.scanExpansionFolder());

    juce::Image image (juce::Image::ARGB, 4, 2, true);
    juce::FileOutputStream out (folder.getChildFile ("Images/logo.png"));
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    out.flush();

    auto* expansion = handler.getExpansionForReference ("{EXP::Drums}logo.png");
    ASSERT_NE (expansion, nullptr);

    const PoolHelpers::Reference ref (&mc, "{EXP::Drums}logo.png", FileHandlerBase::Images);
    const auto handle = handler.loadImageReference (ref, PoolHelpers::LoadStrong);

    ASSERT_NE (handle.get(), nullptr);
    EXPECT_EQ (handle.get()->getWidth(), 4);
    EXPECT_EQ (expansion->getPoolCollection()->getImagePool()->getNumLoadedFiles(), 1);
    EXPECT_EQ (mc.getSampleManager().getProjectHandler().getPoolCollection()->getImagePool()->getNumLoadedFiles(), 0);

    // A reference that names no expansion goes to the project's pool, and fails there.
    const PoolHelpers::Reference missing (&mc, "{EXP::Nothing}logo.png", FileHandlerBase::Images);
    EXPECT_EQ (handler.loadImageReference (missing, PoolHelpers::LoadStrong).get(), nullptr);
}

//==============================================================================
class ExpansionInstallTest : public ExpansionHandlerTest
{
protected:
    juce::File writeArchive (const juce::String& qxiName)
    {
        const auto archive = appData.base.getChildFile ("Package.qr1");
        auto* metadata = new juce::DynamicObject();
        metadata->setProperty ("QxiName", qxiName);
        metadata->setProperty ("Version", "1.0.0");
        header = "info of " + qxiName;
        test::TestArchive (archive).metadata (juce::JSON::toString (juce::var (metadata))).header (header).end();
        return archive;
    }

    /** Installs and waits for the end of the installation on the sample loading thread. */
    void installAndWait (const juce::File& archive, const juce::File& sampleDirectory)
    {
        const auto before = listener.numInstalled.load();
        ASSERT_TRUE (handler.installFromResourceFile (archive, sampleDirectory));
        ASSERT_TRUE (test::waitUntil ([&] { return listener.numInstalled.load() > before; }));
        EXPECT_TRUE (listener.installedOnSampleThread.load());
    }

    juce::String header;
};

TEST_F (ExpansionInstallTest, InstallsOnTheSampleLoadingThreadAndReplacesInfoQxiWithTheHeader)
{
    struct Case { const char* name; bool existingInfo; bool otherFileSystem; bool samplesInExpansionFolder; };

    const Case cases[] = {
        { "fresh target",                   false, false, false },
        { "with old info",                  true,  false, false },
        { "samples on another file system", true,  true,  false },
        { "samples in the expansion folder", false, false, true },
    };

    const juce::File shm ("/dev/shm");
    juce::File otherFileSystemFolder;

    for (const auto& c : cases)
    {
        if (c.otherFileSystem && ! shm.isDirectory())
            continue;

        const auto folderName = juce::String ("Strings ") + c.name;
        const auto target = handler.getExpansionFolder().getChildFile (folderName);
        auto sampleDirectory = appData.makeFolder ("Samples " + juce::String (c.name));

        if (c.samplesInExpansionFolder)
            sampleDirectory = handler.getExpansionFolder();

        if (c.otherFileSystem)
        {
            sampleDirectory = shm.getChildFile ("quor_" + juce::Uuid().toString());
            sampleDirectory.createDirectory();
        }

        if (c.existingInfo)
        {
            target.createDirectory();
            target.getChildFile ("info.qxi").replaceWithText ("old header");
        }

        if (c.samplesInExpansionFolder)
        {
            target.getChildFile ("Samples").createDirectory();
            FileHandlerBase::getLinkFile (target.getChildFile ("Samples")).replaceWithText ("/somewhere");
        }

        listener.take();
        installAndWait (writeArchive (folderName), sampleDirectory);

        EXPECT_EQ (target.getChildFile ("info.qxi").loadFileAsString(), header) << c.name;
        EXPECT_FALSE (sampleDirectory.getChildFile ("header.dat").exists()) << c.name;
        EXPECT_EQ (target.findChildFiles (juce::File::findFiles, false, "*.tmp").size(), 0) << c.name;
        EXPECT_FALSE (target.getChildFile ("expansion_info.xml").exists()) << c.name;

        const auto link = FileHandlerBase::getLinkFile (target.getChildFile ("Samples"));

        if (c.samplesInExpansionFolder)
            EXPECT_FALSE (link.exists()) << c.name;
        else
            EXPECT_EQ (link.loadFileAsString().trim(), sampleDirectory.getFullPathName()) << c.name;

        const auto events = listener.take();
        EXPECT_EQ (events[0], "started " + folderName) << c.name;
        EXPECT_EQ (events[events.size() - 1], "installed " + folderName) << c.name;
        EXPECT_FALSE (events.joinIntoString ("|").contains ("critical")) << c.name;
        EXPECT_TRUE (handler.getExpansionNames().getArray()->contains (folderName)) << c.name;

        if (c.otherFileSystem)
            otherFileSystemFolder = sampleDirectory;
    }

    // Deleted only now: every installation initialises all expansions again, and a missing
    // sample folder would make them ask the user.
    otherFileSystemFolder.deleteRecursively();
}

TEST_F (ExpansionInstallTest, RefusesAPackageNameThatLeavesTheExpansionFolder)
{
    const auto expansions = handler.getExpansionFolder();
    const auto outside = expansions.getParentDirectory();
    const auto entriesBefore = outside.findChildFiles (juce::File::findFilesAndDirectories, true, "*").size();
    const auto sampleDirectory = appData.makeFolder ("Samples");

    for (auto* name : { "../x", "/abs", "a/b", "..", ".", "", "a\\b", "~" })
    {
        listener.take();

        EXPECT_FALSE (handler.installFromResourceFile (writeArchive (name), sampleDirectory)) << name;
        EXPECT_EQ (handler.getTargetFolderForPackage (appData.base.getChildFile ("Package.qr1")), juce::File()) << name;

        const auto events = listener.take();
        ASSERT_EQ (events.size(), 1) << name;
        EXPECT_TRUE (events[0].startsWith ("critical The package Package.qr1 names the expansion folder")) << name;
    }

    // Without a name, or without a valid metadata block, the package is refused silently.
    test::TestArchive (appData.base.getChildFile ("Package.qr1")).metadata ("{\"Version\": \"1\"}").end();
    EXPECT_FALSE (handler.installFromResourceFile (appData.base.getChildFile ("Package.qr1"), sampleDirectory));
    test::TestArchive (appData.base.getChildFile ("Package.qr1")).metadata ("{\"QxiName\": \"Fine\"}", 5).end();
    EXPECT_FALSE (handler.installFromResourceFile (appData.base.getChildFile ("Package.qr1"), sampleDirectory));
    EXPECT_TRUE (listener.take().isEmpty());

    EXPECT_EQ (outside.findChildFiles (juce::File::findFilesAndDirectories, true, "*").size(), entriesBefore);
    EXPECT_FALSE (juce::File ("/abs").exists());
    EXPECT_FALSE (expansions.getSiblingFile ("x").exists());
    EXPECT_FALSE (sampleDirectory.getChildFile ("header.dat").exists());
}

TEST_F (ExpansionInstallTest, ReportsFailureAndStopsWhenTheExtractionFails)
{
    // A sample "folder" that is a file: the header can't be extracted there.
    const auto notAFolder = appData.base.getChildFile ("samples.txt");
    notAFolder.replaceWithText ("x");

    installAndWait (writeArchive ("Broken"), notAFolder);

    const auto events = listener.take();
    ASSERT_EQ (events.size(), 4) << events.joinIntoString ("|").toStdString();
    EXPECT_EQ (events[0], "started Broken");
    EXPECT_EQ (events[1], "log Can't create target directory");
    EXPECT_EQ (events[2], "critical Read error");
    EXPECT_EQ (events[3], "installed null");
    EXPECT_FALSE (handler.getExpansionFolder().getChildFile ("Broken/info.qxi").exists());
    EXPECT_EQ (handler.getNumExpansions(), 0);

    // A monolith this build cannot write: the extractor's statuses reach the preload message
    // and the listeners, and its write error ends the installation.
    juce::MemoryBlock flac;
    {
        juce::AudioBuffer<float> silence (1, 64);
        silence.clear();
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::FlacAudioFormat().createWriterFor (new juce::MemoryOutputStream (flac, false), 44100.0, 1, 16, {}, 0));
        writer->writeFromAudioSampleBuffer (silence, 0, 64);
    }

    const auto archive = appData.base.getChildFile ("Package.qr1");
    test::TestArchive (archive).metadata (R"({"QxiName":"Piano"})").header ("info").monolith ("Piano.ch1", "", flac).end();
    installAndWait (archive, appData.makeFolder ("Piano samples"));

    const auto monolithEvents = listener.take();
    EXPECT_TRUE (monolithEvents.contains ("log Extracting Piano.ch1"));
    EXPECT_TRUE (monolithEvents.contains ("critical File write error for Piano.ch1"));
    EXPECT_EQ (monolithEvents[monolithEvents.size() - 1], "installed null");
    EXPECT_EQ (mc.getSampleManager().getPreloadMessage(), "Decompressing Piano.ch1");
}

TEST_F (ExpansionInstallTest, KeepsTheOldMetadataWhenTheHeaderCannotReplaceIt)
{
    // An info.qxi that can't be replaced by a file: a folder with content.
    const auto target = handler.getExpansionFolder().getChildFile ("Locked");
    target.getChildFile ("info.qxi").createDirectory();
    target.getChildFile ("info.qxi/keep.txt").replaceWithText ("kept");
    const auto sampleDirectory = appData.makeFolder ("Samples");

    installAndWait (writeArchive ("Locked"), sampleDirectory);

    EXPECT_EQ (target.getChildFile ("info.qxi/keep.txt").loadFileAsString(), "kept");
    EXPECT_EQ (target.findChildFiles (juce::File::findFiles, false, "*.tmp").size(), 0);
    EXPECT_EQ (sampleDirectory.getChildFile ("header.dat").loadFileAsString(), header);

    const auto events = listener.take();
    EXPECT_TRUE (events.contains ("log Can't override expansion metadata file"));
    EXPECT_EQ (events[events.size() - 1], "installed null");
}

} // namespace
} // namespace quor
