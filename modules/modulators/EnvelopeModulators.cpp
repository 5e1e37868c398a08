#include "modules/modulators/EnvelopeModulators.h"

#include "modules/modulators/TableValueTexts.h"

namespace quor
{

PartialEnvelopeModulator::PartialEnvelopeModulator (MainController* mc, const juce::String& id, int voiceCount, Mode m)
    : EnvelopeModulator (mc, id, voiceCount, m)
{
    createStates();
}

void PartialEnvelopeModulator::calculateBlock (int startSample, int numSamples)
{
    juce::FloatVectorOperations::fill (internalBuffer.getWritePointer (0) + startSample, 1.0f, numSamples);
}

void PartialEnvelopeModulator::addVoiceStartChain (const juce::String& chainId)
{
    auto* c = madeChains.add (new ModulatorChain (getMainController(), chainId, getVoiceAmount(), GainMode, this));
    c->setIsVoiceStartChain (true);
    ownChains.add (c);
}

//==============================================================================
AhdsrEnvelope::AhdsrEnvelope (MainController* mc, const juce::String& id, int voiceCount, Mode m)
    : PartialEnvelopeModulator (mc, id, voiceCount, m)
{
    for (auto name : { "Attack Time", "Attack Level", "Decay Time", "Sustain Level", "Release Time" })
        declaredChains.addChain (this, name, ModulatorChain::BufferedChain::VoiceStartOnly, GainMode);

    declaredChains.finalise();

    for (auto& c : declaredChains)
        ownChains.add (c.getChain());
}

TableEnvelope::TableEnvelope (MainController* mc, const juce::String& id, int voiceCount, Mode m,
                              float attackTimeMs, float releaseTimeMs)
    : PartialEnvelopeModulator (mc, id, voiceCount, m),
      attackTime (attackTimeMs),
      releaseTime (releaseTimeMs)
{
    addVoiceStartChain ("AttackTime Modulation");
    addVoiceStartChain ("ReleaseTime Modulation");
}

JavascriptEnvelopeModulator::JavascriptEnvelopeModulator (MainController* mc, const juce::String& id, int voiceCount, Mode m)
    : PartialEnvelopeModulator (mc, id, voiceCount, m) {}

MPEModulator::MPEModulator (MainController* mc, const juce::String& id, int voiceCount, Mode m)
    : PartialEnvelopeModulator (mc, id, voiceCount, m),
      LookupTableProcessor (mc, 1)
{
    getTable (0)->setXTextConverter (TableValueTexts::getMidiValueText);
}

DravixVoiceKiller::DravixVoiceKiller (MainController* mc, const juce::String& id, int voiceCount)
    : PartialEnvelopeModulator (mc, id, voiceCount, GainMode) {}

GlobalEnvelopeModulator::GlobalEnvelopeModulator (MainController* mc, const juce::String& id, int voiceCount, Mode m)
    : PartialEnvelopeModulator (mc, id, voiceCount, m),
      GlobalModulator (mc)
{
}

void GlobalEnvelopeModulator::restoreFromValueTree (const juce::ValueTree& v)
{
    PartialEnvelopeModulator::restoreFromValueTree (v);
    loadFromValueTree (v);
}

EventDataEnvelope::EventDataEnvelope (MainController* mc, const juce::String& id, int voiceCount, Mode m)
    : PartialEnvelopeModulator (mc, id, voiceCount, m) {}

} // namespace quor
