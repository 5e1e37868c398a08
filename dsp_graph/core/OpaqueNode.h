#pragma once

#include <juce_core/juce_core.h>

namespace dravix
{

/** A compiled node of the static node library, held without knowing its type: the node
    library's factory fills it and must release it again before it is deleted.

    Owned by the module that runs the compiled network; created and released on the thread that
    changes the module's network (message thread, or the sample loading thread while the voices
    are killed); processed on the audio thread under its owner's lock.
*/
class OpaqueNode
{
public:
    OpaqueNode() = default;
    ~OpaqueNode() = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OpaqueNode)
};

} // namespace dravix
