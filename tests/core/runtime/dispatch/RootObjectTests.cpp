#include "DispatchTestHelpers.h"

using namespace quor::dispatch;
using quor::test::bitsOf;
using quor::test::DispatchTest;
using quor::test::RecordingListener;
using quor::test::TestSource;
using quor::test::TestSourceOwner;

namespace
{
    /** Synchronous and asynchronous listeners on both senders of the fixture's source. */
    struct RootObjectTest : public DispatchTest
    {
        RootObjectTest()
        {
            for (int i = 0; i < 2; ++i)
            {
                sync[i].addRegistration (source.sender (i), EventKind::wholeSource, 0, 0, DispatchType::synchronous);
                async[i].addRegistration (source.sender (i), EventKind::wholeSource, 0, 0, DispatchType::asynchronous);
            }
        }

        RecordingListener sync[2] { RecordingListener (root), RecordingListener (root) };
        RecordingListener async[2] { RecordingListener (root), RecordingListener (root) };
    };
}

TEST_F (RootObjectTest, GlobalSuspenderHoldsNotificationsBackAndReleasesThemWhenItEnds)
{
    {
        RootObject::ScopedGlobalSuspender suspender (root, "test");
        EXPECT_EQ (root.getState(), State::suspended);

        source.sender (0).sendChangeMessage (1, DispatchType::synchronous);
        source.sender (0).sendChangeMessage (4, DispatchType::asynchronous);
        tick();

        EXPECT_TRUE (sync[0].events.empty());
        EXPECT_TRUE (async[0].events.empty());
        EXPECT_EQ (source.sender (0).getPendingSlots (DispatchType::synchronous), bitsOf ({ 1, 4 }));
    }

    EXPECT_EQ (root.getState(), State::running);

    ASSERT_EQ (sync[0].events.size(), 1u);
    EXPECT_EQ (sync[0].events[0].changedSlots, bitsOf ({ 1, 4 }));
    EXPECT_TRUE (async[0].events.empty());

    tick();
    ASSERT_EQ (async[0].events.size(), 1u);
    EXPECT_EQ (async[0].events[0].changedSlots, bitsOf ({ 1, 4 }));
    EXPECT_EQ (sync[0].events.size(), 1u);
}

TEST_F (RootObjectTest, NestedGlobalSuspenderNeitherSuspendsNorResumes)
{
    {
        RootObject::ScopedGlobalSuspender outer (root, "outer");

        {
            RootObject::ScopedGlobalSuspender inner (root, "inner");
            source.sender (0).sendChangeMessage (2, DispatchType::synchronous);
        }

        EXPECT_EQ (root.getState(), State::suspended);
        EXPECT_TRUE (sync[0].events.empty());
    }

    EXPECT_EQ (sync[0].events.size(), 1u);
}

TEST_F (RootObjectTest, PathNamingAnotherManagerLeavesThisManagersSourcesRunning)
{
    SourceManager automation (root, HashedId ("automation"));
    TestSourceOwner otherOwner;
    TestSource automationSource (automation, otherOwner, HashedId ("slot"));
    RecordingListener automationListener (root);
    automationListener.addRegistration (automationSource.sender (0), EventKind::wholeSource, 0, 0, DispatchType::synchronous);

    root.setState (HashedPath (HashedId ("automation")), State::suspended);

    EXPECT_EQ (source.getSourceState(), State::running);
    EXPECT_EQ (automationSource.getSourceState(), State::suspended);

    source.sender (0).sendChangeMessage (0, DispatchType::synchronous);
    automationSource.sender (0).sendChangeMessage (0, DispatchType::synchronous);
    EXPECT_EQ (sync[0].events.size(), 1u);
    EXPECT_TRUE (automationListener.events.empty());

    root.setState (HashedPath (HashedId ("automation")), State::running);
    EXPECT_EQ (automationListener.events.size(), 1u);
}

TEST_F (RootObjectTest, PathNamingOneSenderSuspendsOnlyThatSendersQueues)
{
    const HashedPath path (HashedId::wildcard(), HashedId ("source"), HashedId ("beta"));
    root.setState (path, State::suspended);

    source.sender (0).sendChangeMessage (3, DispatchType::synchronous);
    source.sender (1).sendChangeMessage (3, DispatchType::synchronous);
    EXPECT_EQ (sync[0].events.size(), 1u);
    EXPECT_TRUE (sync[1].events.empty());

    root.setState (path, State::running);
    EXPECT_EQ (sync[1].events.size(), 1u);
}

TEST_F (RootObjectTest, PathNamingOneSlotChangesOnlyTheSourceState)
{
    const HashedPath path (HashedId::wildcard(), HashedId::wildcard(), HashedId::wildcard(), HashedId ("slot"));
    root.setState (path, State::suspended);
    EXPECT_EQ (source.getSourceState(), State::suspended);

    // The queues still run, but the manager skips a suspended source on its ticks.
    source.sender (0).sendChangeMessage (5, DispatchType::synchronous);
    EXPECT_EQ (sync[0].events.size(), 1u);

    source.sender (0).sendChangeMessage (6, DispatchType::asynchronous);
    tick();
    EXPECT_TRUE (async[0].events.empty());

    root.setState (path, State::running);
    tick();
    ASSERT_EQ (async[0].events.size(), 1u);
    EXPECT_EQ (async[0].events[0].changedSlots, bitsOf ({ 5, 6 }));
}

TEST_F (RootObjectTest, OnlyTheShutDownStateIsRecordedByTheRoot)
{
    root.setState (HashedPath(), State::suspended);
    EXPECT_EQ (root.getState(), State::running);
    EXPECT_EQ (source.getSourceState(), State::suspended);

    root.setState (HashedPath(), State::shutDown);
    EXPECT_EQ (root.getState(), State::shutDown);
    EXPECT_EQ (source.getSourceState(), State::shutDown);

    source.sender (0).sendChangeMessage (1, DispatchType::asynchronous);
    tick();
    EXPECT_TRUE (async[0].events.empty());
}

TEST (RootObject, CountsEveryChildButListsOnlyTheManagers)
{
    quor::PooledUIUpdater updater;
    RootObject root (&updater);
    TestSourceOwner owner;

    auto manager = std::make_unique<SourceManager> (root, HashedId ("modules"));
    auto source = std::make_unique<TestSource> (*manager, owner, HashedId ("source"));
    auto listener = std::make_unique<RecordingListener> (root);

    EXPECT_EQ (root.getNumChildren(), 3);
    EXPECT_EQ (root.getNumSourceManagers(), 1);
    EXPECT_EQ (manager->getNumSources(), 1);
    EXPECT_EQ (source->getManager(), manager.get());

    // A manager may go before its sources; they then leave it alone.
    manager.reset();
    EXPECT_EQ (root.getNumSourceManagers(), 0);
    EXPECT_EQ (source->getManager(), nullptr);

    source.reset();
    listener.reset();
    EXPECT_EQ (root.getNumChildren(), 0);
}
