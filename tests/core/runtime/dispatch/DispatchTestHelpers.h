#pragma once

#include "core/runtime/PooledUIUpdater.h"
#include "core/runtime/dispatch/Listener.h"
#include "core/runtime/dispatch/RootObject.h"
#include "core/runtime/dispatch/SlotSender.h"
#include "core/runtime/dispatch/Source.h"
#include "core/runtime/dispatch/SourceManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace quor::test
{

struct TestSourceOwner : public dispatch::SourceOwner
{
};

/** A source with a few senders named "alpha", "beta", ..., each with 32 slots. */
class TestSource : public dispatch::Source
{
public:
    TestSource (dispatch::SourceManager& manager, dispatch::SourceOwner& owner,
                const dispatch::HashedId& id, int numSenders = 2)
        : Source (manager, owner, id)
    {
        static const char* const names[] = { "alpha", "beta", "gamma", "delta" };

        for (int i = 0; i < numSenders; ++i)
        {
            senders.push_back (std::make_unique<dispatch::SlotSender> (*this, (uint8_t) i, dispatch::HashedId (names[i])));
            senders.back()->setNumSlots (dispatch::SlotSender::maxNumSlots);
        }

        addToManager();
    }

    ~TestSource() override
    {
        removeFromManager();

        for (auto& s : senders)
            s->shutdown();
    }

    int getNumSlotSenders() const override                  { return (int) senders.size(); }

    dispatch::SlotSender* getSlotSender (uint8_t index) override
    {
        return index < senders.size() ? senders[index].get() : nullptr;
    }

    dispatch::SlotSender& sender (int index)                { return *senders[(size_t) index]; }

private:
    std::vector<std::unique_ptr<dispatch::SlotSender>> senders;
};

/** Records every event that reaches `slotChanged`. */
class RecordingListener : public dispatch::Listener
{
public:
    explicit RecordingListener (dispatch::RootObject& root) : Listener (root) {}

    ~RecordingListener() override
    {
        disconnectAllSignals();
    }

    void slotChanged (const dispatch::ListenerQueue::EventData& e) override
    {
        events.push_back (e);

        if (onEvent)
            onEvent (e);
    }

    std::vector<dispatch::ListenerQueue::EventData> events;
    std::function<void (const dispatch::ListenerQueue::EventData&)> onEvent;
};

constexpr uint32_t bitsOf (std::initializer_list<int> slots)
{
    uint32_t bits = 0;

    for (auto s : slots)
        bits |= (uint32_t) 1 << s;

    return bits;
}

/** An updater whose ticks the test drives, a root, a manager with id "modules" and one source
    with two senders.
*/
struct DispatchTest : public testing::Test
{
    DispatchTest()
    {
        updater.suspendTimer (true);
    }

    void tick()                     { updater.timerCallback(); }

    PooledUIUpdater updater;
    dispatch::RootObject root { &updater };
    dispatch::SourceManager manager { root, dispatch::HashedId ("modules") };
    TestSourceOwner owner;
    TestSource source { manager, owner, dispatch::HashedId ("source") };
};

} // namespace quor::test
