#pragma once

#include <juce_core/juce_core.h>

namespace quor
{

class RestorableObject;

/** Conversions between the framework's objects and the values scripts see. Stateless; callable
    from the message and scripting threads.
*/
struct ApiHelpers
{
    /** A script object with the top-level properties of the object's exported tree; children are
        left out.
    */
    static juce::var getJSONFromRestorableObject (const RestorableObject& restorable);
};

} // namespace quor
