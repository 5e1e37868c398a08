#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

namespace quor
{

/** Translations between script values (script objects, arrays and plain values) and value trees,
    used wherever scripts describe state that the system keeps as trees: presets, pools, module
    state, automation lists.

    Stateless; any thread may call them. The trees built here are fresh, without undo manager or
    listeners, and children are always appended at the end.

    The forward conversion is recursive and guards against objects that contain themselves
    (directly or through arrays and nested objects) with a depth limit: a tree that would lie more
    than maximumNestingDepth levels below the tree being filled is left out, together with
    everything inside it.
*/
namespace ValueTreeConverters
{
    /** Nested objects and lists deeper than this many tree levels are not converted. */
    constexpr int maximumNestingDepth = 256;

    /** A tree of the type holding the value's content: an array becomes a list tree (one element
        tree of the same type per element), a script object its properties and children. A plain
        value or a non-script object gives an empty tree.
    */
    juce::ValueTree convertDynamicObjectToValueTree (const juce::var& value, const juce::Identifier& type);

    /** A script object with the tree's properties (numeric strings turned into numbers) and one
        property per child type; an array-like tree (see isArrayLikeTree) becomes an array. An
        invalid tree gives an empty object.
    */
    juce::var convertValueTreeToDynamicObject (const juce::ValueTree& tree);

    /** A tree of the root type with one child of the child type per array element, holding the
        element object's properties unchanged and without recursion. No array or an empty one
        gives an empty tree.
    */
    juce::ValueTree convertVarArrayToFlatValueTree (const juce::var& array, const juce::Identifier& rootType, const juce::Identifier& childType);

    /** Appends to the parent a list tree of the type with one element tree of the same type per
        element: a nested array becomes the element's single (list) child, an object the
        element's content, a plain value its property "value".
    */
    void convertArrayToListChild (juce::ValueTree& parent, const juce::Identifier& type, const juce::var& array);

    /** Adds a script object's properties to the tree: arrays as list children, objects as
        children named after the property, everything else as unchanged properties. Does nothing
        for a value that holds no script object.
    */
    void convertObjectToTreeContent (juce::ValueTree& tree, const juce::var& value);

    /** True for a valid tree without properties whose children are either a single child of the
        tree's own type or two or more children all of the first child's type.
    */
    bool isArrayLikeTree (const juce::ValueTree& tree);

    /** A string of digits and '-' becomes a 32-bit integer (or a 64-bit one from a magnitude of
        2^31 on); with one '.' among them, a double. Anything else is returned unchanged.
    */
    juce::var convertNumericString (const juce::var& value);
}

} // namespace quor
