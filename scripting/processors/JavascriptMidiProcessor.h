#pragma once

#include "scripting/processors/JavascriptProcessor.h"
#include "scripting/processors/ScriptBaseMidiProcessor.h"

#include <atomic>

namespace quor
{

/** A script processor in a MIDI processor chain. The one whose script calls `addToFront` builds
    the plug-in's front interface, and only its control changes reach the debug log.

    Owned by its chain. The front-interface flag is set while the script compiles (scripting
    thread) and read by control callbacks on any thread.
*/
class JavascriptMidiProcessor : public ScriptBaseMidiProcessor,
                                public JavascriptProcessor
{
public:
    JavascriptMidiProcessor (MainController* mc, const juce::String& id) : ScriptBaseMidiProcessor (mc, id) {}

    juce::Identifier getType() const override                   { return "ScriptProcessor"; }
    juce::String getName() const override                       { return "Script Processor"; }
    juce::String getDescription() const override                { return "Script Processor"; }

    float getAttribute (int) const override                     { return 0.0f; }
    void setInternalAttribute (int, float) override             {}

    /** The script's MIDI callbacks run here once scripts are compiled. Audio thread. */
    void processQuorEvent (QuorEvent&) override                 {}

    /** The front-interface flag, set by the script call `addToFront`. */
    void addToFront (bool shouldBeFront) noexcept   { front = shouldBeFront; }
    bool isFront() const noexcept                   { return front.load(); }

private:
    std::atomic<bool> front { false };
};

} // namespace quor
