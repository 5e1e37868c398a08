#pragma once

#include "modules/sound_generators/ModulatorSynth.h"

#include <atomic>

namespace quor
{

class SendEffect;

/** The receiving end of a send bus: a sound generator without voices whose internal buffer
    collects what send effects anywhere in the module tree add into it during a block. Its own
    effect chain (which accepts no module that needs note input) processes that signal, and its
    routing matrix mixes the result into its parent's output; the buffer is cleared after every
    block in which something reached it.

    A send effect adds into the container only once the container has rendered a block since it
    was last prepared. A container that is not rendered would neither mix nor clear what it
    receives, so the sends would pile up in its buffer for ever; this way it stays silent instead.

    Owned by the chain of its parent generator; send effects refer to it by weak reference only,
    so deleting it disconnects them. Built, prepared and edited outside the audio thread;
    `renderNextBlock` runs on the audio thread and never allocates or waits.
*/
class SendContainer : public ModulatorSynth
{
public:
    SendContainer (MainController* mc, const juce::String& id);
    ~SendContainer() override;

    juce::Identifier getType() const override                   { return "SendContainer"; }
    juce::String getName() const override                       { return "Send Container"; }
    juce::String getDescription() const override                { return "A signal chain tool that allows to receive the signal from a Send FX"; }

    /** The generator's gain, balance, voice limit and kill fade have no effect here. */
    float getAttribute (int) const override                     { return 1.0f; }
    void setInternalAttribute (int, float) override             {}
    ProcessorEditorBody* createEditor() override                { return nullptr; }

    /** Sizes the internal buffer to the matrix's source channels and exactly the block size. */
    void prepareToPlay (double newSampleRate, int samplesPerBlock) override;

    /** Prepares again, so that the internal buffer follows the channel count. */
    void numSourceChannelsChanged() override;

    /** A send container has no gain envelope. */
    void addDefaultGainEnvelope() override                      {}

    /** Runs the effect chain on what the sends added, mixes it through the matrix into the
        output and clears it. Audio thread.
    */
    void renderNextBlock (juce::AudioSampleBuffer& outputBuffer, const EventBuffer& inputEvents) override;

    /** True once the container rendered a block since it was last prepared. Any thread. */
    bool isRendering() const noexcept                           { return renderedSincePrepare.load(); }

private:
    friend class SendEffect;

    std::atomic<bool> renderedSincePrepare { false };

    JUCE_DECLARE_WEAK_REFERENCEABLE (SendContainer)
};

} // namespace quor
