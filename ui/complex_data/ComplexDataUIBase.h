#pragma once

#include "core/controller/SimpleReadWriteLock.h"
#include "ui/complex_data/ComplexDataUIUpdaterBase.h"

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace quor
{

class PooledUIUpdater;

/** The base of every editable data object that modules, DSP nodes, editors and scripts share:
    tables, slider packs, audio buffers, ring buffers and filter data.

    Reference-counted: an object lives as long as any holder, editor or script refers to it, and
    weakly referable for listeners and editors. Its owner creates it and hands it the controller's
    interface updater and undo manager. Change events go out through `getUpdater` (see
    `ComplexDataUIUpdaterBase` for its threads). The data lock is offered to the derived objects
    for their content: they write under its write side on the message or script thread, and the
    audio thread only tries its read side; the base itself never takes it.
*/
class ComplexDataUIBase : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ComplexDataUIBase>;

    //==============================================================================
    /** Told when a data slot's object is replaced. Message thread. */
    class SourceListener
    {
    public:
        virtual ~SourceListener();

        virtual void sourceHasChanged (ComplexDataUIBase* oldSource, ComplexDataUIBase* newSource) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (SourceListener)
    };

    /** Owned by whatever hosts a data slot; tells its source listeners when the slot's object is
        replaced. Message thread only; no lock.
    */
    class SourceNotifier
    {
    public:
        SourceNotifier() = default;

        /** Appends the listener unless it is already there. */
        void addSourceListener (SourceListener* l);

        /** Removes every entry of the listener, keeping the order of the others. */
        void removeSourceListener (SourceListener* l);

        /** Tells every living listener, in order of registration, about a new object; nothing
            happens when the object is the one already watched.
        */
        void setNewSource (ComplexDataUIBase* newSource);

    private:
        juce::Array<juce::WeakReference<SourceListener>> listeners;
        juce::WeakReference<ComplexDataUIBase> currentSource;

        JUCE_DECLARE_NON_COPYABLE (SourceNotifier)
    };

    /** The interface of an editor component for one data object. Message thread.

        An editor that is also a `juce::Component` gets its look-and-feel from
        `setSpecialLookAndFeel`; an owned look-and-feel is deleted only after the component has
        let go of it.
    */
    class EditorBase
    {
    public:
        EditorBase() = default;
        virtual ~EditorBase();

        /** Moves the editor to another data object (null for none): it unregisters from the old
            one, registers with the new one if it has the editor's type, and refreshes.
        */
        virtual void setComplexDataUIBase (ComplexDataUIBase* newData) = 0;

        virtual void setSpecialLookAndFeel (juce::LookAndFeel* l, bool shouldOwn);

        juce::LookAndFeel* getSpecialLookAndFeel() const noexcept  { return specialLookAndFeel; }

    protected:
        std::unique_ptr<juce::LookAndFeel> ownedLookAndFeel;
        juce::LookAndFeel* specialLookAndFeel = nullptr;

    private:
        juce::Component::SafePointer<juce::Component> component;

        JUCE_DECLARE_NON_COPYABLE (EditorBase)
    };

    //==============================================================================
    ComplexDataUIBase() = default;
    ~ComplexDataUIBase() override;

    /** Restores the content from its text form; false when the text is not usable. */
    virtual bool fromBase64String (const juce::String& text) = 0;

    /** The content as text, in the form of the concrete type. */
    virtual juce::String toBase64String() const = 0;

    ComplexDataUIUpdaterBase& getUpdater() noexcept                    { return internalUpdater; }
    const ComplexDataUIUpdaterBase& getUpdater() const noexcept        { return internalUpdater; }

    /** Sets the pooled interface updater; only the first non-null updater is kept. */
    void setGlobalUIUpdater (PooledUIUpdater* updater)              { internalUpdater.setGlobalUIUpdater (updater); }
    PooledUIUpdater* getGlobalUIUpdater() const noexcept            { return internalUpdater.getGlobalUIUpdater(); }

    void setUndoManager (juce::UndoManager* newUndoManager) noexcept   { undoManager = newUndoManager; }
    juce::UndoManager* getUndoManager() const noexcept                 { return undoManager; }

    SimpleReadWriteLock& getDataLock() const noexcept          { return dataLock; }

private:
    ComplexDataUIUpdaterBase internalUpdater;
    mutable SimpleReadWriteLock dataLock;
    juce::UndoManager* undoManager = nullptr;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ComplexDataUIBase)
    JUCE_DECLARE_NON_COPYABLE (ComplexDataUIBase)
};

} // namespace quor
