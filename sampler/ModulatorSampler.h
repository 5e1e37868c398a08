#pragma once

#include "modules/sound_generators/ModulatorSynth.h"

#include <atomic>

namespace quor
{

/** The sampler sound generator, type "StreamingSampler".

    So far it carries its identity and its voice amount, attribute 6 "VoiceAmount", which a synth
    group reads and sets to the group's own voice count when the sampler joins it; its sample
    maps, streaming voices and further attributes are not part of it yet.

    Owned by the chain of its container. Built and edited outside the audio thread; the voice
    amount is atomic, so any thread may read it.
*/
class ModulatorSampler : public ModulatorSynth
{
public:
    enum SpecialParameters
    {
        VoiceAmount = 6
    };

    ModulatorSampler (MainController* mc, const juce::String& id, int numVoicesToUse);
    ~ModulatorSampler() override;

    juce::String getName() const override                       { return "Sampler"; }
    juce::Identifier getType() const override                   { return "StreamingSampler"; }
    juce::String getDescription() const override                { return "The sampler sound generator"; }

    float getAttribute (int index) const override;
    void setInternalAttribute (int index, float newValue) override;

private:
    std::atomic<int> voiceAmount;

    JUCE_DECLARE_NON_COPYABLE (ModulatorSampler)
};

} // namespace quor
