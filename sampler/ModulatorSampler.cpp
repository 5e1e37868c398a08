#include "sampler/ModulatorSampler.h"

#include "core/controller/KillStateHandler.h"

namespace quor
{

ModulatorSampler::ModulatorSampler (MainController* mc, const juce::String& id, int numVoicesToUse)
    : ModulatorSynth (mc, id, numVoicesToUse),
      voiceAmount (numVoicesToUse)
{
    finaliseModChains();

    // The voice amount is notified on its own attribute slot.
    getDispatcher().setNumAttributes ((uint16_t) (VoiceAmount + 1));
}

ModulatorSampler::~ModulatorSampler() = default;

float ModulatorSampler::getAttribute (int index) const
{
    if (index == VoiceAmount)
        return (float) voiceAmount.load();

    return ModulatorSynth::getAttribute (index);
}

void ModulatorSampler::setInternalAttribute (int index, float newValue)
{
    if (index == VoiceAmount)
    {
        voiceAmount.store ((int) newValue);
        return;
    }

    ModulatorSynth::setInternalAttribute (index, newValue);
}

//==============================================================================
int ModulatorSampler::getNumSounds() const
{
    const juce::ScopedLock sl (samplerLock);
    return sounds.size();
}

ModulatorSamplerSound* ModulatorSampler::getSound (int index) const
{
    const juce::ScopedLock sl (samplerLock);
    return sounds[index];
}

void ModulatorSampler::addSound (std::unique_ptr<ModulatorSamplerSound> sound)
{
    sound->setPreloadSize (getPreloadMultiplier() * getPreloadSize());
    sound->setPlayFromPurger (isUsingLazyLoading());

    const juce::ScopedLock sl (samplerLock);
    sounds.add (sound.release());
}

bool ModulatorSampler::killAllVoicesAndCall (const std::function<void (ModulatorSampler&)>& f)
{
    return getMainController()->getKillStateHandler().deferToThread (this, [f] (Processor* p)
    {
        f (*static_cast<ModulatorSampler*> (p));
        return SafeFunctionCall::Status::OK;
    }, MainController::KillStateHandler::TargetThread::SampleLoadingThread);
}

void ModulatorSampler::refreshPreloadSizes()
{
    refreshPending.store (false);

    const juce::ScopedLock sl (samplerLock);

    for (auto* sound : sounds)
        if (sound->getPreloadSize() > 0)
            sound->setPreloadValid();
}

void ModulatorSampler::refreshMemoryUsage()
{
    constexpr juce::int64 bytesPerFrame = 2 * (juce::int64) sizeof (float);
    juce::int64 total = 0;

    {
        const juce::ScopedLock sl (samplerLock);

        for (auto* sound : sounds)
            total += sound->getPreloadSize() * bytesPerFrame;
    }

    memoryUsage.store (total);
}

} // namespace quor
