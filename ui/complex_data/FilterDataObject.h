#pragma once

#include "ui/complex_data/ComplexDataUIBase.h"

namespace quor
{

/** The coefficients of a filter that a filter graph displays. Message thread. */
class FilterDataObject : public ComplexDataUIBase
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<FilterDataObject>;

    /** The response of one connected filter as a biquad: five coefficients divided by a0, in
        the layout of JUCE's IIR coefficients, and how many such sections run in series. An
        all-zero record with order 0 stands for a disabled filter.
    */
    struct CoefficientData
    {
        float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
        juce::int32 order = 0;
    };

    FilterDataObject() = default;

    /** Filter data is rebuilt by its filters and never saved. */
    bool fromBase64String (const juce::String&) override        { return true; }
    juce::String toBase64String() const override                { return {}; }
};

} // namespace quor
