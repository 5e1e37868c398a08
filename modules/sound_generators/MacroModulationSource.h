#pragma once

#include "modules/sound_generators/PartialSoundGenerators.h"

namespace quor
{

class MacroModulationSourceVoice : public PartialSynthVoice
{
public:
    using PartialSynthVoice::PartialSynthVoice;
};

class MacroModulationSourceSound : public PartialSynthSound
{
};

/** A generator without audio whose eight extra chains, "Macro 1" to "Macro 8" (gain mode),
    hold the modulators that drive the eight macro controls of the same number. Its voices start
    without a gain envelope, so it gets no default one.

    Owned by the chain of its container. Built and edited on the message thread; rendered on the
    audio thread.
*/
class MacroModulationSource : public PartialSoundGenerator
{
public:
    static constexpr int numMacroChains = 8;

    MacroModulationSource (MainController* mc, const juce::String& id, int numVoicesToUse);

    juce::String getName() const override                       { return "Macro Modulation Source"; }
    juce::Identifier getType() const override                   { return "MacroModulationSource"; }
    juce::String getDescription() const override                { return "A container that processes Modulator instances that can be used as modulation sources for the macro control system"; }

    void addDefaultGainEnvelope() override                      {}
    bool needsGainEnvelope() const override                     { return false; }
};

} // namespace quor
