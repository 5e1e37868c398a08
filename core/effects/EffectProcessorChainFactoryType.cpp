#include "core/effects/EffectProcessorChainFactoryType.h"

#include "core/module_model/Processor.h"
#include "modules/effects/DelayAndReverbEffects.h"
#include "modules/effects/FilterEffects.h"
#include "modules/effects/HardcodedEffects.h"
#include "modules/effects/MixingEffects.h"
#include "modules/effects/ShapingEffects.h"
#include "modules/effects/SlotFX.h"
#include "modules/effects/UtilityEffects.h"
#include "modules/sound_generators/SendEffect.h"
#include "scripting/processors/JavascriptEffects.h"

namespace quor
{

EffectProcessorChainFactoryType::EffectProcessorChainFactoryType (int numVoicesToUse, Processor* ownerProcessor)
    : FactoryType (ownerProcessor), numVoices (numVoicesToUse)
{
    fillTypeNameList();
}

EffectProcessorChainFactoryType::~EffectProcessorChainFactoryType() = default;

void EffectProcessorChainFactoryType::fillTypeNameList()
{
    typeNames.add ({ "PolyphonicFilter", "Filter" });
    typeNames.add ({ "HarmonicFilter", "Harmonic Filter" });
    typeNames.add ({ "HarmonicFilterMono", "Harmonic Filter Monophonic" });
    typeNames.add ({ "CurveEq", "Parametriq EQ" });
    typeNames.add ({ "StereoFX", "Stereo FX" });
    typeNames.add ({ "SimpleReverb", "Simple Reverb" });
    typeNames.add ({ "SimpleGain", "Simple Gain" });
    typeNames.add ({ "Convolution", "Convolution Reverb" });
    typeNames.add ({ "Delay", "Delay" });
    typeNames.add ({ "Chorus", "Chorus" });
    typeNames.add ({ "PhaseFX", "Phase FX" });
    typeNames.add ({ "RouteFX", "Routing Matrix" });
    typeNames.add ({ "SendFX", "Send Effect" });
    typeNames.add ({ "Saturator", "Saturator" });
    typeNames.add ({ "ScriptFX", "Script FX" });
    typeNames.add ({ "PolyScriptFX", "Polyphonic Script FX" });
    typeNames.add ({ "SlotFX", "Effect Slot" });
    typeNames.add ({ "EmptyFX", "Empty" });
    typeNames.add ({ "Dynamics", "Dynamics" });
    typeNames.add ({ "Analyser", "Analyser" });
    typeNames.add ({ "ShapeFX", "Shape FX" });
    typeNames.add ({ "PolyshapeFX", "Polyshape FX" });

    // The one type id with blanks, stored as such in module state trees.
    typeNames.add ({ "Hardcoded Master FX", "HardcodedMasterFX" });

    typeNames.add ({ "HardcodedPolyphonicFX", "Hardcoded Polyphonic FX" });
    typeNames.add ({ "MidiMetronome", "MidiMetronome" });
}

Processor* EffectProcessorChainFactoryType::createProcessor (int typeIndex, const juce::String& id)
{
    auto* ownerModule = getOwner();

    if (ownerModule == nullptr)
        return nullptr;

    auto* mc = ownerModule->getMainController();

    switch (typeIndex)
    {
        case 0:  return new PolyFilterEffect (mc, id, numVoices);
        case 1:  return new HarmonicFilter (mc, id, numVoices);
        case 2:  return new HarmonicMonophonicFilter (mc, id);
        case 3:  return new CurveEq (mc, id);
        case 4:  return new StereoEffect (mc, id, numVoices);
        case 5:  return new SimpleReverbEffect (mc, id);
        case 6:  return new GainEffect (mc, id);
        case 7:  return new ConvolutionEffect (mc, id);
        case 8:  return new DelayEffect (mc, id);
        case 9:  return new ChorusEffect (mc, id);
        case 10: return new PhaseFX (mc, id);
        case 11: return new RouteEffect (mc, id);
        case 12: return new SendEffect (mc, id);
        case 13: return new SaturatorEffect (mc, id);
        case 14: return new JavascriptMasterEffect (mc, id);
        case 15: return new JavascriptPolyphonicEffect (mc, id, numVoices);
        case 16: return new SlotFX (mc, id);
        case 17: return new EmptyFX (mc, id);
        case 18: return new DynamicsEffect (mc, id);
        case 19: return new AnalyserEffect (mc, id);
        case 20: return new ShapeFX (mc, id);
        case 21: return new PolyshapeFX (mc, id, numVoices);
        case 22: return new HardcodedMasterFX (mc, id);
        case 23: return new HardcodedPolyphonicFX (mc, id, numVoices);
        case 24: return new MidiMetronome (mc, id);
        default: return nullptr;
    }
}

} // namespace quor
