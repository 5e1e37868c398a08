#pragma once

#include "modules/sound_generators/PartialSoundGenerators.h"

namespace quor
{

class WavetableSynthVoice : public PartialSynthVoice
{
public:
    using PartialSynthVoice::PartialSynthVoice;
};

/** The wavetable synthesiser: extra chains "Table Index" (gain mode) and "Table Index Bipolar"
    (pan mode), the attributes "HqMode", "LoadedBankIndex", "TableIndexValue" and
    "RefreshMipmap" behind the generator's own, and one wavetable voice per voice. It has no
    sound until a wavetable bank is loaded, so a new one starts no voice.

    Owned by the chain of its container. Built on the message thread; rendered on the audio thread.
*/
class WavetableSynth : public PartialSoundGenerator
{
public:
    enum ExtraChains
    {
        TableIndexModulation = 0,
        TableIndexBipolarModulation
    };

    WavetableSynth (MainController* mc, const juce::String& id, int numVoicesToUse);

    juce::String getName() const override                       { return "Wavetable Synthesiser"; }
    juce::Identifier getType() const override                   { return "WavetableSynth"; }
    juce::String getDescription() const override                { return "A two-dimensional wavetable synthesiser."; }
};

} // namespace quor
