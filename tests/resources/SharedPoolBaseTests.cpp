#include "core/controller/SampleManager.h"
#include "resources/FrontendHandler.h"
#include "resources/PoolCollection.h"
#include "resources/PoolDataProvider.h"
#include "resources/SharedPoolBase.h"
#include "TemporaryAppData.h"
#include "TestController.h"
#include "ThreadTestHelpers.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using quor::FileHandlerBase;
using quor::PoolBase;
using Reference = quor::PoolHelpers::Reference;
namespace PoolHelpers = quor::PoolHelpers;

namespace
{
    void writeImage (const juce::File& file, int width, int height, juce::Colour colour = juce::Colours::red)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        image.clear (image.getBounds(), colour);

        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }

    /** Records the pool events that reach the message thread, and the synchronous reloads. */
    struct EventLog : public PoolBase::Listener
    {
        void poolEntryAdded() override                  { add ("added"); }
        void poolEntryRemoved() override                { add ("removed"); }
        void poolEntryChanged (Reference r) override    { add ("changed:" + r.getText()); }
        void poolEntryReloaded (Reference r) override   { add ("reloaded:" + r.getText()); }

        void add (const juce::String& e)
        {
            const std::lock_guard<std::mutex> sl (mutex);
            events.add (e);
        }

        /** Delivers what is pending, then returns and forgets what arrived. A pool's delivery
            is posted when it is triggered, so it has run once a message posted later has.
        */
        juce::StringArray take()
        {
            auto flushed = std::make_shared<std::atomic<bool>> (false);
            juce::MessageManager::callAsync ([flushed] { *flushed = true; });
            EXPECT_TRUE (quor::test::pumpMessagesUntil ([flushed] { return flushed->load(); }));

            const std::lock_guard<std::mutex> sl (mutex);
            auto result = events;
            events.clear();
            return result;
        }

        std::mutex mutex;
        juce::StringArray events;
    };

    /** A file handler with its own folder, so pools can list and load whole folders. */
    struct FolderHandler : public FileHandlerBase
    {
        FolderHandler (quor::MainController* mc, const juce::File& folder) : FileHandlerBase (mc), root (folder)
        {
            addFolder (Images);
            addFolder (SampleMaps);
        }

        juce::File getRootFolder() const override   { return root; }

        const juce::File root;
    };

    struct SharedPoolTest : public ::testing::Test
    {
        SharedPoolTest()
        {
            imagePool.setUseSharedCache (false);
            imagePool.addListener (&log);
            writeImage (imageFile, 10, 6);
        }

        Reference fileRef (const juce::File& f, FileHandlerBase::SubDirectories type = FileHandlerBase::Images)
        {
            return Reference (&mc, f.getFullPathName(), type);
        }

        quor::test::TemporaryAppData appData;
        quor::test::TestController mc;
        const juce::File folder = appData.makeFolder ("files");
        const juce::File imageFile = folder.getChildFile ("a.png");
        quor::ImagePool imagePool { &mc, nullptr, FileHandlerBase::Images };
        EventLog log;
    };
} // namespace

//==============================================================================
TEST_F (SharedPoolTest, LoadModesDecideLookUpKeepingAndTheEventThatArrives)
{
    struct Case
    {
        PoolHelpers::LoadMode mode;
        bool findsTheFirstEntry;    // a second load while the first handle is held
        bool keptAfterRelease;      // the entry stays listed once every handle is gone
    };

    const std::vector<Case> cases {
        { PoolHelpers::LoadWeak, true, false },         { PoolHelpers::LoadStrong, true, true },
        { PoolHelpers::ReloadWeak, true, false },       { PoolHelpers::ReloadStrong, true, true },
        { PoolHelpers::LoadNewWeak, false, false },     { PoolHelpers::LoadNewStrong, false, true },
        { PoolHelpers::LoadUnlisted, false, false },    { PoolHelpers::LoadWeakShared, true, false },
        { PoolHelpers::LoadStrongShared, true, true },
    };

    const auto ref = fileRef (imageFile);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        imagePool.clearData();
        log.take();

        auto first = imagePool.loadFromReference (ref, c.mode);
        ASSERT_NE (first.get(), nullptr);
        EXPECT_EQ (first.get()->getWidth(), 10);
        EXPECT_EQ (imagePool.getNumLoadedFiles(), 1);
        EXPECT_EQ (log.take(), juce::StringArray ("added"));

        auto second = imagePool.loadFromReference (ref, c.mode);
        EXPECT_EQ (second.get() == first.get(), c.findsTheFirstEntry);
        EXPECT_EQ (imagePool.getNumLoadedFiles(), c.findsTheFirstEntry ? 1 : 2);

        const auto secondEvent = PoolHelpers::rereadsLoadedEntry (c.mode) ? "reloaded:" + ref.getText()
                               : c.findsTheFirstEntry                      ? "changed:" + ref.getText()
                                                                           : juce::String ("added");
        EXPECT_EQ (log.take(), juce::StringArray (secondEvent));

        second.clear();
        first.clear();
        EXPECT_EQ (first.get(), nullptr);
        EXPECT_EQ (imagePool.indexOf (ref) == 0, c.keptAfterRelease);
    }

    // Looking up only: nothing is decoded, listed or told.
    imagePool.clearData();
    log.take();
    EXPECT_EQ (imagePool.loadFromReference (ref, PoolHelpers::FindOnly).get(), nullptr);
    EXPECT_EQ (imagePool.getNumLoadedFiles(), 0);
    EXPECT_TRUE (log.take().isEmpty());
}

TEST_F (SharedPoolTest, ReleasingTheLastUserRemovesTheEntryAndOtherUsersKeepIt)
{
    const auto ref = fileRef (imageFile);

    auto a = imagePool.loadFromReference (ref, PoolHelpers::LoadWeak);
    auto b = a;
    log.take();

    a.clear();
    EXPECT_EQ (imagePool.getNumLoadedFiles(), 1);
    EXPECT_EQ (log.take(), juce::StringArray ("changed:" + ref.getText()));

    b = {};
    EXPECT_EQ (imagePool.getNumLoadedFiles(), 0);
    EXPECT_EQ (log.take(), juce::StringArray ("removed"));

    // Decoded again once it has gone.
    auto c = imagePool.loadFromReference (ref, PoolHelpers::LoadWeak);
    EXPECT_EQ (log.take(), juce::StringArray ("added"));

    // Releasing an entry whose file has vanished meanwhile changes nothing and tells nobody.
    imageFile.deleteFile();
    c.clear();
    EXPECT_NE (c.get(), nullptr);
    EXPECT_EQ (imagePool.getNumLoadedFiles(), 1);
    EXPECT_TRUE (log.take().isEmpty());

    // Once its data has gone, the listed handle matches nothing, not even an empty reference.
    c = {};
    EXPECT_EQ (imagePool.getNumLoadedFiles(), 1);
    EXPECT_EQ (imagePool.indexOf (ref), -1);
    EXPECT_EQ (imagePool.indexOf (Reference()), -1);
    EXPECT_TRUE (imagePool.getReference (0).getText().isEmpty());
    EXPECT_TRUE (log.take().isEmpty());
}

TEST_F (SharedPoolTest, ReloadReadsTheFileIntoTheSameEntryAndAMissingFileLeavesItAlone)
{
    const auto ref = fileRef (imageFile);
    auto handle = imagePool.loadFromReference (ref, PoolHelpers::LoadStrong);
    auto information = handle.getAdditionalData();
    EXPECT_EQ (information["Size"].toString(), "10 px x 6 px");
    log.take();

    writeImage (imageFile, 7, 5, juce::Colours::blue);
    auto reloaded = imagePool.loadFromReference (ref, PoolHelpers::ReloadWeak);

    EXPECT_EQ (reloaded.get(), handle.get());
    EXPECT_EQ (handle.get()->getWidth(), 7);
    EXPECT_EQ (information["Size"].toString(), "7 px x 5 px");

    // The reload was told at once, before any message-thread delivery.
    {
        const std::lock_guard<std::mutex> sl (log.mutex);
        EXPECT_EQ (log.events, juce::StringArray ("reloaded:" + ref.getText()));
    }
    log.take();

    imageFile.deleteFile();
    EXPECT_EQ (imagePool.loadFromReference (ref, PoolHelpers::ReloadWeak).get(), nullptr);
    EXPECT_EQ (handle.get()->getWidth(), 7);
    EXPECT_EQ (imagePool.getNumLoadedFiles(), 1);
    EXPECT_TRUE (log.take().isEmpty());
}

TEST_F (SharedPoolTest, FilesThatCannotBeReadFailOrGiveEmptyEntries)
{
    const auto garbage = folder.getChildFile ("garbage.png");
    garbage.replaceWithText ("not an image");

    auto undecodable = imagePool.loadFromReference (fileRef (garbage), PoolHelpers::LoadWeak);
    ASSERT_NE (undecodable.get(), nullptr);
    EXPECT_FALSE (undecodable.get()->isValid());
    EXPECT_EQ (undecodable.getAdditionalData()["Size"].toString(), "0 px x 0 px");

    const auto countBefore = imagePool.getNumLoadedFiles();
    EXPECT_EQ (imagePool.loadFromReference (fileRef (folder.getChildFile ("missing.png")), PoolHelpers::LoadWeak).get(), nullptr);
    EXPECT_EQ (imagePool.loadFromReference (Reference(), PoolHelpers::LoadWeak).get(), nullptr);
    EXPECT_EQ (imagePool.loadFromReference (Reference (&imagePool, "not embedded", FileHandlerBase::Images), PoolHelpers::LoadWeak).get(), nullptr);
    EXPECT_EQ (imagePool.getNumLoadedFiles(), countBefore);
}

TEST_F (SharedPoolTest, EmbeddedItemsWinOverFilesAndStayUntilTheyAreCleared)
{
    const auto ref = fileRef (imageFile);

    // Write a pool stream that holds the image under its reference text.
    juce::MemoryBlock stream;
    {
        quor::ImagePool writer { &mc, nullptr, FileHandlerBase::Images };
        writer.setUseSharedCache (false);
        auto h = writer.loadFromReference (ref, PoolHelpers::LoadStrong);
        ASSERT_TRUE (writer.getDataProvider()->writePool (new juce::MemoryOutputStream (stream, false)).wasOk());
    }

    ASSERT_TRUE (imagePool.getDataProvider()->restorePool (new juce::MemoryInputStream (stream, true)).wasOk());
    writeImage (imageFile, 2, 2, juce::Colours::green);     // the file on disk now differs

    auto handle = imagePool.loadFromReference (ref, PoolHelpers::LoadWeak);
    ASSERT_NE (handle.get(), nullptr);
    EXPECT_EQ (handle.get()->getWidth(), 10);
    EXPECT_TRUE (handle.getReference().isEmbedded());
    EXPECT_EQ (handle.getReference().getPool(), &imagePool);

    const auto information = handle.getAdditionalData();
    EXPECT_EQ (information["Size"].toString(), "10 px x 6 px");
    EXPECT_TRUE (information.hasProperty ("ChunkStart"));
    EXPECT_FALSE (information.hasProperty ("ID"));
    EXPECT_FALSE (information.hasProperty ("HashCode"));

    handle.clear();
    EXPECT_EQ (imagePool.getNumLoadedFiles(), 1);
    EXPECT_EQ (imagePool.getListOfAllReferences().size(), 1) << "the listed entry is also the embedded item";

    // Loaded without a list entry, it goes with its last handle.
    imagePool.clearData();
    auto unlisted = imagePool.loadFromReference (ref, PoolHelpers::LoadUnlisted);
    EXPECT_NE (unlisted.get(), nullptr);
    EXPECT_EQ (imagePool.getNumLoadedFiles(), 0);
    EXPECT_EQ (imagePool.getListOfAllReferences().size(), 1);
}

TEST_F (SharedPoolTest, BrowserRowsAndStatisticsShowSizesAndOwners)
{
    quor::AudioSampleBufferPool audioPool { &mc, nullptr, FileHandlerBase::AudioFiles };

    const auto wav = folder.getChildFile ("tone.wav");
    {
        juce::AudioBuffer<float> buffer (2, 44100);
        buffer.clear();
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (new juce::FileOutputStream (wav), 44100.0, 2, 16, {}, 0));
        ASSERT_TRUE (writer != nullptr);
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }

    const auto gone = folder.getChildFile ("gone.wav");
    wav.copyFileTo (gone);

    auto tone = audioPool.loadFromReference (fileRef (wav, FileHandlerBase::AudioFiles), PoolHelpers::LoadWeak);
    auto copy = tone;
    auto goneHandle = audioPool.loadFromReference (fileRef (gone, FileHandlerBase::AudioFiles), PoolHelpers::LoadWeak);
    gone.deleteFile();
    goneHandle = {};

    const juce::StringArray row { wav.getFullPathName(), "344.5 kB", "2" };
    EXPECT_EQ (audioPool.getTextDataForId (0), row);
    EXPECT_EQ (audioPool.getStatistics(), "Size: 2 (0.34 MB)");
    EXPECT_TRUE (audioPool.getTextDataForId (1).isEmpty()) << "its entry is gone";

    for (int index : { -1, 2 })
    {
        EXPECT_TRUE (audioPool.getTextDataForId (index).isEmpty());
        EXPECT_TRUE (audioPool.getReference (index).getText().isEmpty());
    }

    auto image = imagePool.loadFromReference (fileRef (imageFile), PoolHelpers::LoadWeak);
    writeImage (imageFile, 100, 100);
    imagePool.loadFromReference (fileRef (imageFile), PoolHelpers::ReloadWeak);
    EXPECT_EQ (imagePool.getTextDataForId (0)[1], "39.1 kB");

    // Written in the chunk form when loaded; nothing at all otherwise.
    juce::MemoryOutputStream written, nothing;
    EXPECT_TRUE (audioPool.writeItemToOutput (written, fileRef (wav, FileHandlerBase::AudioFiles)).wasOk());
    EXPECT_GT (written.getDataSize(), 0u);
    EXPECT_TRUE (audioPool.writeItemToOutput (nothing, fileRef (folder.getChildFile ("other.wav"), FileHandlerBase::AudioFiles)).wasOk());
    EXPECT_EQ (nothing.getDataSize(), 0u);
    EXPECT_TRUE (audioPool.getAdditionalData (fileRef (folder.getChildFile ("other.wav"), FileHandlerBase::AudioFiles)).isVoid());
}

TEST_F (SharedPoolTest, LoadingAFolderKeepsEveryFileAndTellsListenersOnce)
{
    FolderHandler handler (&mc, folder.getChildFile ("project"));
    auto& pool = *handler.getPoolCollection()->getImagePool();
    EventLog folderLog;
    pool.addListener (&folderLog);

    const auto images = handler.getSubDirectory (FileHandlerBase::Images);
    images.getChildFile ("sub").createDirectory();

    for (auto name : { "x.png", "y.PNG", "sub/z.png" })
        writeImage (images.getChildFile (name), 4, 4);

    images.getChildFile ("notes.txt").replaceWithText ("skipped");

    ASSERT_TRUE (pool.isUsingSharedCache());
    pool.loadAllFilesFromProjectFolder();

    EXPECT_TRUE (pool.isUsingSharedCache());
    EXPECT_EQ (pool.getNumLoadedFiles(), 3);
    EXPECT_EQ (folderLog.take(), juce::StringArray ("added"));

    pool.clearData();
    EXPECT_EQ (pool.getNumLoadedFiles(), 0);
    EXPECT_EQ (folderLog.take(), juce::StringArray ("removed"));
}

TEST_F (SharedPoolTest, TheSharedCacheServesEveryInstanceUntilTheLastPoolGoes)
{
    const auto ref = fileRef (imageFile);
    auto other = std::make_unique<quor::test::TestController>();
    auto& firstPool = *mc.getSampleManager().getProjectHandler().getPoolCollection()->getImagePool();
    auto& secondPool = *other->getSampleManager().getProjectHandler().getPoolCollection()->getImagePool();
    EventLog secondLog;
    secondPool.addListener (&secondLog);

    auto first = firstPool.loadFromReference (ref, PoolHelpers::LoadWeak);
    auto second = secondPool.loadFromReference (ref, PoolHelpers::LoadWeak);

    EXPECT_EQ (first.get(), second.get());
    EXPECT_EQ (firstPool.getNumLoadedFiles(), 0);
    EXPECT_EQ (secondPool.getNumLoadedFiles(), 0);
    EXPECT_TRUE (secondLog.take().isEmpty());

    // A kept load stays out of the cache.
    auto kept = secondPool.loadFromReference (fileRef (folder.getChildFile ("a.png")), PoolHelpers::LoadStrong);
    EXPECT_EQ (kept.get(), first.get()) << "the cache answers before any mode is looked at";

}

TEST (SharedPoolCache, HoldsItsEntriesUntilTheLastPoolOfTheKindGoes)
{
    quor::test::TemporaryAppData appData;
    const auto mapFile = appData.makeFolder ("maps").getChildFile ("map.xml");
    juce::ValueTree ("samplemap").createXml()->writeTo (mapFile);

    Reference ref;
    {
        quor::test::TestController mc;
        ref = Reference (&mc, mapFile.getFullPathName(), FileHandlerBase::SampleMaps);
    }

    // No controller exists now, so these two are the only sample-map pools of the process.
    auto first = std::make_unique<quor::SampleMapPool> (nullptr, nullptr, FileHandlerBase::SampleMaps);
    auto second = std::make_unique<quor::SampleMapPool> (nullptr, nullptr, FileHandlerBase::SampleMaps);
    first->setUseSharedCache (true);
    second->setUseSharedCache (true);

    const juce::ValueTree loaded = *first->loadFromReference (ref, PoolHelpers::LoadWeak).get();
    EXPECT_EQ (loaded.getReferenceCount(), 2) << "the cached entry and this copy";
    EXPECT_EQ (second->loadFromReference (ref, PoolHelpers::FindOnly).get()->getReferenceCount(), 2) << "found in the cache, not copied";

    first.reset();
    EXPECT_EQ (loaded.getReferenceCount(), 2);

    second.reset();
    EXPECT_EQ (loaded.getReferenceCount(), 1);
}

TEST_F (SharedPoolTest, ConcurrentLoadsAndReleasesKeepTheListConsistent)
{
    std::vector<Reference> refs;

    for (int i = 0; i < 3; ++i)
    {
        const auto f = folder.getChildFile ("t" + juce::String (i) + ".png");
        writeImage (f, 2 + i, 2);
        refs.push_back (fileRef (f));
    }

    std::atomic<int> failures { 0 };
    std::vector<std::thread> threads;

    for (int t = 0; t < 3; ++t)
    {
        threads.emplace_back ([&, t]
        {
            for (int i = 0; i < 200; ++i)
            {
                const auto& ref = refs[(size_t) ((i + t) % 3)];
                auto handle = imagePool.loadFromReference (ref, i % 5 == 0 ? PoolHelpers::ReloadWeak : PoolHelpers::LoadWeak);

                if (handle.get() == nullptr || handle.getReference() != ref)
                    ++failures;

                auto copy = handle;
                handle.clear();
                imagePool.getTextDataForId (0);
                imagePool.getStatistics();
            }
        });
    }

    for (auto& t : threads)
        t.join();

    EXPECT_EQ (failures.load(), 0);
    EXPECT_EQ (imagePool.getNumLoadedFiles(), 0);
}
