#include "dsp_graph/core/WrapperNode.h"

#include "dsp_graph/core/DspNetwork.h"
#include "dsp_graph/core/Parameter.h"
#include "dsp_graph/core/TreeIds.h"

namespace dravix
{

void WrapperNode::setupParameters (const juce::Array<parameter::data>& descriptions)
{
    auto parameterTree = data.getChildWithName (TreeIds::Parameters);

    if (! parameterTree.isValid())
    {
        parameterTree = juce::ValueTree (TreeIds::Parameters);
        data.appendChild (parameterTree, getUndoManager());
    }

    if (parameterTree.getNumChildren() > 0 && ! descriptions.isEmpty())
    {
        for (int i = 0; i < descriptions.size(); ++i)
        {
            if (parameterTree.getChild (i)[TreeIds::ID].toString() == descriptions.getReference (i).getName())
                continue;

            juce::String message;
            message << "Error when loading " << data[TreeIds::ID].toString() << ": Wrong parameter list in XML data:  \n> ";

            for (auto child : parameterTree)
                message << "`" << child[TreeIds::ID].toString() << "`, ";

            message << "  \nExpected parameter list:  \n> ";

            for (const auto& d : descriptions)
                message << "`" << d.getName() << "`, ";

            if (auto* rootNetwork = getRootNetwork())
                rootNetwork->getErrorHandler().addError (this, Error (Error::InitialisationError), message);
        }
    }

    for (const auto& d : descriptions)
    {
        auto tree = parameterTree.getChildWithProperty (TreeIds::ID, d.getName());

        if (! tree.isValid())
        {
            tree = d.createValueTree();
            parameterTree.appendChild (tree, getUndoManager());
        }

        Parameter::Ptr p = new Parameter (this, tree);
        p->setCallback (new parameter::dynamic_base (d.callback));
        p->valueNames = d.valueNames;
        addParameterSorted (p.get());
    }
}

} // namespace dravix
