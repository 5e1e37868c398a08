#include "sampler/ModulatorSamplerSoundPool.h"

namespace quor
{

namespace
{
constexpr int cleanerIntervalMs = 300;
}

ModulatorSamplerSoundPool::ModulatorSamplerSoundPool (MainController* mc, FileHandlerBase* parent)
    : PoolBase (mc, parent)
{
    startTimer (cleanerIntervalMs);
}

ModulatorSamplerSoundPool::~ModulatorSamplerSoundPool()
{
    stopTimer();
}

int ModulatorSamplerSoundPool::getNumLoadedFiles() const                                   { return 0; }
PoolHelpers::Reference ModulatorSamplerSoundPool::getReference (int) const                 { return {}; }
juce::var ModulatorSamplerSoundPool::getAdditionalData (const PoolHelpers::Reference&) const { return {}; }
juce::StringArray ModulatorSamplerSoundPool::getTextDataForId (int) const                   { return {}; }
std::int64_t ModulatorSamplerSoundPool::getMemoryUsageForAllSamples() const noexcept       { return 0; }

void ModulatorSamplerSoundPool::clearData()
{
    sendPoolChangeMessage (Removed);
}

juce::Result ModulatorSamplerSoundPool::writeItemToOutput (juce::OutputStream&, const PoolHelpers::Reference&)
{
    return juce::Result::ok();
}

juce::Identifier ModulatorSamplerSoundPool::getFileTypeName() const
{
    return FileHandlerBase::getIdentifier (FileHandlerBase::Samples);
}

void ModulatorSamplerSoundPool::timerCallback()
{
}

} // namespace quor
