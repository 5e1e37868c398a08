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

    /** The values and their text form are not there yet: no text restores any. */
    bool fromBase64String (const juce::String&) override        { return false; }
    juce::String toBase64String() const override                { return {}; }
};

} // namespace quor
