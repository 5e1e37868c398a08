#include "dsp_graph/core/Parameter.h"

#include "dsp_graph/core/DspNetwork.h"
#include "dsp_graph/core/RangeHelpers.h"
#include "dsp_graph/core/TreeIds.h"

namespace dravix
{

struct Parameter::Wrapper
{
    static Parameter& self (quor::ApiClass* o)  { return *static_cast<Parameter*> (o); }

    static juce::var getValue (quor::ApiClass* o)                                          { return self (o).getValue(); }
    static juce::var addConnectionFrom (quor::ApiClass* o, const juce::var& c)             { return self (o).addConnectionFrom (c); }
    static juce::var setValueAsync (quor::ApiClass* o, const juce::var& v)                 { self (o).setValueAsync ((double) v); return {}; }
    static juce::var setValueSync (quor::ApiClass* o, const juce::var& v)                  { self (o).setValueSync ((double) v); return {}; }
    static juce::var setRangeProperty (quor::ApiClass* o, const juce::var& id, const juce::var& v)
    {
        if (id.toString().isNotEmpty())
            self (o).setRangeProperty (juce::Identifier (id.toString()), v);

        return {};
    }
    static juce::var getId (quor::ApiClass* o)                                             { return self (o).getId(); }
    static juce::var setRangeFromObject (quor::ApiClass* o, const juce::var& obj)         { self (o).setRangeFromObject (obj); return {}; }
    static juce::var getRangeObject (quor::ApiClass* o)                                    { return self (o).getRangeObject(); }
};

//==============================================================================
Parameter::Parameter (NodeBase* parentNode, const juce::ValueTree& parameterTree)
    : ConstScriptingObject (parentNode != nullptr ? parentNode->getScriptProcessor() : nullptr, 4),
      node (parentNode),
      data (parameterTree)
{
    for (auto name : { "MinValue", "MaxValue", "MidPoint", "StepSize" })
        addConstant (name, name);

    addFunction0 ("getValue", Wrapper::getValue);
    addFunction1 ("addConnectionFrom", Wrapper::addConnectionFrom);
    addFunction1 ("setValueAsync", Wrapper::setValueAsync);
    addFunction1 ("setValueSync", Wrapper::setValueSync);
    addFunction2 ("setRangeProperty", Wrapper::setRangeProperty);
    addFunction0 ("getId", Wrapper::getId);
    addFunction1 ("setRangeFromObject", Wrapper::setRangeFromObject);
    addFunction0 ("getRangeObject", Wrapper::getRangeObject);

    valueListener.setCallback (data, { TreeIds::Value }, quor::valuetree::Synchronously,
                               [this] (const juce::Identifier& id, const juce::var& v) { valueChanged (id, v); });

    rangeListener.setCallback (data, RangeHelpers::getRangeIds (false), quor::valuetree::Synchronously,
                               [this] (const juce::Identifier& id, const juce::var& v) { rangeChanged (id, v); });

    removeListener.setCallback (data, quor::valuetree::Synchronously, false,
                                [this] (juce::ValueTree& v) { treeRemoved (v); });
}

Parameter::~Parameter()
{
    masterReference.clear();
}

//==============================================================================
void Parameter::setCallback (parameter::dynamic_base::Ptr newCallback)
{
    auto* network = node != nullptr ? node->getRootNetwork() : nullptr;
    auto* holder = network != nullptr ? network->getParentHolder() : nullptr;
    const bool useLock = holder != nullptr && node->isInNetworkTree() && network->isInitialised();

    std::optional<quor::SimpleReadWriteLock::ScopedWriteLock> sl;

    if (useLock)
        sl.emplace (holder->getNetworkLock());

    auto old = callback;
    callback = newCallback;

    if (callback != nullptr)
    {
        callback->updateRange (data);

        if (data.hasProperty (TreeIds::Value))
            callback->call ((double) data[TreeIds::Value]);
    }
}

void Parameter::callWithVoiceScope (double v)
{
    auto* network = node != nullptr ? node->getRootNetwork() : nullptr;

    while (network != nullptr && network->getParentNetwork() != nullptr)
        network = network->getParentNetwork();

    if (network == nullptr)
    {
        callback->call (v);
        return;
    }

    const bral::Types::PolyHandler::ScopedAllVoiceSetter scope (network->getPolyHandler());
    callback->call (v);
}

void Parameter::sendStoredValue()
{
    if (callback != nullptr && data.hasProperty (TreeIds::Value))
        callWithVoiceScope ((double) data[TreeIds::Value]);
}

void Parameter::valueChanged (const juce::Identifier&, const juce::var& newValue)
{
    if (callback != nullptr)
        callWithVoiceScope ((double) newValue);
}

void Parameter::rangeChanged (const juce::Identifier&, const juce::var&)
{
    if (callback != nullptr)
        callback->updateRange (data);
}

void Parameter::treeRemoved (juce::ValueTree&)
{
    if (node == nullptr || node->isBeingMovedWithParents())
        return;

    if (incomingConnection.isValid() && incomingConnection.getParent().isValid())
        incomingConnection.getParent().removeChild (incomingConnection, node->getUndoManager());
}

//==============================================================================
double Parameter::getValue() const
{
    if (callback != nullptr)
        return callback->getDisplayValue();

    return (double) data[TreeIds::Value];
}

void Parameter::setValueAsync (double v)
{
    if (callback != nullptr)
        callWithVoiceScope (v);
}

void Parameter::setValueSync (double v)
{
    data.setProperty (TreeIds::Value, v, node != nullptr ? node->getUndoManager() : nullptr);
}

void Parameter::setRangeProperty (const juce::Identifier& id, const juce::var& v)
{
    if (RangeHelpers::getRangeIds (false).contains (id))
        data.setProperty (id, v, nullptr);
}

juce::String Parameter::getId() const
{
    return data[TreeIds::ID].toString();
}

void Parameter::setRangeFromObject (const juce::var& obj)
{
    const auto read = [&obj] (const juce::Identifier& id, const juce::var& fallback)
    {
        return obj.hasProperty (id) ? obj[id] : fallback;
    };

    InvertibleRange r ((double) read (TreeIds::MinValue, 0.0), (double) read (TreeIds::MaxValue, 1.0),
                       (double) read (TreeIds::StepSize, 0.0), (double) read (TreeIds::SkewFactor, 1.0),
                       (bool) read (TreeIds::Inverted, false));

    RangeHelpers::storeDoubleRange (data, r, node != nullptr ? node->getUndoManager() : nullptr);
}

juce::var Parameter::getRangeObject() const
{
    const auto r = RangeHelpers::getDoubleRange (data);
    auto* o = new juce::DynamicObject();
    o->setProperty (TreeIds::MinValue, r.range.start);
    o->setProperty (TreeIds::MaxValue, r.range.end);
    o->setProperty (TreeIds::SkewFactor, r.range.skew);
    o->setProperty (TreeIds::StepSize, r.range.interval);
    o->setProperty (TreeIds::Inverted, r.inverted);
    return juce::var (o);
}

juce::var Parameter::addConnectionFrom (const juce::var& connectionData)
{
    // Connecting a described source is the connection builder's task; only disconnecting is here.
    if (connectionData.getDynamicObject() != nullptr)
        return {};

    if (incomingConnection.isValid() && incomingConnection.getParent().isValid())
        incomingConnection.getParent().removeChild (incomingConnection, node != nullptr ? node->getUndoManager() : nullptr);

    incomingConnection = {};
    return {};
}

} // namespace dravix
