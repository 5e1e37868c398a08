#pragma once

#include "modules/sound_generators/PartialSoundGenerators.h"
#include "scripting/processors/JavascriptProcessor.h"

namespace quor
{

/** The script-driven generator: its voices will be rendered by a DSP network that its script
    sets up. As far as its factory fixes it, it has the extra chains "Extra1" and "Extra2" (gain
    mode, grey) that the network reads, one voice per voice and one sound, and the editor states
    of its script content and callbacks. Its script part comes first, so its module part does not
    start the object; compiling and running its script belongs to the script processors.

    Owned by the chain of its container. Built on the message thread; rendered on the audio
    thread, where its voices write silence until a network renders them.
*/
class JavascriptSynthesiser : public JavascriptProcessor,
                              public PartialSoundGenerator
{
public:
    class Voice : public PartialSynthVoice
    {
    public:
        using PartialSynthVoice::PartialSynthVoice;
    };

    class Sound : public PartialSynthSound
    {
    };

    enum ExtraChains
    {
        Extra1 = 0,
        Extra2
    };

    JavascriptSynthesiser (MainController* mc, const juce::String& id, int numVoicesToUse);

    juce::String getName() const override                       { return "Dravix Synthesiser"; }
    juce::Identifier getType() const override                   { return "ScriptSynth"; }
    juce::String getDescription() const override                { return "A polyphonic scriptable synthesiser."; }
};

} // namespace quor
