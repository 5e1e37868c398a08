#pragma once

namespace dravix
{

class OpaqueNode;

namespace dll
{

/** The interface of a node library: it fills opaque nodes with its compiled nodes and takes
    them back. A node it has filled must be handed to `deinitOpaqueNode` before it is deleted,
    because only the library knows how to tear down what it put there.

    Each module that runs a compiled network owns one. Called on the thread that changes that
    module's network, never on the audio thread.
*/
class FactoryBase
{
public:
    virtual ~FactoryBase() = default;

    /** Releases a node that this factory initialised; the node is empty afterwards. */
    virtual void deinitOpaqueNode (OpaqueNode* node) = 0;
};

} // namespace dll
} // namespace dravix
