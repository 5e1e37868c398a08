#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace quor
{

/** The editing state of the script interface: the undo history of component edits (and, with
    the interface editor, the selection and its listeners). The compile broadcaster creates one
    and owns it for the controller's whole life; in the plug-in nobody edits, so the preset reset
    clearing the history is all that happens to it.

    Message thread only.
*/
class ScriptComponentEditBroadcaster
{
public:
    ScriptComponentEditBroadcaster();
    ~ScriptComponentEditBroadcaster();

    juce::UndoManager& getUndoManager() noexcept    { return undoManager; }

    /** Empties the undo history; the undo manager sends its change message. */
    void clearUndoHistory();

private:
    juce::UndoManager undoManager { 30000, 30 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (ScriptComponentEditBroadcaster)
    JUCE_DECLARE_NON_COPYABLE (ScriptComponentEditBroadcaster)
};

} // namespace quor
