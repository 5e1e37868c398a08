#pragma once

#include "core/runtime/SignalSlot.h"
#include "core/runtime/dispatch/DispatchTypes.h"

#include <atomic>
#include <cstdint>

namespace quor::dispatch
{

class Source;

/** What an event says about its slots: a sender emits `changeMessage`; a listener passes the
    event on with the kind of the registration that accepted it.
*/
enum class EventKind : uint8_t
{
    changeMessage = 6,
    wholeSender = 8,            ///< every event of a sender, without the changed slots
    wholeSource = 9,            ///< every event of a source
    singleSlot = 10,            ///< events that carry one slot
    slotSet = 11,               ///< events that carry any slot of a set
    wholeSenderSecondary = 12   ///< as `wholeSender`
};

/** One of the three queues of a slot sender (synchronous, early asynchronous, asynchronous): the
    signal that listeners connect to, and a state.

    While the queue is suspended its signal is blocked, and its sender keeps the marks for later.
    Owned by its slot sender. The signal may be emitted on any thread; connecting and changing
    the state happen off the audio thread.
*/
class ListenerQueue
{
public:
    /** The record that travels through a queue's signal, by reference. */
    struct EventData
    {
        Source* source = nullptr;
        EventKind kind = EventKind::changeMessage;
        uint8_t senderIndex = 0;
        uint8_t slotIndex = 0;
        uint32_t changedSlots = 0;
        bool isEmpty = true;
    };

    using SignalType = Signal<EventData&>;

    ListenerQueue() = default;

    State getState() const noexcept             { return state.load(); }

    /** Stores the state; the signal is blocked exactly while the queue is suspended. */
    void setState (State newState) noexcept;

    SignalType& getSignal() noexcept            { return signal; }

private:
    std::atomic<State> state { State::running };
    SignalType signal;

    JUCE_DECLARE_NON_COPYABLE (ListenerQueue)
};

} // namespace quor::dispatch
