#pragma once

#include "ui/complex_data/ComplexDataUIBase.h"

namespace quor
{

/** The coefficients of a filter that a filter graph displays. Message thread. */
class FilterDataObject : public ComplexDataUIBase
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<FilterDataObject>;

    FilterDataObject() = default;

    /** Filter data is rebuilt by its filters and never saved. */
    bool fromBase64String (const juce::String&) override        { return true; }
    juce::String toBase64String() const override                { return {}; }
};

} // namespace quor
