#include "modules/modulators/VoiceStartModulators.h"

#include "modules/modulators/TableValueTexts.h"

namespace quor
{

ConstantModulator::ConstantModulator (MainController* mc, const juce::String& id, int voiceCount, Mode m)
    : PartialVoiceStartModulator (mc, id, voiceCount, m) {}

VelocityModulator::VelocityModulator (MainController* mc, const juce::String& id, int voiceCount, Mode m)
    : PartialVoiceStartModulator (mc, id, voiceCount, m),
      LookupTableProcessor (mc, 1)
{
    getTable (0)->setXTextConverter (TableValueTexts::getMidiValueText);
}

KeyModulator::KeyModulator (MainController* mc, const juce::String& id, int voiceCount, Mode m)
    : PartialVoiceStartModulator (mc, id, voiceCount, m),
      LookupTableProcessor (mc, 1)
{
    getTable (0)->setXTextConverter (TableValueTexts::getNoteNameText);
}

RandomModulator::RandomModulator (MainController* mc, const juce::String& id, int voiceCount, Mode m)
    : PartialVoiceStartModulator (mc, id, voiceCount, m) {}

GlobalVoiceStartModulator::GlobalVoiceStartModulator (MainController* mc, const juce::String& id, int voiceCount, Mode m)
    : PartialVoiceStartModulator (mc, id, voiceCount, m),
      GlobalModulator (mc)
{
}

void GlobalVoiceStartModulator::restoreFromValueTree (const juce::ValueTree& v)
{
    PartialVoiceStartModulator::restoreFromValueTree (v);
    loadFromValueTree (v);
}

GlobalStaticTimeVariantModulator::GlobalStaticTimeVariantModulator (MainController* mc, const juce::String& id, int voiceCount, Mode m)
    : PartialVoiceStartModulator (mc, id, voiceCount, m),
      GlobalModulator (mc)
{
}

void GlobalStaticTimeVariantModulator::restoreFromValueTree (const juce::ValueTree& v)
{
    PartialVoiceStartModulator::restoreFromValueTree (v);
    loadFromValueTree (v);
}

ArrayModulator::ArrayModulator (MainController* mc, const juce::String& id, int voiceCount, Mode m)
    : PartialVoiceStartModulator (mc, id, voiceCount, m) {}

JavascriptVoiceStartModulator::JavascriptVoiceStartModulator (MainController* mc, const juce::String& id, int voiceCount, Mode m)
    : PartialVoiceStartModulator (mc, id, voiceCount, m) {}

EventDataModulator::EventDataModulator (MainController* mc, const juce::String& id, int voiceCount, Mode m)
    : PartialVoiceStartModulator (mc, id, voiceCount, m) {}

} // namespace quor
