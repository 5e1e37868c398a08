#pragma once

#include "core/runtime/ValueTreeListeners.h"
#include "dsp_graph/core/ParameterCallbacks.h"
#include "scripting/engine/ConstScriptingObject.h"

#include <optional>

namespace dravix
{

class NodeBase;

/** One parameter of one graph node: its "Parameter" tree, the callback through which its stored
    value reaches the node object, and the script object that scripts receive for it.

    Owned by its node's parameter array (or a container's macro list). Built, scripted and
    destroyed on editing threads (message or script thread); its tree listeners run synchronously
    on the thread that changes the tree and send values through the callback there. Replacing the
    callback takes the write side of the network lock once the network has been prepared.
*/
class Parameter : public quor::ConstScriptingObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Parameter>;

    Parameter (NodeBase* parentNode, const juce::ValueTree& data);
    ~Parameter() override;

    juce::Identifier getObjectName() const override         { return "Parameter"; }

    /** Replaces the callback, hands it the tree's range and sends it the stored value. */
    virtual void setCallback (parameter::dynamic_base::Ptr newCallback);

    parameter::dynamic_base::Ptr getCallback() const         { return callback; }
    juce::ValueTree getTreeData() const                      { return data; }
    NodeBase* getNode() const noexcept                       { return node; }

    //==============================================================================
    /** The script methods, callable directly from C++. */
    double getValue() const;
    void setValueAsync (double v);
    void setValueSync (double v);
    void setRangeProperty (const juce::Identifier& id, const juce::var& v);
    juce::String getId() const;
    void setRangeFromObject (const juce::var& obj);
    juce::var getRangeObject() const;

    /** Sends the stored "Value" through the callback, as the node's preparation does. */
    void sendStoredValue();

    /** Given anything but a connection description, disconnects the incoming connection. */
    juce::var addConnectionFrom (const juce::var& connectionData);

    juce::StringArray valueNames;
    bool isProbed = false;

    /** The "Connection" tree that feeds this parameter, as the last lookup found it. */
    juce::ValueTree incomingConnection;

private:
    struct Wrapper;

    void valueChanged (const juce::Identifier& id, const juce::var& newValue);
    void rangeChanged (const juce::Identifier& id, const juce::var& newValue);
    void treeRemoved (juce::ValueTree& v);

    /** Sends v through the callback while the outermost network marks this thread as setting a
        value for all voices.
    */
    void callWithVoiceScope (double v);

    NodeBase* node;
    juce::ValueTree data;
    parameter::dynamic_base::Ptr callback;
    quor::valuetree::PropertyListener valueListener;
    quor::valuetree::PropertyListener rangeListener;
    quor::valuetree::RemoveListener removeListener;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Parameter)
    JUCE_DECLARE_NON_COPYABLE (Parameter)
};

} // namespace dravix
