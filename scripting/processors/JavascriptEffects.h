#pragma once

#include "modules/effects/PartialEffects.h"
#include "scripting/processors/JavascriptProcessor.h"

namespace quor
{

/** The script-driven effects as far as their factory fixes them: a master effect whose routing
    matrix takes up to 16 connections, and a voice effect. Their script part comes first, so
    their module part does not start the object. Compiling and running their callbacks belongs
    to the script processors; until then they pass their signal through.

    Owned by an effect chain. Built on the message thread; the render calls run on the audio
    thread and never allocate or wait.
*/
class JavascriptMasterEffect : public JavascriptProcessor,
                               public PartialMasterEffect
{
public:
    JavascriptMasterEffect (MainController* mc, const juce::String& id);

    juce::Identifier getType() const override                   { return "ScriptFX"; }
    juce::String getName() const override                       { return "Script FX"; }
    juce::String getDescription() const override                { return "Script FX"; }
};

class JavascriptPolyphonicEffect : public JavascriptProcessor,
                                   public PartialVoiceEffect
{
public:
    JavascriptPolyphonicEffect (MainController* mc, const juce::String& id, int numVoices);

    juce::Identifier getType() const override                   { return "PolyScriptFX"; }
    juce::String getName() const override                       { return "Polyphonic Script FX"; }
    juce::String getDescription() const override                { return "Polyphonic Script FX"; }
};

} // namespace quor
