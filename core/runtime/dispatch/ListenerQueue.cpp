#include "core/runtime/dispatch/ListenerQueue.h"

namespace quor::dispatch
{

void ListenerQueue::setState (State newState) noexcept
{
    if (state.load() != newState)
        state = newState;

    signal.setBlocked (newState == State::suspended);
}

} // namespace quor::dispatch
