#pragma once

#include "core/runtime/dispatch/HashedId.h"
#include "core/runtime/dispatch/StringBuilder.h"

namespace quor::dispatch
{

/** The address of a part of the dispatch tree: a source manager, a source, a slot sender and a
    slot, each given as a hashed id. A wildcard level matches every id on that level, so the path
    of four wildcards (the default) addresses everything.

    A plain value; build it on any thread, but not on the audio thread (its text buffer may
    allocate).
*/
struct HashedPath
{
    enum Level
    {
        sourceManagerLevel = 0,
        sourceLevel = 1,
        slotSenderLevel = 2,
        slotLevel = 3,
        numLevels = 4
    };

    /** The path of four wildcards. */
    HashedPath();

    /** Levels that are not given are wildcards. */
    explicit HashedPath (const HashedId& sourceManager,
                         const HashedId& source = HashedId::wildcard(),
                         const HashedId& slotSender = HashedId::wildcard(),
                         const HashedId& slot = HashedId::wildcard());

    const HashedId& operator[] (int level) const noexcept     { return ids[level]; }

    HashedId ids[numLevels];

    /** Room for the text that the ids of a path built from a text refer to; empty otherwise. */
    StringBuilder text;
};

} // namespace quor::dispatch
