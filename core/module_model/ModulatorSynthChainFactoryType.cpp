#include "core/module_model/ModulatorSynthChainFactoryType.h"

#include "core/module_model/Processor.h"
#include "modules/sound_generators/AudioLooper.h"
#include "modules/sound_generators/GlobalModulatorContainer.h"
#include "modules/sound_generators/MacroModulationSource.h"
#include "modules/sound_generators/ModulatorSynthChain.h"
#include "modules/sound_generators/ModulatorSynthGroup.h"
#include "modules/sound_generators/NoiseSynth.h"
#include "modules/sound_generators/SendContainer.h"
#include "modules/sound_generators/SilentSynth.h"
#include "modules/sound_generators/SineSynth.h"
#include "modules/sound_generators/WaveSynth.h"
#include "modules/sound_generators/WavetableSynth.h"
#include "sampler/ModulatorSampler.h"
#include "scripting/processors/JavascriptSynthesiser.h"

namespace quor
{

ModulatorSynthChainFactoryType::ModulatorSynthChainFactoryType (int numVoicesToUse, Processor* ownerProcessor)
    : FactoryType (ownerProcessor), numVoices (numVoicesToUse)
{
    fillTypeNameList();
}

ModulatorSynthChainFactoryType::~ModulatorSynthChainFactoryType() = default;

void ModulatorSynthChainFactoryType::fillTypeNameList()
{
    typeNames.add ({ "StreamingSampler", "Sampler" });
    typeNames.add ({ "SineSynth", "Sine Wave Generator" });
    typeNames.add ({ "SynthChain", "Container" });
    typeNames.add ({ "GlobalModulatorContainer", "Global Modulator Container" });
    typeNames.add ({ "WaveSynth", "Waveform Generator" });
    typeNames.add ({ "Noise", "Noise Generator" });
    typeNames.add ({ "WavetableSynth", "Wavetable Synthesiser" });
    typeNames.add ({ "AudioLooper", "Audio Loop Player" });
    typeNames.add ({ "SynthGroup", "Synthesiser Group" });
    typeNames.add ({ "ScriptSynth", "Dravix Synthesiser" });
    typeNames.add ({ "MacroModulationSource", "Macro Modulation Source" });
    typeNames.add ({ "SendContainer", "Send Container" });
    typeNames.add ({ "SilentSynth", "Silent Synth" });
}

Processor* ModulatorSynthChainFactoryType::createProcessor (int typeIndex, const juce::String& id)
{
    auto* ownerModule = getOwner();

    if (ownerModule == nullptr)
        return nullptr;

    auto* mc = ownerModule->getMainController();

    switch (typeIndex)
    {
        case 0:  return new ModulatorSampler (mc, id, numVoices);
        case 1:  return new SineSynth (mc, id, numVoices);
        case 2:  return new ModulatorSynthChain (mc, id, numVoices);
        case 3:  return new GlobalModulatorContainer (mc, id, numVoices);
        case 4:  return new WaveSynth (mc, id, numVoices);
        case 5:  return new NoiseSynth (mc, id, numVoices);
        case 6:  return new WavetableSynth (mc, id, numVoices);
        case 7:  return new AudioLooper (mc, id, numVoices);
        case 8:  return new ModulatorSynthGroup (mc, id, numVoices);
        case 9:  return new JavascriptSynthesiser (mc, id, numVoices);
        case 10: return new MacroModulationSource (mc, id, numVoices);
        case 11: return new SendContainer (mc, id);
        case 12: return new SilentSynth (mc, id, numVoices);
        default: return nullptr;
    }
}

} // namespace quor
