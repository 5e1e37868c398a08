#include "core/runtime/dispatch/Suspendable.h"

namespace quor::dispatch
{

Suspendable::Suspendable (RootObject& root, Suspendable* parentToUse)
    : Queueable (root), parent (parentToUse)
{
}

State Suspendable::getState (DispatchType t) const
{
    return parent != nullptr ? parent->getState (t) : State::running;
}

} // namespace quor::dispatch
