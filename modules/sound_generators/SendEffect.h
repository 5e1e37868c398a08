#pragma once

#include "modules/effects/PartialEffects.h"

namespace quor
{

/** The master effect that sends its generator's signal to a send container, with a gain
    modulation chain. As far as it is built here it holds that chain and a routing matrix that
    takes any number of connections; the sending belongs to the send container's work.

    Owned by an effect chain. Built on the message thread; the render calls run on the audio
    thread and never allocate or wait.
*/
class SendEffect : public PartialMasterEffect
{
public:
    SendEffect (MainController* mc, const juce::String& id);

    juce::Identifier getType() const override                   { return "SendFX"; }
    juce::String getName() const override                       { return "Send Effect"; }
    juce::String getDescription() const override                { return "Send Effect"; }

    ModulatorChain* getSendChain() const noexcept               { return sendChain; }

private:
    ModulatorChain* sendChain = nullptr;
};

} // namespace quor
