#pragma once

#include "core/controller/ControlledObject.h"
#include "core/module_model/ProcessorDocumentation.h"
#include "core/module_model/RestorableObject.h"
#include "core/runtime/SafeChangeBroadcaster.h"
#include "core/runtime/dispatch/Listener.h"
#include "core/runtime/dispatch/library/Processor.h"
#include "core/runtime/dispatch/library/ProcessorHandler.h"
#include "resources/Dispatchable.h"

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <functional>
#include <memory>

namespace quor
{

class ProcessorEditorBody;

/** The base of every module of the module tree: sound generators, modulators, MIDI processors,
    effects and the chains that hold them.

    It gives a module its identity (type id, module id, name, colour), its attributes by index,
    its bypass state, its place in the tree (parent, children, on-air state), its editor states,
    its listeners and its dispatch source, through which every change of the module reaches the
    interface and the scripts. Its state tree is written and read by `exportAsValueTree` and
    `restoreFromValueTree`.

    A module is owned by the chain that holds it (or, for the root, by the frontend) and is held
    by weak reference everywhere else; it is deleted on the message thread by the controller's
    asynchronous module handler, never on the path that tears its chain down.

    Threads: modules are built, renamed, re-parented, restored and given listeners outside the
    audio thread. The audio thread may read the id, the bypass state, the on-air and
    pending-deletion flags, the display values, the sample rate and block size without a lock
    (all are atomic or swapped whole), and may call `setAttribute`, which neither locks nor
    allocates. Structural changes of a tree that is on air hold the controller's iterator lock
    and then its audio lock.
*/
class Processor : public ControlledObject,
                  public Dispatchable,
                  public dispatch::SourceOwner,
                  public RestorableObject
{
public:
    class DeleteListener;
    class BypassListener;
    class OtherListener;
    class AttributeListener;
    class OldBroadcaster;
    template <class T> class Iterator;

    /** The characters of an id that is also a valid identifier. */
    static constexpr const char* identifierCharacters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-:#@$%";

    Processor (MainController* mc, const juce::String& id, int numVoices);
    ~Processor() override;

    //==============================================================================
    /** Every module of the system returns no editor. */
    virtual ProcessorEditorBody* createEditor() = 0;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    /** The module's type id, stored as `Type` in its state tree. */
    virtual juce::Identifier getType() const = 0;

    /** None, except for sound generators. */
    virtual std::unique_ptr<ProcessorDocumentation> createDocumentation() const    { return nullptr; }

    virtual float getAttribute (int index) const = 0;
    virtual float getDefaultValue (int index) const;

    /** The internal chains first (`getNumInternalChains` of them), then any further children. */
    virtual Processor* getChildProcessor (int index) = 0;
    virtual const Processor* getChildProcessor (int index) const = 0;
    virtual int getNumChildProcessors() const = 0;

    virtual juce::String getDescription() const = 0;
    virtual int getNumInternalChains() const;
    virtual juce::Colour getColour() const;

    /** The type id as text, unless a module names itself. */
    virtual juce::String getName() const;

    /** Stores a new bypass state, zeroes the display values and notifies the "bypassed" sender
        with the dispatch type. Does nothing when the state is unchanged. Effects override it and
        call it first.
    */
    virtual void setBypassed (bool shouldBeBypassed, dispatch::DispatchType t);

    /** Stores the rate and block size; overrides call it first. */
    virtual void prepareToPlay (double newSampleRate, int newBlockSize);

    /** The name of attribute `index`, or an empty identifier outside the names. */
    virtual juce::Identifier getIdentifierForParameterIndex (int index) const;

    /** The first attribute index with that name, or -1. */
    virtual int getParameterIndexForIdentifier (const juce::Identifier& id) const;

    virtual int getNumParameters() const;
    virtual int getNumAttributes() const;
    virtual juce::Path getSymbol() const;

    /** Stores an attribute without any notification. Any thread the module allows; the audio
        thread included for modules whose attributes are atomic.
    */
    virtual void setInternalAttribute (int index, float newValue) = 0;

    //==============================================================================
    /** The module id. Any thread: a reader sees either the old or the new id of a rename. */
    juce::String getId() const;

    /** The id as identifier; empty when the id is empty or has characters that identifiers may
        not have.
    */
    juce::Identifier getIdIdentifier() const;

    /** Renames the module and its dispatch source, then tells the "namecolour" sender
        synchronously, also when the id is unchanged. Not on the audio thread.
    */
    void setId (const juce::String& newId);

    //==============================================================================
    /** Stores the attribute, then marks slot (index & 31) of the attribute sender of block
        ((index >> 5) & 255) with the dispatch type; a block without a sender is not told. Never
        locks or allocates.
    */
    void setAttribute (int index, float newValue, dispatch::DispatchType t);

    bool isBypassed() const noexcept                        { return bypassed.load(); }

    /** Display level 0 to 3: written by processing code, zeroed by every bypass change. */
    float getDisplayValue (int index) const noexcept;
    void setDisplayValue (int index, float newValue) noexcept;

    //==============================================================================
    /** Stores the value under editor-state id `index`; an index outside the ids changes nothing. */
    void setEditorState (int index, bool newValue);

    //==============================================================================
    /** The parent module, or null for the root and for a module not yet in a chain. */
    Processor* getParentProcessor() const noexcept          { return parentProcessor.get(); }

    /** Stores the parent and then makes this module the parent of each of its children, so the
        whole subtree's parent references are refreshed. Takes no lock.
    */
    void setParentProcessor (Processor* newParent);

    bool isOnAir() const noexcept                           { return onAir.load(); }

    /** Stores the flag on this module and every child, recursively. Takes no lock: callers hold
        the iterator and audio locks while the tree is on air.
    */
    void setIsOnAir (bool shouldBeOnAir);

    double getSampleRate() const noexcept                   { return sampleRate.load(); }
    int getBlockSize() const noexcept                       { return blockSize.load(); }
    int getNumVoices() const noexcept                       { return numVoices; }

    //==============================================================================
    /** Adds a weak reference unless the listener is already listed. Message thread. */
    void addDeleteListener (DeleteListener* l);

    /** Removes every entry of the listener. Message thread. */
    void removeDeleteListener (DeleteListener* l);

    /** Tells the delete listeners, in reverse order, that the module is about to be deleted. The
        controller's asynchronous module handler calls it. Message thread.
    */
    void sendDeleteMessage();

    /** Queues a rebuild of this module on the message thread unless this module or an ancestor
        already has one pending.
    */
    void sendRebuildMessage (bool forceUpdate);

    bool isRebuildPending() const noexcept                  { return rebuildPending.load(); }

    /** Clears this module's pending-rebuild mark and then its ancestors' for as long as they
        carry one, so that a tree about to be cleared leaves no rebuild that swallows later
        ones. A rebuild already queued still runs. Not on the audio thread.
    */
    void clearRebuildPending() noexcept;

    /** Marks this module and all its children as about to be deleted. */
    void markPendingDeletion();
    bool isPendingDeletion() const noexcept                 { return pendingDeletion.load(); }

    dispatch::library::Processor& getDispatcher() noexcept  { return dispatcher; }
    OldBroadcaster& getOldBroadcaster() noexcept            { return *oldBroadcaster; }

protected:
    /** Attribute ids by index; module constructors append theirs in attribute order. */
    juce::Array<juce::Identifier> parameterNames;

    /** Editor-state ids; the four of the base come first, module constructors append theirs. */
    juce::Array<juce::Identifier> editorStateIdentifiers;

private:
    /** One id of the module with its identifier, replaced whole by `setId`. */
    struct IdRecord
    {
        juce::String id;
        juce::Identifier identifier;
    };

    static juce::Identifier makeIdIdentifier (const juce::String& id);
    static dispatch::HashedId makeDispatchId (const juce::String& id);

    using WeakList = juce::Array<juce::WeakReference<Processor>>;
    using Matcher = std::function<bool (Processor*)>;

    /** Collects, under the controller's iterator lock, weak references to the matching modules
        of the root's subtree for `Iterator`. Not on the audio thread.
    */
    static void collectForIterator (Processor* root, WeakList& list, const Matcher& matches);
    static void addProcessorsRecursively (Processor* p, WeakList& list, const Matcher& matches);

    std::atomic<float> displayValues[4] {};
    dispatch::library::Processor dispatcher;
    std::unique_ptr<OldBroadcaster> oldBroadcaster;
    std::atomic<bool> rebuildPending { false };
    juce::Array<juce::WeakReference<DeleteListener>> deleteListeners;
    std::atomic<bool> onAir { false };
    std::atomic<bool> pendingDeletion { false };
    juce::WeakReference<Processor> parentProcessor;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Processor)

    juce::NamedValueSet editorStateValues;
    const int numVoices;
    std::atomic<bool> bypassed { false };
    std::atomic<double> sampleRate { -1.0 };
    std::atomic<int> blockSize { -1 };

    // Every id the module had, so that a reader on another thread never sees one freed.
    juce::CriticalSection renameLock;
    juce::OwnedArray<IdRecord> idRecords;
    std::atomic<const IdRecord*> currentId { nullptr };

    JUCE_DECLARE_NON_COPYABLE (Processor)
};

//==============================================================================
/** Told once before a module is deleted by the controller's asynchronous module handler, and
    when a rebuild of the module runs. Held by weak reference; message thread.
*/
class Processor::DeleteListener
{
public:
    virtual ~DeleteListener();

    virtual void processorDeleted (Processor* deletedProcessor) = 0;
    virtual void rebuildRequested (bool forceUpdate) = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (DeleteListener)
};

//==============================================================================
/** Told of the bypass changes of the modules it is registered with, through the dispatch
    layer: register `getDispatchListener` on slot 0 of a module's "bypassed" sender with a
    dispatch type. It is called on the thread that the dispatch type delivers on. Build and
    destroy it on the message thread.
*/
class Processor::BypassListener : public dispatch::ListenerOwner
{
public:
    explicit BypassListener (dispatch::RootObject& root);
    ~BypassListener() override;

    virtual void bypassStateChanged (Processor* p, bool isBypassed) = 0;

    dispatch::library::ProcessorHandler::BypassListener& getDispatchListener() noexcept   { return listener; }

private:
    dispatch::library::ProcessorHandler::BypassListener listener;

    JUCE_DECLARE_WEAK_REFERENCEABLE (BypassListener)
};

//==============================================================================
/** Told on the message thread when a module's "other" sender sends: any slot when made with slot
    0, otherwise only that slot. Build and destroy it on the message thread.
*/
class Processor::OtherListener : public dispatch::ListenerOwner,
                                 public SafeChangeListener
{
public:
    OtherListener (Processor* p, int slotNumber);
    ~OtherListener() override;

    virtual void otherChangeReceived (Processor* p) = 0;
    virtual void otherChangeHook() {}

    void changeListenerCallback (SafeChangeBroadcaster*) override {}

private:
    juce::WeakReference<Processor> module;
    const int slot;
    dispatch::library::ProcessorHandler::OtherChangeListener listener;
};

//==============================================================================
/** Receives the dispatch source and the attribute index of every attribute change it is
    registered for (see `dispatch::library::Processor::addAttributeListener`). Build and destroy
    it on the message thread.
*/
class Processor::AttributeListener : public dispatch::ListenerOwner
{
public:
    using Callback = dispatch::library::ProcessorHandler::AttributeListener::Callback;

    AttributeListener (dispatch::RootObject& root, Callback callback);

    dispatch::library::ProcessorHandler::AttributeListener& getDispatchListener() noexcept { return listener; }

private:
    dispatch::library::ProcessorHandler::AttributeListener listener;
};

//==============================================================================
/** The coarse change broadcaster of a module, bound to the controller's pooled interface
    updater. Message thread, except `sendPooledChangeMessage`.
*/
class Processor::OldBroadcaster : public SafeChangeBroadcaster
{
public:
    explicit OldBroadcaster (Processor& p);

    Processor& getProcessor() const noexcept   { return module; }

private:
    Processor& module;
};

} // namespace quor
