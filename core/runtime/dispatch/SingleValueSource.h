#pragma once

#include "core/runtime/dispatch/Listener.h"
#include "core/runtime/dispatch/SlotSender.h"
#include "core/runtime/dispatch/Source.h"

#include <atomic>
#include <functional>
#include <type_traits>

namespace quor::dispatch
{

/** A dispatch source that carries one value, such as the last value of a custom automation slot.

    It has exactly one slot sender, "value", with a single slot; every change of the value marks
    that slot. Listeners read the value when their queue delivers, so an asynchronous listener
    sees the latest value once, however often it changed since the last tick.

    Owned by the object whose value it carries. Build and destroy it on the message thread, like
    every source. `setValue` and `getValue` may be called on any thread, the audio thread
    included: storing is one atomic write, and the synchronous delivery neither locks nor
    allocates (the listeners' callbacks must keep to that too when the caller is the audio
    thread).
*/
template <typename ValueType>
class SingleValueSource : public Source
{
public:
    static_assert (std::is_trivially_copyable_v<ValueType>, "the value is stored atomically");

    class Listener;

    SingleValueSource (SourceManager& manager, SourceOwner& owner, const HashedId& sourceId)
        : Source (manager, owner, sourceId),
          sender (*this, 0, HashedId ("value"))
    {
        sender.setNumSlots (1);
        addToManager();
    }

    ~SingleValueSource() override
    {
        removeFromManager();
        sender.shutdown();
    }

    int getNumSlotSenders() const override                  { return 1; }
    SlotSender* getSlotSender (uint8_t index) override      { return index == 0 ? &sender : nullptr; }

    /** Stores the value and marks the slot with the dispatch type; with
        `DispatchType::notSpecified` the value is only stored and nobody is told.
    */
    void setValue (ValueType newValue, DispatchType t)
    {
        value.store (newValue);

        if (t != DispatchType::notSpecified)
            sender.sendChangeMessage (0, t);
    }

    ValueType getValue() const noexcept                     { return value.load(); }

private:
    std::atomic<ValueType> value {};
    SlotSender sender;

    JUCE_DECLARE_NON_COPYABLE (SingleValueSource)
};

//==============================================================================
/** Calls a function with (slot index, value) for every change of the value sources it is
    registered with.

    It registers for the single slot of a source's "value" sender on the queue of one dispatch
    type; registered synchronously, the callback runs on the thread that changed the value, once
    per change. Register, remove and destroy it on the message thread; destroying it removes
    every registration, so it may outlive its sources and they it.
*/
template <typename ValueType>
class SingleValueSource<ValueType>::Listener : public dispatch::Listener
{
public:
    using Callback = std::function<void (int slotIndex, ValueType newValue)>;

    Listener (RootObject& root, Callback callbackToUse)
        : dispatch::Listener (root),
          callback (std::move (callbackToUse))
    {
    }

    ~Listener() override
    {
        disconnectAllSignals();
    }

    /** Registers for the value's changes on the queue that the dispatch type selects. Returns
        false when the listener holds no more registrations.
    */
    bool registerSource (SingleValueSource& source, DispatchType t)
    {
        return addRegistration (source.sender, EventKind::singleSlot, 0, 1u, t);
    }

    /** Drops the registrations on the source's queues of the dispatch type (all three for
        `DispatchType::allQueues`).
    */
    void removeSource (SingleValueSource& source, DispatchType t = DispatchType::allQueues)
    {
        removeListener (source, t);
    }

    void slotChanged (const ListenerQueue::EventData& e) override
    {
        if (auto* source = dynamic_cast<SingleValueSource*> (e.source))
            callback ((int) e.slotIndex, source->getValue());
    }

private:
    const Callback callback;
};

} // namespace quor::dispatch
