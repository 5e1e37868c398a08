#pragma once

#include <juce_core/juce_core.h>

namespace quor
{

/** The interface of script objects that accept an index read (obj[index]) and an index
    assignment (obj[index] = value). Each implementing object defines what an index means (a slot,
    a parameter, a node); the interpreter's subscript and assignment nodes first turn the script's
    index value into that index with `getCachedIndex`, then read or write through it.

    Called on whichever thread runs the script; implementations state their own thread rules.
    Weak references empty when the object is destroyed.
*/
class AssignableObject
{
public:
    AssignableObject() = default;

    virtual ~AssignableObject()
    {
        masterReference.clear();
    }

    /** Stores value at index. */
    virtual void assign (int index, juce::var value) = 0;

    /** The value at index. */
    virtual juce::var getAssignedValue (int index) const = 0;

    /** Turns the value of the script's index expression into the object's own index. */
    virtual int getCachedIndex (const juce::var& indexExpression) const = 0;

private:
    friend class juce::WeakReference<AssignableObject, juce::ReferenceCountedObject>;
    juce::WeakReference<AssignableObject, juce::ReferenceCountedObject>::Master masterReference;

    JUCE_DECLARE_NON_COPYABLE (AssignableObject)
};

} // namespace quor
