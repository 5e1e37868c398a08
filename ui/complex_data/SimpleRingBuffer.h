#pragma once

#include "ui/complex_data/ComplexDataUIBase.h"

namespace quor
{

/** A ring buffer of recent signal values that displays such as plotters and analysers read. */
class SimpleRingBuffer : public ComplexDataUIBase
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<SimpleRingBuffer>;

    SimpleRingBuffer() = default;
};

} // namespace quor
