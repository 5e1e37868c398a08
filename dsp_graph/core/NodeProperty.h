#pragma once

#include "core/runtime/ValueTreeListeners.h"
#include "dsp_graph/core/NodeBase.h"

#include <atomic>
#include <functional>
#include <type_traits>

namespace dravix
{

/** A named setting of a node that is not modulated (a mode, a block size, a flag), stored as a
    "Property" child of the node's "Properties" with an "ID" and a "Value".

    A member of the node or node editor that owns it. Bound once to its node on an editing thread;
    from then on every change of the stored value reaches it synchronously on the changing thread.
*/
class NodeProperty
{
public:
    NodeProperty (const juce::Identifier& id, const juce::var& defaultValue);
    virtual ~NodeProperty();

    /** Finds or creates the property's child in the node's tree (a stored value is kept) and
        follows its value from then on.
    */
    void initialise (NodeBase* n);

    virtual void postInit (NodeBase* n) = 0;

    juce::ValueTree getPropertyTree() const     { return tree; }
    juce::String getPropertyId() const          { return propertyId; }

protected:
    juce::UndoManager* undoManager = nullptr;
    juce::ValueTree tree;
    juce::String propertyId;
    juce::Identifier baseId;
    juce::var defaultValue;

    JUCE_DECLARE_NON_COPYABLE (NodeProperty)
};

/** A node property with a typed copy of its stored value. The int and bool copies are atomics that
    the audio thread may read; the text copy is for editing threads only, so nodes turn a mode
    text into a number in their change callback.
*/
template <typename T>
class NodePropertyT : public NodeProperty
{
public:
    using Callback = std::function<void (const juce::Identifier&, const juce::var&)>;

    NodePropertyT (const juce::Identifier& id, T initialValue)
        : NodeProperty (id, juce::var (initialValue)),
          value (initialValue)
    {
    }

    void postInit (NodeBase*) override
    {
        listener.setCallback (tree, { valueId() }, quor::valuetree::Synchronously,
                              [this] (const juce::Identifier& id, const juce::var& v) { update (id, v); });
    }

    /** Caches the converted value, then tells the additional callback. */
    void update (const juce::Identifier& id, const juce::var& newValue)
    {
        storeCached (convert (newValue));

        if (additionalCallback)
            additionalCallback (id, newValue);
    }

    /** Replaces the additional callback and calls a non-empty one at once with the cached value. */
    void setAdditionalCallback (const Callback& f)
    {
        additionalCallback = f;

        if (additionalCallback)
            additionalCallback (valueId(), juce::var (getValue()));
    }

    /** Writes the value through um without telling this property's own listener, then caches it;
        an unbound property only caches it.
    */
    void storeValue (const T& newValue, juce::UndoManager* um)
    {
        if (tree.isValid())
            tree.setPropertyExcludingListener (&listener, valueId(), juce::var (newValue), um);

        storeCached (newValue);
    }

    T getValue() const
    {
        if constexpr (isText)
            return value;
        else
            return value.load();
    }

private:
    static constexpr bool isText = std::is_same_v<T, juce::String>;

    static const juce::Identifier& valueId()
    {
        static const juce::Identifier id ("Value");
        return id;
    }

    static T convert (const juce::var& v)
    {
        if constexpr (isText)
            return v.toString();
        else if constexpr (std::is_same_v<T, bool>)
            return (bool) v;
        else
            return (int) v;
    }

    void storeCached (const T& v)
    {
        if constexpr (isText)
            value = v;
        else
            value.store (v);
    }

    Callback additionalCallback;
    std::conditional_t<isText, juce::String, std::atomic<T>> value;
    quor::valuetree::PropertyListener listener;
};

} // namespace dravix
