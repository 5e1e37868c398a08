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
};

} // namespace quor
