#pragma once

#include "dsp_graph/core/RuntimeTarget.h"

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
    /** Tells a node object about a runtime source appearing or going. */
    using RuntimeTargetCallback = void (*) (void* object, bool add, const quor::runtime_target::connection& c);

    OpaqueNode() = default;
    ~OpaqueNode() = default;

    /** Set by the library that fills the node; a node without runtime targets has no callback. */
    void setRuntimeTargetCallback (void* nodeObject, RuntimeTargetCallback f) noexcept
    {
        object = nodeObject;
        runtimeTargetCallback = f;
    }

    bool hasRuntimeTargetCallback() const noexcept      { return runtimeTargetCallback != nullptr; }

    /** Hands the connection to the node's object; nothing without a callback. */
    void connectToRuntimeTarget (bool add, const quor::runtime_target::connection& c) const
    {
        if (runtimeTargetCallback != nullptr)
            runtimeTargetCallback (object, add, c);
    }

private:
    void* object = nullptr;
    RuntimeTargetCallback runtimeTargetCallback = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OpaqueNode)
};

} // namespace dravix
