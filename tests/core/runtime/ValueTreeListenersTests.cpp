#include "core/runtime/ValueTreeListeners.h"

#include "ThreadTestHelpers.h"

#include <gtest/gtest.h>

namespace
{

using namespace quor::valuetree;

const juce::Identifier a ("a"), b ("b"), nodes ("Nodes"), node ("Node");

/** What one listener reported, as "id=value" or "Type:+" / "Type:-" texts. */
using Log = juce::StringArray;

juce::String describe (const juce::ValueTree& v, bool added)
{
    return v.getType().toString() + (v.hasProperty ("ID") ? "(" + v["ID"].toString() + ")" : juce::String())
         + (added ? ":+" : ":-");
}

juce::ValueTree makeNode (const juce::String& id)
{
    return juce::ValueTree (node, { { "ID", id } });
}

} // namespace

TEST (ValueTreeListeners, PropertyListenerDeliversPerModeWithOneLastValuePerId)
{
    struct Case { AsyncMode mode; Log expected; };

    const Case cases[] = {
        // Initial notification, then a=1, b=1 (the value a last had), b=2.
        { Synchronously,   { "a=0", "b=", "a=1", "b=1", "b=2" } },
        // The initial notification and three changes make one delivery with the current values.
        { Asynchronously,  { "a=1", "b=2" } },
        { Coallescated,    { "Coallescated=" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);

        juce::ValueTree tree ("T", { { a, 0 } });
        Log log;
        PropertyListener l;
        l.setCallback (tree, { a, b }, c.mode, [&] (const juce::Identifier& id, const juce::var& v)
        {
            log.add (id.toString() + "=" + v.toString());
        });

        tree.setProperty (a, 1, nullptr);
        tree.setProperty (b, 1, nullptr);
        tree.setProperty (b, 2, nullptr);

        l.handleUpdateNowIfNeeded();
        EXPECT_EQ (log, c.expected);

        // Nothing is left for a second delivery.
        log.clear();
        quor::test::pumpMessagesFor (10);
        EXPECT_TRUE (log.isEmpty());
    }
}

TEST (ValueTreeListeners, PropertyListenersTellTheirOwnTreeFromTheSubtree)
{
    struct Case { AsyncMode mode; Log expectedOwn; Log expectedRecursive; };

    const Case cases[] = {
        { Synchronously,  { "a=7" }, { "Node(x).a", "T.a" } },
        { Asynchronously, { "a=7" }, { "Node(x).a", "T.a" } },
        { Coallescated,   { "Coallescated=" }, {} },     // the recursive listener has no coalesced delivery
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);

        juce::ValueTree tree ("T");
        auto child = makeNode ("x");
        tree.appendChild (child, nullptr);

        Log own, recursive;
        PropertyListener ownListener;
        RecursivePropertyListener recursiveListener;

        ownListener.setCallback (tree, { a }, c.mode, [&] (const juce::Identifier& id, const juce::var& v)
        {
            own.add (id.toString() + "=" + v.toString());
        });

        if (c.mode == Synchronously)
            own.clear();    // the initial notification

        recursiveListener.setCallback (tree, { a }, c.mode, [&] (juce::ValueTree v, const juce::Identifier& id)
        {
            recursive.add (describe (v, true).upToLastOccurrenceOf (":", false, false) + "." + id.toString());
        });

        child.setProperty (a, 5, nullptr);
        tree.setProperty (a, 7, nullptr);
        tree.setProperty (b, 1, nullptr);

        ownListener.handleUpdateNowIfNeeded();
        recursiveListener.handleUpdateNowIfNeeded();

        EXPECT_EQ (own, c.expectedOwn);
        EXPECT_EQ (recursive, c.expectedRecursive);
    }
}

TEST (ValueTreeListeners, ChildListenerReportsChildrenPerMode)
{
    struct Case { AsyncMode mode; Log atBinding; Log afterChanges; };

    const Case cases[] = {
        { Synchronously,  { "Node(1):+", "Node(2):+", "Node(3):+" }, { "Node(4):+", "Node(4):-", "Node(4):+" } },
        // The same (child, added) pair is queued once.
        { Asynchronously, {}, { "Node(1):+", "Node(2):+", "Node(3):+", "Node(4):+", "Node(4):-" } },
        // A marker stands for the tree: the delivery reports the children it has then.
        { Coallescated,   {}, { "Node(1):+", "Node(2):+", "Node(3):+", "Node(4):+", "Node(4):-" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);

        juce::ValueTree tree ("T");

        for (auto id : { "1", "2", "3" })
            tree.appendChild (makeNode (id), nullptr);

        Log log;
        ChildListener l;
        l.setCallback (tree, c.mode, [&] (juce::ValueTree v, bool added) { log.add (describe (v, added)); });

        EXPECT_EQ (log, c.atBinding);
        log.clear();

        auto fourth = makeNode ("4");
        tree.appendChild (fourth, nullptr);
        tree.removeChild (fourth, nullptr);
        tree.appendChild (fourth, nullptr);

        l.handleUpdateNowIfNeeded();
        EXPECT_EQ (log, c.afterChanges);

        if (c.mode == Synchronously)
        {
            EXPECT_EQ (l.getLastParent(), tree);
            EXPECT_EQ (l.getLastRemovedIndex(), 3);
        }
    }
}

TEST (ValueTreeListeners, TypedChildListenerWatchesOnlyChildrenOfChosenParentTypes)
{
    struct Case { AsyncMode mode; Log expected; };

    const Case cases[] = {
        // Binding walks the subtree and reports the "Nodes" trees, then the changes below them.
        { Synchronously,  { "Nodes:+", "Nodes:+", "Node(new):+", "Node(a):-" } },
        { Asynchronously, { "Node(new):+", "Node(a):-" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);

        juce::ValueTree root ("Network");
        juce::ValueTree outer (nodes), inner (nodes), other ("Other");
        auto container = makeNode ("c");
        auto first = makeNode ("a");
        root.appendChild (outer, nullptr);
        outer.appendChild (container, nullptr);
        container.appendChild (inner, nullptr);
        inner.appendChild (first, nullptr);
        root.appendChild (other, nullptr);

        Log log;
        RecursiveTypedChildListener l;
        l.setTypesToWatch ({ nodes });
        l.setCallback (root, c.mode, [&] (juce::ValueTree v, bool added) { log.add (describe (v, added)); });

        if (c.mode == Asynchronously)
        {
            // Binding queues the direct children like a plain child listener; drop them.
            l.handleUpdateNowIfNeeded();
            log.clear();
        }

        inner.appendChild (makeNode ("new"), nullptr);
        other.appendChild (makeNode ("ignored"), nullptr);
        inner.removeChild (first, nullptr);

        l.handleUpdateNowIfNeeded();
        EXPECT_EQ (log, c.expected);

        if (c.mode == Synchronously)
        {
            EXPECT_EQ (l.getLastRemovedIndex(), 0);
        }
    }
}

TEST (ValueTreeListeners, RemoveListenerReportsTheWatchedTreeOrItsAncestors)
{
    // R > A > B > X, with a sibling S of X.
    struct Case { bool watchAncestors; AsyncMode mode; char removeFromParent; bool reported; };

    const Case cases[] = {
        { false, Synchronously,  'X', true },
        { false, Synchronously,  'S', false },
        { false, Synchronously,  'B', false },
        { false, Asynchronously, 'X', true },
        { true,  Synchronously,  'X', true },
        { true,  Synchronously,  'B', true },
        { true,  Synchronously,  'A', false },   // its parent is the root itself
        { true,  Asynchronously, 'B', true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::charToString (c.removeFromParent) + (c.watchAncestors ? " with ancestors" : "") + " mode " + juce::String (c.mode));

        juce::ValueTree r ("R"), ta ("A"), tb ("B"), x ("X"), s ("S");
        r.appendChild (ta, nullptr);
        ta.appendChild (tb, nullptr);
        tb.appendChild (x, nullptr);
        tb.appendChild (s, nullptr);

        juce::Array<juce::ValueTree> reported;
        RemoveListener l;
        l.setCallback (x, c.mode, c.watchAncestors, [&] (juce::ValueTree& v) { reported.add (v); });

        juce::ValueTree removed = c.removeFromParent == 'X' ? x
                                : c.removeFromParent == 'S' ? s
                                : c.removeFromParent == 'B' ? tb : ta;
        removed.getParent().removeChild (removed, nullptr);

        l.handleUpdateNowIfNeeded();

        ASSERT_EQ (reported.size(), c.reported ? 1 : 0);

        if (c.reported)
        {
            EXPECT_EQ (reported[0], c.mode == Asynchronously ? x : removed);
        }
    }
}

TEST (ValueTreeListeners, RemoveListenerBoundBeforeItsTreeHasAParentWatchesAfterTheNextTurn)
{
    juce::ValueTree parent ("P"), x ("X");
    int calls = 0;

    {
        RemoveListener dead;
        dead.setCallback (x, Synchronously, false, [&] (juce::ValueTree&) { ++calls; });
    }

    RemoveListener l;
    l.setCallback (x, Synchronously, false, [&] (juce::ValueTree&) { ++calls; });
    parent.appendChild (x, nullptr);

    // The set-up of the destroyed listener finds it gone and does nothing.
    quor::test::pumpMessagesFor (20);

    parent.removeChild (x, nullptr);
    EXPECT_EQ (calls, 1);
}
