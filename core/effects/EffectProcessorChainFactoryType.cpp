#include "core/effects/EffectProcessorChainFactoryType.h"

namespace quor
{

EffectProcessorChainFactoryType::EffectProcessorChainFactoryType (int numVoicesToUse, Processor* ownerProcessor)
    : FactoryType (ownerProcessor), numVoices (numVoicesToUse)
{
}

EffectProcessorChainFactoryType::~EffectProcessorChainFactoryType() = default;

Processor* EffectProcessorChainFactoryType::createProcessor (int, const juce::String&)
{
    return nullptr;
}

} // namespace quor
