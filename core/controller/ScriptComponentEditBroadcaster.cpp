#include "core/controller/ScriptComponentEditBroadcaster.h"

namespace quor
{

ScriptComponentEditBroadcaster::ScriptComponentEditBroadcaster() = default;

ScriptComponentEditBroadcaster::~ScriptComponentEditBroadcaster()
{
    clearUndoHistory();
    masterReference.clear();
}

void ScriptComponentEditBroadcaster::clearUndoHistory()
{
    undoManager.clearUndoHistory();
}

} // namespace quor
