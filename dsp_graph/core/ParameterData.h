#pragma once

#include "dsp_graph/core/InvertibleRange.h"

#include <juce_data_structures/juce_data_structures.h>

namespace dravix::parameter
{

/** The function through which a parameter value reaches a node object. */
using CallbackFunction = void (*) (void* object, double value);

/** The description of one parameter of a node type: its name, range, default value, the object
    and function that receive its values, and the names of its discrete values.

    Node types fill lists of these when asked for their parameters; copied by value. Any thread.
*/
struct data
{
    data() = default;

    /** A name of 32 bytes or more is not copied: the name stays empty. */
    data (const juce::String& parameterName, InvertibleRange r = {});

    void setRange (const InvertibleRange& r);
    void setDefaultValue (float v) noexcept                       { defaultValue = v; }
    void setCallback (void* object, CallbackFunction f) noexcept  { callback = { object, f }; }

    juce::String getName() const                                  { return juce::String (name); }

    /** The "Parameter" tree of the description: its range, "ID" and "Value". */
    juce::ValueTree createValueTree() const;

    struct CallbackPair
    {
        void* object = nullptr;
        CallbackFunction function = nullptr;
    };

    int index = 0;
    char name[32] = {};
    float min = 0.0f;
    float max = 0.0f;
    float defaultValue = 0.0f;
    float skew = 1.0f;
    float interval = 0.0f;
    bool inverted = false;
    bool hasName = false;
    CallbackPair callback;
    juce::StringArray valueNames;
};

} // namespace dravix::parameter
