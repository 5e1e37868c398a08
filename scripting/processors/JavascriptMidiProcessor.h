#pragma once

#include "core/module_model/Processor.h"

#include <atomic>

namespace quor
{

/** A script processor in a MIDI processor chain. The one whose script calls `addToFront` builds
    the plug-in's front interface, and only its control changes reach the debug log.

    Owned by its chain. The front-interface flag is set while the script compiles (scripting
    thread) and read by control callbacks on any thread.
*/
class JavascriptMidiProcessor : public Processor
{
public:
    JavascriptMidiProcessor (MainController* mc, const juce::String& id) : Processor (mc, id, 1) {}

    ProcessorEditorBody* createEditor() override                { return nullptr; }
    juce::Identifier getType() const override                   { return "ScriptProcessor"; }
    juce::String getDescription() const override                { return "Script Processor"; }

    float getAttribute (int) const override                     { return 0.0f; }
    void setInternalAttribute (int, float) override             {}

    Processor* getChildProcessor (int) override                 { return nullptr; }
    const Processor* getChildProcessor (int) const override     { return nullptr; }
    int getNumChildProcessors() const override                  { return 0; }

    /** The front-interface flag, set by the script call `addToFront`. */
    void addToFront (bool shouldBeFront) noexcept   { front = shouldBeFront; }
    bool isFront() const noexcept                   { return front.load(); }

private:
    std::atomic<bool> front { false };
};

} // namespace quor
