#include "modules/sound_generators/GlobalModulatorContainer.h"

namespace quor
{

GlobalModulatorContainer::GlobalModulatorContainer (MainController* mc, const juce::String& id, int numVoicesToUse)
    : PartialSoundGenerator (mc, id, numVoicesToUse)
{
    addVoicesOfType<GlobalModulatorContainerVoice>();
    addSound (new GlobalModulatorContainerSound());
    finaliseGenerator();

    disableChain (PitchChainIndex, true);
    disableChain (EffectChainIndex, true);

    auto* chain = getGainChain();
    chain->setColour (juce::Colour (0xff88a3a8));
    chain->getFactoryType()->setConstrainer (new NoGlobalsConstrainer(), true);
    chain->setId ("Global Modulators");

    modChains[0].envelopeCallback = [this] (int voiceIndex, EnvelopeModulator* env, const float* values, int startSample, int numSamples)
    {
        storeEnvelopeValues (voiceIndex, env, values, startSample, numSamples);
    };

    chain->setPostEventFunction ([this] (Modulator* m, const QuorEvent& e) { sendVoiceStartValue (m, e); });
    chain->getHandler()->addListener (this);
}

GlobalModulatorContainer::~GlobalModulatorContainer()
{
    if (auto* chain = getGainChain())
        chain->getHandler()->removeListener (this);
}

void GlobalModulatorContainer::processorChanged (EventType, Processor*)
{
    auto* handler = getGainChain()->getHandler();

    for (int i = 0; i < handler->getNumProcessors(); ++i)
        if (auto* m = dynamic_cast<VoiceStartModulator*> (handler->getProcessor (i)))
            m->setResetAfterStart (true);
}

void GlobalModulatorContainer::storeEnvelopeValues (int, EnvelopeModulator*, const float*, int, int)
{
}

void GlobalModulatorContainer::sendVoiceStartValue (Modulator*, const QuorEvent&)
{
}

} // namespace quor
