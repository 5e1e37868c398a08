#pragma once

#include "core/module_model/ProcessorWithExternalData.h"

namespace quor
{

/** The base of modules whose values come from slider packs. Message thread. */
class SliderPackProcessor : public ProcessorWithSingleStaticExternalData
{
public:
    SliderPackProcessor (MainController* mc, int numSliderPacks)
        : ProcessorWithSingleStaticExternalData (mc, bral::ExternalData::DataType::SliderPack, numSliderPacks)
    {
    }

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (SliderPackProcessor)
    JUCE_DECLARE_NON_COPYABLE (SliderPackProcessor)
};

} // namespace quor
