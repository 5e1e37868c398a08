#include "modules/sound_generators/SendEffect.h"

namespace quor
{

SendEffect::SendEffect (MainController* mc, const juce::String& id)
    : PartialMasterEffect (mc, id)
{
    modChains.addChain (this, "Send Modulation", ModulatorChain::BufferedChain::Normal, Modulation::GainMode);
    finaliseModChains();

    sendChain = &getInternalChain (0);
    getMatrix().setConnectionLimit (-1);
}

} // namespace quor
