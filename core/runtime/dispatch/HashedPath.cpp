#include "core/runtime/dispatch/HashedPath.h"

namespace quor::dispatch
{

HashedPath::HashedPath()
    : HashedPath (HashedId::wildcard())
{
}

HashedPath::HashedPath (const HashedId& sourceManager, const HashedId& source,
                        const HashedId& slotSender, const HashedId& slot)
    : ids { sourceManager, source, slotSender, slot }
{
}

} // namespace quor::dispatch
