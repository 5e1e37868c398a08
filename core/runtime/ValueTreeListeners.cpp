#include "core/runtime/ValueTreeListeners.h"

#include <memory>

namespace quor
{
namespace valuetree
{

Base::~Base()
{
    cancelPendingUpdate();
    masterReference.clear();
}

//==============================================================================
PropertyListener::~PropertyListener()
{
    cancelPendingUpdate();
    tree.removeListener (this);
}

juce::Identifier PropertyListener::getCoallescatedId()
{
    static const juce::Identifier id ("Coallescated");
    return id;
}

void PropertyListener::setCallback (juce::ValueTree newTree, const juce::Array<juce::Identifier>& newIds,
                                    AsyncMode m, const Callback& f)
{
    jassert (f);

    tree.removeListener (this);
    tree = newTree;
    tree.addListener (this);

    ids = newIds;
    lastValues.clearQuick();

    // The values at binding are what the initial notification reports, so a later change to a
    // value that merely compares equal to an empty one (false, 0, "") is still a change.
    for (const auto& id : ids)
        lastValues.add (tree[id]);

    callback = f;
    mode = m;

    if (mode == Synchronously)
    {
        for (const auto& id : ids)
            callback (id, tree[id]);
    }
    else if (mode == Asynchronously || mode == Coallescated)
    {
        const juce::ScopedLock sl (lock);
        cancelPendingUpdate();
        pending.clearQuick();

        if (mode == Asynchronously)
            pending.addArray (ids);
        else
            pending.add (getCoallescatedId());

        triggerAsyncUpdate();
    }
}

void PropertyListener::addPending (const juce::Identifier& id)
{
    const juce::ScopedLock sl (lock);
    pending.addIfNotAlreadyThere (id);
    triggerAsyncUpdate();
}

void PropertyListener::valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& id)
{
    if (v != tree)
        return;

    const auto index = ids.indexOf (id);

    if (index < 0)
        return;

    const auto newValue = tree[id];

    if (tree.hasProperty (id) && newValue == lastValues.getReference (index))
        return;

    lastValues.set (index, newValue);

    switch (mode)
    {
        case Synchronously:   callback (id, newValue); break;
        case Asynchronously:  addPending (id); break;
        case Coallescated:    addPending (getCoallescatedId()); break;
        case Unregistered:    break;
    }
}

void PropertyListener::handleAsyncUpdate()
{
    const juce::ScopedLock sl (lock);

    for (const auto& id : pending)
        callback (id, tree[id]);

    pending.clearQuick();
}

//==============================================================================
RecursivePropertyListener::~RecursivePropertyListener()
{
    cancelPendingUpdate();
    tree.removeListener (this);
}

void RecursivePropertyListener::setCallback (juce::ValueTree root, const juce::Array<juce::Identifier>& newIds,
                                             AsyncMode m, const Callback& f)
{
    tree.removeListener (this);
    tree = root;
    tree.addListener (this);

    ids = newIds;
    callback = f;
    mode = m;
}

void RecursivePropertyListener::valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& id)
{
    if (! ids.contains (id))
        return;

    if (mode == Synchronously)
    {
        callback (v, id);
    }
    else if (mode == Asynchronously)
    {
        const juce::ScopedLock sl (lock);
        pending.add ({ v, id });
        triggerAsyncUpdate();
    }
}

void RecursivePropertyListener::handleAsyncUpdate()
{
    const juce::ScopedLock sl (lock);

    for (const auto& p : pending)
        callback (p.first, p.second);

    pending.clearQuick();
}

//==============================================================================
ChildListener::~ChildListener()
{
    cancelPendingUpdate();
    tree.removeListener (this);
}

void ChildListener::setCallback (juce::ValueTree newTree, AsyncMode m, const Callback& f)
{
    tree.removeListener (this);
    mode = m;
    tree = newTree;
    tree.addListener (this);
    callback = f;

    sendAddMessageForAllChildren();
}

void ChildListener::appendPending (const juce::ValueTree& v, bool wasAdded)
{
    const std::pair<juce::ValueTree, bool> entry { v, wasAdded };

    if (! pending.contains (entry))
        pending.add (entry);
}

void ChildListener::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    if (! callback || ! (parent == tree || anyParent))
        return;

    if (mode == Synchronously)
    {
        lastParent = parent;
        callback (child, true);
    }
    else if (mode == Asynchronously || mode == Coallescated)
    {
        const juce::ScopedLock sl (lock);

        // One marker stands for any number of additions.
        appendPending (mode == Asynchronously ? child : tree, true);

        triggerAsyncUpdate();
    }
}

void ChildListener::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index)
{
    if (! callback || ! (parent == tree || anyParent))
        return;

    if (mode == Synchronously)
    {
        lastRemovedIndex = index;
        lastParent = parent;
        callback (child, false);
    }
    else if (mode == Asynchronously || mode == Coallescated)
    {
        const juce::ScopedLock sl (lock);
        appendPending (child, false);
        triggerAsyncUpdate();
    }
}

void ChildListener::sendAddMessageForAllChildren()
{
    if (! callback)
        return;

    if (mode == Synchronously)
    {
        auto protector = std::make_unique<IterationProtector>();
        auto walked = tree;
        walked.addListener (protector.get());

        for (auto c : walked)
            callback (c, true);

        walked.removeListener (protector.get());
    }
    else if (mode == Asynchronously || mode == Coallescated)
    {
        const juce::ScopedLock sl (lock);
        pending.clearQuick();

        if (mode == Asynchronously)
        {
            for (const auto& c : tree)
                appendPending (c, true);
        }
        else
        {
            appendPending (tree, true);
        }

        triggerAsyncUpdate();
    }
}

void ChildListener::handleAsyncUpdate()
{
    const juce::ScopedLock sl (lock);

    for (const auto& p : pending)
    {
        if (p.first == tree)
        {
            for (auto c : tree)
                callback (c, p.second);
        }
        else
        {
            callback (p.first, p.second);
        }
    }

    pending.clearQuick();
}

//==============================================================================
RecursiveTypedChildListener::RecursiveTypedChildListener()
{
    anyParent = true;
}

void RecursiveTypedChildListener::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    if (parentTypes.contains (parent.getType()))
        ChildListener::valueTreeChildAdded (parent, child);
}

void RecursiveTypedChildListener::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    if (parentTypes.contains (parent.getType()))
        ChildListener::valueTreeChildRemoved (parent, child, 0);
}

void RecursiveTypedChildListener::sendAddMessageForAllChildren()
{
    if (mode != Synchronously)
    {
        ChildListener::sendAddMessageForAllChildren();
        return;
    }

    if (! callback)
        return;

    std::function<void (juce::ValueTree)> visit = [&] (juce::ValueTree node)
    {
        lastParent = node.getParent();
        lastRemovedIndex = -1;

        if (parentTypes.contains (node.getType()))
            callback (node, true);

        for (auto c : node)
            visit (c);
    };

    visit (tree);
}

//==============================================================================
RemoveListener::~RemoveListener()
{
    cancelPendingUpdate();
    listenedTree.removeListener (this);
    masterReference.clear();
}

void RemoveListener::setCallback (juce::ValueTree v, AsyncMode m, bool watchAncestors, const Callback& f)
{
    jassert (f);

    if (listenedTree.isValid())
        listenedTree.removeListener (this);
    else
        listenedTree = v.getParent();

    juce::WeakReference<RemoveListener> safeThis (this);

    auto step = [safeThis, v, m, watchAncestors, f]
    {
        if (auto* l = safeThis.get())
            l->setUp (v, m, watchAncestors, f);
    };

    // A tree without a parent is usually added to one right after this call; wait a turn.
    if (listenedTree.isValid())
        step();
    else
        juce::MessageManager::callAsync (step);
}

void RemoveListener::setUp (juce::ValueTree v, AsyncMode m, bool watchAncestors, const Callback& f)
{
    ancestors = watchAncestors;
    mode = m;
    watchedTree = v;
    listenedTree = watchAncestors ? v.getRoot() : v.getParent();
    listenedTree.addListener (this);
    callback = f;
}

void RemoveListener::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    if (! ancestors)
    {
        if (parent != listenedTree || child != watchedTree)
            return;
    }
    else
    {
        const auto childIsWatchedOrAncestor = child == watchedTree || watchedTree.isAChildOf (child);
        const auto rootIsStrictAncestorOfParent = parent.isAChildOf (listenedTree);

        if (! childIsWatchedOrAncestor || ! rootIsStrictAncestorOfParent)
            return;
    }

    if (mode == Asynchronously)
        triggerAsyncUpdate();
    else
        callback (child);
}

void RemoveListener::handleAsyncUpdate()
{
    callback (watchedTree);
}

//==============================================================================
bool Helpers::forEach (const juce::ValueTree& v, const std::function<bool (juce::ValueTree&)>& f)
{
    auto copy = v;

    if (f (copy))
        return true;

    for (auto child : v)
    {
        if (forEach (child, f))
            return true;
    }

    return false;
}

} // namespace valuetree
} // namespace quor
