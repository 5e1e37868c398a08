#pragma once

#include "ui/complex_data/ComplexDataUIBase.h"

namespace quor
{

/** A row of slider values that a module, DSP node or script edits. Message or script thread. */
class SliderPackData : public ComplexDataUIBase
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<SliderPackData>;

    SliderPackData() = default;
};

} // namespace quor
