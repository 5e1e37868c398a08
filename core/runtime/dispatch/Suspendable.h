#pragma once

#include "core/runtime/dispatch/RootObject.h"

namespace quor::dispatch
{

/** A dispatch object whose delivery can be suspended and resumed along a hashed path.

    Its state for a dispatch type is that of its parent, or running when it has none; the parent
    must still exist when `getState` asks it. Thread rules are those of the derived class.
*/
class Suspendable : public Queueable
{
public:
    Suspendable (RootObject& root, Suspendable* parentToUse);

    /** Applies the state to this object and whatever below it lies on the path. */
    virtual void setState (const HashedPath& path, State newState) = 0;

    virtual State getState (DispatchType t) const;

    Suspendable* getParent() const noexcept     { return parent; }

private:
    Suspendable* const parent;
};

} // namespace quor::dispatch
