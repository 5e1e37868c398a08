#pragma once

#include "dsp_graph/core/NodeBase.h"
#include "dsp_graph/core/ParameterData.h"

namespace dravix
{

/** The base of nodes that host an object compiled into the program: it creates the node's
    parameters from the object's parameter descriptions.

    Created and set up on editing threads; processing follows the node base's rules.
*/
class WrapperNode : public NodeBase
{
public:
    using NodeBase::NodeBase;

    /** Creates one parameter per description, reusing stored trees by name and appending missing
        ones. A stored list whose order differs from the descriptions is reported as an
        initialisation error of this node; the parameters are created all the same.
    */
    void setupParameters (const juce::Array<parameter::data>& descriptions);
};

} // namespace dravix
