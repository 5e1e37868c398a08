#include "core/runtime/dispatch/SingleValueSource.h"
#include "DispatchTestHelpers.h"

#include <thread>
#include <utility>

using namespace quor::dispatch;
using quor::test::DispatchTest;

namespace
{
    using FloatSource = SingleValueSource<float>;

    /** A float value source "gain" under the fixture's manager and a listener that records every
        (slot, value) call together with the calling thread.
    */
    struct SingleValueSourceTest : public DispatchTest
    {
        struct Call
        {
            int slot;
            float value;
            std::thread::id thread;
        };

        FloatSource valueSource { manager, owner, HashedId ("gain") };
        std::vector<Call> calls;

        FloatSource::Listener listener { root, [this] (int slot, float v)
        {
            calls.push_back ({ slot, v, std::this_thread::get_id() });
        } };

        std::vector<float> values() const
        {
            std::vector<float> result;

            for (auto& c : calls)
                result.push_back (c.value);

            return result;
        }
    };
}

TEST_F (SingleValueSourceTest, HasOneValueSenderWithOneSlot)
{
    ASSERT_EQ (valueSource.getNumSlotSenders(), 1);
    EXPECT_EQ (valueSource.getSlotSender (0)->getDispatchId().toString(), "value");
    EXPECT_EQ (valueSource.getSlotSender (0)->getNumSlots(), 1u);
    EXPECT_EQ (valueSource.getSlotSender (1), nullptr);
    EXPECT_TRUE (valueSource.matchesPath (HashedPath (HashedId ("modules"), HashedId ("gain"))));
    EXPECT_FALSE (valueSource.matchesPath (HashedPath (HashedId ("modules"), HashedId ("pan"))));
}

TEST_F (SingleValueSourceTest, SynchronousListenerHearsEveryChangeOnTheChangingThread)
{
    ASSERT_TRUE (listener.registerSource (valueSource, DispatchType::synchronous));

    valueSource.setValue (0.25f, DispatchType::synchronous);
    valueSource.setValue (0.5f, DispatchType::allQueues);

    std::thread worker ([this] { valueSource.setValue (0.75f, DispatchType::synchronous); });
    const auto workerId = worker.get_id();
    worker.join();

    ASSERT_EQ (values(), (std::vector<float> { 0.25f, 0.5f, 0.75f }));
    EXPECT_EQ (calls[0].slot, 0);
    EXPECT_EQ (calls[0].thread, std::this_thread::get_id());
    EXPECT_EQ (calls[2].thread, workerId);

    // The tick finds nothing left over for the synchronous queue.
    tick();
    EXPECT_EQ (calls.size(), 3u);
}

TEST_F (SingleValueSourceTest, WithoutNotificationTheValueIsOnlyStored)
{
    ASSERT_TRUE (listener.registerSource (valueSource, DispatchType::synchronous));

    valueSource.setValue (0.4f, DispatchType::notSpecified);
    tick();

    EXPECT_TRUE (calls.empty());
    EXPECT_EQ (valueSource.getValue(), 0.4f);
}

TEST_F (SingleValueSourceTest, AsynchronousListenerHearsTheLatestValueOnceAtTheTick)
{
    ASSERT_TRUE (listener.registerSource (valueSource, DispatchType::asynchronous));

    valueSource.setValue (0.1f, DispatchType::synchronous);
    valueSource.setValue (0.2f, DispatchType::asynchronous);
    EXPECT_TRUE (calls.empty());

    tick();
    EXPECT_EQ (values(), (std::vector<float> { 0.2f }));
}

TEST_F (SingleValueSourceTest, RemovedOrDestroyedListenersHearNothingMore)
{
    ASSERT_TRUE (listener.registerSource (valueSource, DispatchType::synchronous));
    listener.removeSource (valueSource);
    valueSource.setValue (1.0f, DispatchType::synchronous);
    EXPECT_TRUE (calls.empty());

    auto shortLived = std::make_unique<FloatSource::Listener> (root, [this] (int, float v) { calls.push_back ({ 0, v, {} }); });
    ASSERT_TRUE (shortLived->registerSource (valueSource, DispatchType::synchronous));
    shortLived.reset();
    valueSource.setValue (2.0f, DispatchType::synchronous);
    EXPECT_TRUE (calls.empty());

    // And a source may go before its listener.
    auto panSource = std::make_unique<FloatSource> (manager, owner, HashedId ("pan"));
    ASSERT_TRUE (listener.registerSource (*panSource, DispatchType::synchronous));
    panSource.reset();
    EXPECT_EQ (manager.getNumSources(), 2);
}
