#pragma once

#include "core/module_model/Processor.h"
#include "core/runtime/EventBuffer.h"

namespace quor
{

/** The base of every sound generator: a module with voices, found by the module-tree walks that
    look for a module's parent generator.

    Owned by the chain of its container; built and edited outside the audio thread.
*/
class ModulatorSynth : public Processor
{
public:
    ModulatorSynth (MainController* mc, const juce::String& id, int numVoicesToUse)
        : Processor (mc, id, numVoicesToUse)
    {
    }

    /** The events of the block being rendered; master effects read them while they process.
        Audio thread.
    */
    EventBuffer& getEventBuffer() noexcept          { return eventBuffer; }

private:
    EventBuffer eventBuffer;
};

} // namespace quor
