#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <functional>

namespace quor
{
namespace valuetree
{

/** How a listener delivers what it has seen. */
enum AsyncMode
{
    Unregistered = 0,   // not bound yet: nothing is delivered
    Synchronously,      // inside the tree's notification, on the thread that changed the tree
    Asynchronously,     // queued, then delivered one by one on the message thread
    Coallescated        // only a marker is queued; the delivery reports the current state
};

/** The base of the small value-tree listeners that the DSP graph, the script content and the
    editors bind once to a tree with a callback and an `AsyncMode`.

    The pending list of a concrete listener is guarded by `lock`, a recursive lock: a change
    from another thread waits while a delivery runs, and a callback may change the watched tree
    again. Asynchronous deliveries run on the message thread. Destroying a listener cancels its
    pending delivery, so no callback runs after its owner is gone; destroy it on the message
    thread or while no other thread changes its tree.
*/
class Base : public juce::ValueTree::Listener,
             public juce::AsyncUpdater
{
public:
    Base() = default;
    ~Base() override;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override {}
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override {}
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override {}
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override {}
    void valueTreeParentChanged (juce::ValueTree&) override {}

protected:
    juce::CriticalSection lock;
    AsyncMode mode = Unregistered;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (Base)
    JUCE_DECLARE_NON_COPYABLE (Base)
};

//==============================================================================
/** Watches chosen properties of one tree (changes of its children are ignored).

    Each watched id keeps its own last value, so a change of one id to the value another id last
    had is still reported. In `Coallescated` mode every delivery reports the pseudo id
    "Coallescated" once, however many watched properties changed.
*/
class PropertyListener : public Base
{
public:
    using Callback = std::function<void (const juce::Identifier&, const juce::var&)>;

    PropertyListener() = default;
    ~PropertyListener() override;

    /** Binds the listener to the tree (leaving the previous one) and sends the initial
        notification: every watched id with its current value, at once (mode 1) or on the
        message thread (mode 2), or the coalesced marker (mode 3). The callback must not be
        empty.
    */
    void setCallback (juce::ValueTree tree, const juce::Array<juce::Identifier>& ids, AsyncMode m, const Callback& f);

    void valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& id) override;
    void handleAsyncUpdate() override;

    /** The pseudo id of a coalesced delivery. */
    static juce::Identifier getCoallescatedId();

private:
    void addPending (const juce::Identifier& id);

    juce::ValueTree tree;
    juce::Array<juce::Identifier> ids;
    juce::Array<juce::var> lastValues;      // one per watched id
    Callback callback;
    juce::Array<juce::Identifier> pending;  // guarded by lock

    JUCE_DECLARE_NON_COPYABLE (PropertyListener)
};

//==============================================================================
/** Watches chosen properties anywhere in a subtree and reports the tree that changed. It sends
    no initial notification, and `Coallescated` mode delivers nothing.
*/
class RecursivePropertyListener : public Base
{
public:
    using Callback = std::function<void (juce::ValueTree, const juce::Identifier&)>;

    RecursivePropertyListener() = default;
    ~RecursivePropertyListener() override;

    void setCallback (juce::ValueTree root, const juce::Array<juce::Identifier>& ids, AsyncMode m, const Callback& f);

    void valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& id) override;
    void handleAsyncUpdate() override;

private:
    juce::ValueTree tree;
    juce::Array<juce::Identifier> ids;
    Callback callback;
    juce::Array<std::pair<juce::ValueTree, juce::Identifier>> pending;     // guarded by lock

    JUCE_DECLARE_NON_COPYABLE (RecursivePropertyListener)
};

//==============================================================================
/** Reports children added to or removed from its tree. Binding reports every current child as
    added. In `Coallescated` mode an addition queues the tree itself as a marker, and the delivery
    reports every child the tree has then.
*/
class ChildListener : public Base
{
public:
    using Callback = std::function<void (juce::ValueTree, bool wasAdded)>;

    ChildListener() = default;
    ~ChildListener() override;

    void setCallback (juce::ValueTree tree, AsyncMode m, const Callback& f);

    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;

    /** Reports every current child as added, according to the mode. */
    virtual void sendAddMessageForAllChildren();

    void handleAsyncUpdate() override;

    /** The parent of the last synchronous report. */
    juce::ValueTree getLastParent() const               { return lastParent; }

    /** The index of the last synchronous removal. */
    int getLastRemovedIndex() const noexcept            { return lastRemovedIndex; }

protected:
    /** Queues the pair unless the same pair is already queued; called under the lock. */
    void appendPending (const juce::ValueTree& v, bool wasAdded);

    juce::ValueTree tree;
    Callback callback;
    bool anyParent = false;
    juce::Array<std::pair<juce::ValueTree, bool>> pending;     // guarded by lock
    juce::ValueTree lastParent;
    int lastRemovedIndex = -1;

private:
    JUCE_DECLARE_NON_COPYABLE (ChildListener)
};

//==============================================================================
/** Reports additions and removals anywhere in a subtree, below parents of the chosen types.
    Binding synchronously walks the whole subtree and reports every node of a chosen type.
*/
class RecursiveTypedChildListener : public ChildListener
{
public:
    RecursiveTypedChildListener();

    void setTypesToWatch (const juce::Array<juce::Identifier>& newParentTypes)  { parentTypes = newParentTypes; }

    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void sendAddMessageForAllChildren() override;

private:
    juce::Array<juce::Identifier> parentTypes;

    JUCE_DECLARE_NON_COPYABLE (RecursiveTypedChildListener)
};

//==============================================================================
/** Reports when a watched tree is removed from its parent or, with ancestors watched, when the
    tree or one of its ancestors is removed below the root. A tree without a parent yet is
    watched from the next message-thread turn on, so a tree added right after binding works.
*/
class RemoveListener : public Base
{
public:
    using Callback = std::function<void (juce::ValueTree&)>;

    RemoveListener() = default;
    ~RemoveListener() override;

    /** The callback must not be empty. */
    void setCallback (juce::ValueTree v, AsyncMode m, bool watchAncestors, const Callback& f);

    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void handleAsyncUpdate() override;

private:
    void setUp (juce::ValueTree v, AsyncMode m, bool watchAncestors, const Callback& f);

    juce::ValueTree watchedTree;
    juce::ValueTree listenedTree;
    bool ancestors = false;
    Callback callback;

    JUCE_DECLARE_WEAK_REFERENCEABLE (RemoveListener)
    JUCE_DECLARE_NON_COPYABLE (RemoveListener)
};

//==============================================================================
/** A listener that does nothing: a synchronous walk over a tree's children registers one on
    the tree for the walk's duration, so the tree keeps a listener of its own while callbacks
    that run in the walk rebind or destroy the walking listener.
*/
class IterationProtector : public Base
{
public:
    IterationProtector() = default;
    void handleAsyncUpdate() override {}
};

//==============================================================================
namespace Helpers
{

/** Visits v and every tree below it, depth-first, each parent before its children and children
    in order, until f returns true. Returns whether f stopped the walk. The walk reads the tree
    as it goes: f may change properties, but must not add or remove children of trees not yet
    visited. Any thread that may read the tree.
*/
bool forEach (const juce::ValueTree& v, const std::function<bool (juce::ValueTree&)>& f);

} // namespace Helpers

} // namespace valuetree
} // namespace quor
