#pragma once

#include "core/controller/SimpleReadWriteLock.h"
#include "ui/complex_data/ComplexDataUIUpdaterBase.h"

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

namespace quor
{

class PooledUIUpdater;

/** The base of every editable data object that modules, DSP nodes, editors and scripts share:
    tables, slider packs, audio buffers, ring buffers and filter data.

    Reference-counted: an object lives as long as any holder, editor or script refers to it. Its
    owner creates it on the message or script thread and hands it the controller's interface
    updater and undo manager. The data lock guards the object's content; writers take it on the
    message or script thread, the audio thread only tries to read under it.
*/
class ComplexDataUIBase : public juce::ReferenceCountedObject,
                          public ComplexDataUIUpdaterBase
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ComplexDataUIBase>;

    ComplexDataUIBase() = default;
    ~ComplexDataUIBase() override;

    /** Sets the pooled interface updater; only the first non-null updater is kept. */
    void setGlobalUIUpdater (PooledUIUpdater* updater);
    PooledUIUpdater* getGlobalUIUpdater() const noexcept       { return globalUIUpdater; }

    void setUndoManager (juce::UndoManager* newUndoManager) noexcept   { undoManager = newUndoManager; }
    juce::UndoManager* getUndoManager() const noexcept                 { return undoManager; }

    SimpleReadWriteLock& getDataLock() const noexcept          { return dataLock; }

private:
    mutable SimpleReadWriteLock dataLock;
    PooledUIUpdater* globalUIUpdater = nullptr;
    juce::UndoManager* undoManager = nullptr;

    JUCE_DECLARE_NON_COPYABLE (ComplexDataUIBase)
};

} // namespace quor
