#pragma once

#include "core/controller/MainController.h"
#include "core/module_model/Chain.h"
#include "modules/sound_generators/ModulatorSynth.h"
#include "resources/MacroControlBroadcaster.h"

namespace quor
{

/** The container of sound generators; the controller's main synth chain is the root of the
    module tree and carries the eight macro controls.

    The root is owned by the frontend processor, a nested container by its parent's chain. Built
    and edited outside the audio thread.
*/
class ModulatorSynthChain : public ModulatorSynth,
                            public Chain,
                            public MacroControlBroadcaster
{
public:
    ModulatorSynthChain (MainController* mc, const juce::String& id, int numVoicesToUse)
        : ModulatorSynth (mc, id, numVoicesToUse)
    {
    }

    ~ModulatorSynthChain() override
    {
        // The macro controls die before the generator part that owns the internal chains: the
        // controller must not hand them to the modules that are destroyed after them.
        if (getMainController()->getMacroChain() == this)
            getMainController()->setMacroChain (nullptr);
    }
};

} // namespace quor
