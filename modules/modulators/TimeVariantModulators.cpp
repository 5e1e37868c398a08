#include "modules/modulators/TimeVariantModulators.h"

#include "core/modulation/ModulatorFactoryTypes.h"
#include "modules/modulators/TableValueTexts.h"

namespace quor
{

void PartialTimeVariantModulator::calculateBlock (int startSample, int numSamples)
{
    juce::FloatVectorOperations::fill (internalBuffer.getWritePointer (0) + startSample, 1.0f, numSamples);
}

//==============================================================================
LfoModulator::LfoModulator (MainController* mc, const juce::String& id, Mode m)
    : PartialTimeVariantModulator (mc, id, m),
      LookupTableProcessor (mc, 1)
{
    chains.addChain (this, "LFO Intensity Mod");
    chains.addChain (this, "LFO Frequency Mod");
    chains.finalise();

    for (auto& c : chains)
        c.getChain()->getFactoryType()->setConstrainer (new NoGlobalEnvelopeConstrainer(), true);

    getTable (0)->setXTextConverter (TableValueTexts::getMidiValueText);
}

LfoModulator::~LfoModulator() = default;

Processor* LfoModulator::getChildProcessor (int index)
{
    return juce::isPositiveAndBelow (index, chains.size()) ? chains[index].getChain() : nullptr;
}

const Processor* LfoModulator::getChildProcessor (int index) const
{
    return const_cast<LfoModulator*> (this)->getChildProcessor (index);
}

//==============================================================================
ControlModulator::ControlModulator (MainController* mc, const juce::String& id, Mode m)
    : PartialTimeVariantModulator (mc, id, m),
      LookupTableProcessor (mc, 1)
{
    getTable (0)->setXTextConverter (TableValueTexts::getMidiValueText);
}

PitchwheelModulator::PitchwheelModulator (MainController* mc, const juce::String& id, Mode m)
    : PartialTimeVariantModulator (mc, id, m),
      LookupTableProcessor (mc, 1)
{
    getTable (0)->setXTextConverter (TableValueTexts::getPitchWheelValueText);
}

MacroModulator::MacroModulator (MainController* mc, const juce::String& id, Mode m)
    : PartialTimeVariantModulator (mc, id, m) {}

GlobalTimeVariantModulator::GlobalTimeVariantModulator (MainController* mc, const juce::String& id, Mode m)
    : PartialTimeVariantModulator (mc, id, m),
      GlobalModulator (mc)
{
}

void GlobalTimeVariantModulator::restoreFromValueTree (const juce::ValueTree& v)
{
    PartialTimeVariantModulator::restoreFromValueTree (v);
    loadFromValueTree (v);
}

JavascriptTimeVariantModulator::JavascriptTimeVariantModulator (MainController* mc, const juce::String& id, Mode m)
    : PartialTimeVariantModulator (mc, id, m) {}

HardcodedTimeVariantModulator::HardcodedTimeVariantModulator (MainController* mc, const juce::String& id, Mode m)
    : PartialTimeVariantModulator (mc, id, m) {}

} // namespace quor
