#include "core/controller/DeviceType.h"
#include "core/controller/SampleManager.h"
#include "resources/ExpansionHandler.h"
#include "resources/FrontendHandler.h"
#include "resources/PoolCollection.h"
#include "resources/SharedPoolBase.h"
#include "sampler/ModulatorSamplerSoundPool.h"
#include "TemporaryAppData.h"
#include "TestController.h"
#include "ThreadTestHelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using quor::FileHandlerBase;
using quor::PoolBase;
using Reference = quor::PoolHelpers::Reference;

namespace
{
    /** A pool without entries whose bulk operation suspends messages like the typed pools do. */
    struct TestPool : public PoolBase
    {
        TestPool (quor::MainController* mc, FileHandlerBase* parent, FileHandlerBase::SubDirectories t = FileHandlerBase::numSubDirectories,
                  std::vector<int>* destroyedTypes = nullptr)
            : PoolBase (mc, parent), type (t), destroyed (destroyedTypes)
        {
        }

        ~TestPool() override
        {
            if (destroyed != nullptr)
                destroyed->push_back (type);
        }

        int getNumLoadedFiles() const override                                          { return 0; }
        Reference getReference (int) const override                                     { return {}; }
        juce::var getAdditionalData (const Reference&) const override                   { return {}; }
        juce::StringArray getTextDataForId (int) const override                         { return {}; }
        juce::Result writeItemToOutput (juce::OutputStream&, const Reference&) override { return juce::Result::ok(); }
        juce::Identifier getFileTypeName() const override                               { return "Test"; }

        void clearData() override
        {
            setNotificationsSuspended (true);
            sendPoolChangeMessage (Removed, Reference (this, "a", FileHandlerBase::Images));
            sendPoolChangeMessage (Removed, Reference (this, "b", FileHandlerBase::Images));
            setNotificationsSuspended (false);
            sendPoolChangeMessage (Removed);
        }

        using PoolBase::sendPoolReloadMessage;
        using PoolBase::setNotificationsSuspended;

        const FileHandlerBase::SubDirectories type;
        std::vector<int>* destroyed;
    };

    /** Records every call as text, and whether it came on the message thread. */
    struct RecordingListener : public PoolBase::Listener
    {
        void poolEntryAdded() override                      { record ("added"); }
        void poolEntryRemoved() override                    { record ("removed"); }
        void poolEntryChanged (Reference r) override        { record ("changed:" + r.getText()); }
        void poolEntryReloaded (Reference r) override       { record ("reloaded:" + r.getText()); }

        void record (const juce::String& event)
        {
            {
                const std::lock_guard<std::mutex> sl (mutex);
                events.add (event);
                threads.push_back (std::this_thread::get_id());
            }

            if (onEvent)
                onEvent();
        }

        int getNumEvents() const
        {
            const std::lock_guard<std::mutex> sl (mutex);
            return events.size();
        }

        mutable std::mutex mutex;
        juce::StringArray events;
        std::vector<std::thread::id> threads;
        std::function<void()> onEvent;
    };

    struct PoolBaseTest : public ::testing::Test
    {
        Reference ref (const juce::String& text) { return Reference (&pool, text, FileHandlerBase::Images); }

        /** Sends one more message and pumps until every listener got it; because deliveries are
            posted in order, anything still pending from earlier messages has arrived by then.
            Call it only when no message is pending: it would coalesce with this one.
        */
        void flush (std::initializer_list<RecordingListener*> ls)
        {
            std::vector<int> before;

            for (auto* l : ls)
                before.push_back (l->getNumEvents());

            pool.sendPoolChangeMessage (PoolBase::Changed, ref ("flush"));

            ASSERT_TRUE (quor::test::pumpMessagesUntil ([&]
            {
                size_t i = 0;

                for (auto* l : ls)
                    if (l->getNumEvents() <= before[i++])
                        return false;

                return true;
            }));

            for (auto* l : ls)
            {
                ASSERT_EQ (l->events[l->events.size() - 1], "changed:flush");
                l->events.remove (l->events.size() - 1);
                l->threads.pop_back();
            }
        }

        quor::test::TemporaryAppData appData;
        quor::test::TestController mc;
        TestPool pool { &mc, &mc.getSampleManager().getProjectHandler() };
        const std::thread::id messageThread = std::this_thread::get_id();
    };
}

//==============================================================================
TEST_F (PoolBaseTest, ChangeMessagesCoalesceIntoOneAsyncDeliveryOfTheLastOnTheMessageThread)
{
    struct Case
    {
        std::vector<std::pair<PoolBase::EventType, juce::String>> messages;
        bool sentFromLoadingThread;
        juce::String expected;
    };

    const std::vector<Case> cases {
        { { { PoolBase::Added, {} } },                                  false, "added" },
        { { { PoolBase::Added, {} }, { PoolBase::Removed, {} } },       false, "removed" },
        { { { PoolBase::Removed, {} }, { PoolBase::Changed, "a.png" } }, true, "changed:a.png" },
        { { { PoolBase::Changed, "a.png" }, { PoolBase::Changed, "b.png" } }, true, "changed:b.png" },
        { { { PoolBase::Changed, "a.png" }, { PoolBase::Reloaded, "c.png" } }, false, "reloaded:c.png" },
    };

    RecordingListener first, second;
    pool.addListener (&first);
    pool.addListener (&second);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expected.toStdString());

        auto send = [&]
        {
            for (const auto& [type, text] : c.messages)
                pool.sendPoolChangeMessage (type, text.isEmpty() ? Reference() : ref (text));
        };

        if (c.sentFromLoadingThread)
            quor::test::runOnNewThread (send);
        else
            send();

        EXPECT_TRUE (first.events.isEmpty());

        ASSERT_TRUE (quor::test::pumpMessagesUntil ([&] { return first.getNumEvents() > 0 && second.getNumEvents() > 0; }));
        flush ({ &first, &second });

        for (auto* l : { &first, &second })
        {
            EXPECT_EQ (l->events, juce::StringArray (c.expected));
            EXPECT_EQ (l->threads, std::vector<std::thread::id> { messageThread });
            l->events.clear();
            l->threads.clear();
        }
    }
}

TEST_F (PoolBaseTest, ReloadIsDeliveredAtOnceOnTheReloadingThreadEvenWhileSuspended)
{
    RecordingListener listener;
    pool.addListener (&listener);

    std::thread::id loadingThread;

    quor::test::runOnNewThread ([&]
    {
        loadingThread = std::this_thread::get_id();
        pool.setNotificationsSuspended (true);
        pool.sendPoolChangeMessage (PoolBase::Added);
        pool.sendPoolReloadMessage (ref ("a.png"));
        pool.setNotificationsSuspended (false);
    });

    EXPECT_EQ (listener.events, juce::StringArray ("reloaded:a.png"));
    EXPECT_EQ (listener.threads, std::vector<std::thread::id> { loadingThread });

    flush ({ &listener });
    EXPECT_EQ (listener.events, juce::StringArray ("reloaded:a.png"));
}

TEST_F (PoolBaseTest, BulkOperationSendsOneMessageWithoutReference)
{
    RecordingListener first, second;
    pool.addListener (&first);
    pool.addListener (&second);

    pool.clearData();
    ASSERT_TRUE (quor::test::pumpMessagesUntil ([&] { return first.getNumEvents() > 0 && second.getNumEvents() > 0; }));
    flush ({ &first, &second });

    EXPECT_EQ (first.events, juce::StringArray ("removed"));
    EXPECT_EQ (second.events, juce::StringArray ("removed"));
}

TEST_F (PoolBaseTest, ListenerListKeepsOneEntryPerListenerAndPurgesDeadOnesOnRequest)
{
    RecordingListener kept;
    auto dying = std::make_unique<RecordingListener>();

    pool.addListener (&kept);
    pool.addListener (&kept);
    pool.addListener (nullptr);
    pool.addListener (dying.get());
    EXPECT_EQ (pool.getNumListeners(), 2);

    dying.reset();
    EXPECT_EQ (pool.getNumListeners(), 2);

    pool.removeListener (nullptr);
    EXPECT_EQ (pool.getNumListeners(), 1);

    pool.removeListener (&kept);
    pool.removeListener (&kept);
    EXPECT_EQ (pool.getNumListeners(), 0);
}

TEST_F (PoolBaseTest, ListenerDestroyedBeforeDeliveryIsSkippedAndTheOthersAreTold)
{
    RecordingListener first, last;
    auto dying = std::make_unique<RecordingListener>();
    pool.addListener (&first);
    pool.addListener (dying.get());
    pool.addListener (&last);

    pool.sendPoolChangeMessage (PoolBase::Added);
    dying.reset();

    ASSERT_TRUE (quor::test::pumpMessagesUntil ([&] { return first.getNumEvents() > 0 && last.getNumEvents() > 0; }));
    flush ({ &first, &last });
    EXPECT_EQ (first.events, juce::StringArray ("added"));
    EXPECT_EQ (last.events, juce::StringArray ("added"));
}

TEST_F (PoolBaseTest, ListenerChangesDuringADeliveryTakeEffectFromTheNextOne)
{
    RecordingListener changer, removed, added;
    auto destroyed = std::make_unique<RecordingListener>();

    pool.addListener (&changer);
    pool.addListener (&removed);
    pool.addListener (destroyed.get());

    changer.onEvent = [&]
    {
        pool.removeListener (&changer);
        pool.removeListener (&removed);
        pool.addListener (&added);
        destroyed.reset();
    };

    // The synchronous reload runs the same walk on the reloading thread.
    quor::test::runOnNewThread ([&] { pool.sendPoolReloadMessage (ref ("a.png")); });
    changer.onEvent = nullptr;

    EXPECT_EQ (changer.events, juce::StringArray ("reloaded:a.png"));
    EXPECT_EQ (removed.events, juce::StringArray ("reloaded:a.png"));
    EXPECT_TRUE (added.events.isEmpty());

    pool.sendPoolChangeMessage (PoolBase::Removed);
    ASSERT_TRUE (quor::test::pumpMessagesUntil ([&] { return added.getNumEvents() > 0; }));
    flush ({ &added });

    EXPECT_EQ (changer.events, juce::StringArray ("reloaded:a.png"));
    EXPECT_EQ (removed.events, juce::StringArray ("reloaded:a.png"));
    EXPECT_EQ (added.events, juce::StringArray ("removed"));
}

TEST_F (PoolBaseTest, DestroyingAPoolWithAPendingMessageDeliversNothing)
{
    RecordingListener listener;
    auto doomed = std::make_unique<TestPool> (&mc, nullptr);
    doomed->addListener (&listener);
    pool.addListener (&listener);

    doomed->sendPoolChangeMessage (PoolBase::Added);
    doomed.reset();

    flush ({ &listener });
    EXPECT_TRUE (listener.events.isEmpty());
}

//==============================================================================
TEST (PoolCollection, HasAPoolOnlyForTheResourceKinds)
{
    using F = FileHandlerBase;

    const std::vector<std::tuple<F::SubDirectories, bool, bool>> cases {
        // type, with expansions enabled, with expansions disabled
        { F::AudioFiles, true, true },          { F::Images, true, true },
        { F::SampleMaps, true, true },          { F::MidiFiles, true, true },
        { F::UserPresets, false, false },       { F::Samples, true, true },
        { F::Scripts, false, false },           { F::Binaries, false, false },
        { F::Presets, false, false },           { F::XmlPresetBackups, false, false },
        { F::AdditionalSourceCode, true, false }, { F::Documentation, false, false },
        { F::DspNetworks, false, false },       { F::numSubDirectories, false, false },
    };

    quor::test::TemporaryAppData appData;
    quor::test::TestController mc;
    auto* parent = &mc.getSampleManager().getProjectHandler();
    ASSERT_TRUE (mc.getExpansionHandler().isEnabled());

    const quor::PoolCollection collection (&mc, parent);

    for (const auto& [type, withExpansions, withoutExpansions] : cases)
    {
        SCOPED_TRACE (type);
        EXPECT_EQ (quor::PoolCollection::hasPoolOfType (type, true), withExpansions);
        EXPECT_EQ (quor::PoolCollection::hasPoolOfType (type, false), withoutExpansions);

        auto* pool = collection.getPool (type);
        ASSERT_EQ (pool != nullptr, withExpansions);

        if (pool != nullptr)
        {
            EXPECT_EQ (pool->getParentHandler(), parent);
            EXPECT_EQ (pool->getMainController(), &mc);
            EXPECT_EQ (pool->isUsingSharedCache(), type == F::Images);
            EXPECT_NE (pool->getDataProvider(), nullptr);
        }
    }

    EXPECT_EQ (collection.getAudioFilePool(), dynamic_cast<quor::AudioSampleBufferPool*> (collection.getPool (F::AudioFiles)));
    EXPECT_EQ (collection.getImagePool(), dynamic_cast<quor::ImagePool*> (collection.getPool (F::Images)));
    EXPECT_EQ (collection.getSampleMapPool(), dynamic_cast<quor::SampleMapPool*> (collection.getPool (F::SampleMaps)));
    EXPECT_EQ (collection.getMidiFilePool(), dynamic_cast<quor::MidiFilePool*> (collection.getPool (F::MidiFiles)));
    EXPECT_EQ (collection.getTextPool(), dynamic_cast<quor::AdditionalDataPool*> (collection.getPool (F::AdditionalSourceCode)));
    EXPECT_EQ (collection.getSamplerSoundPool(), dynamic_cast<quor::ModulatorSamplerSoundPool*> (collection.getPool (F::Samples)));
    EXPECT_EQ (collection.getParentHandler(), parent);
    EXPECT_EQ (collection.getImagePool()->getFileTypeName().toString(), "Images/");

    // The project's own collection is made before the expansion handler exists.
    EXPECT_EQ (parent->getPoolCollection()->getTextPool(), nullptr);
}

TEST (PoolCollection, AudioFilePoolUsesTheSharedCacheOnlyOnAudioUnitExtensions)
{
    using F = FileHandlerBase;

    quor::test::TemporaryAppData appData;
    quor::test::TestController mc;
    const auto deviceBefore = quor::DeviceType::getCurrentDeviceType();

    for (auto device : { quor::DeviceType::Desktop, quor::DeviceType::iPad, quor::DeviceType::iPadAUv3, quor::DeviceType::iPhoneAUv3 })
    {
        SCOPED_TRACE (device);
        quor::DeviceType::setCurrentDeviceType (device);

        const quor::PoolCollection collection (&mc, nullptr);

        EXPECT_EQ (collection.getPool (F::AudioFiles)->isUsingSharedCache(), quor::DeviceType::isAUv3());
        EXPECT_TRUE (collection.getPool (F::Images)->isUsingSharedCache());
        EXPECT_FALSE (collection.getPool (F::SampleMaps)->isUsingSharedCache());
    }

    quor::DeviceType::setCurrentDeviceType (deviceBefore);
}
