#include "core/module_model/ModulatorSynthChainFactoryType.h"

namespace quor
{

ModulatorSynthChainFactoryType::ModulatorSynthChainFactoryType (int numVoicesToUse, Processor* ownerProcessor)
    : FactoryType (ownerProcessor), numVoices (numVoicesToUse)
{
}

ModulatorSynthChainFactoryType::~ModulatorSynthChainFactoryType() = default;

Processor* ModulatorSynthChainFactoryType::createProcessor (int, const juce::String&)
{
    return nullptr;
}

} // namespace quor
