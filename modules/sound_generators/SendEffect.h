#pragma once

#include "core/controller/SimpleReadWriteLock.h"
#include "core/effects/MasterEffectProcessor.h"

#include <atomic>

namespace quor
{

class SendContainer;

/** The sending end of a send bus: a master effect that leaves the signal passing through it
    unchanged and adds a copy of it, scaled by its send gain and its "Send Modulation" chain, into
    the internal buffer of a send container.

    The container is chosen by number (`SendIndex`: the n-th send container of the module tree in
    depth-first order, 0 for none) and held by weak reference, so deleting it disconnects the
    effect. The signal goes into the container's channels from `ChannelOffset` on, limited to the
    last stereo pair; a container with a single channel receives only the first channel, one
    without channels nothing. A container that has not rendered since it was prepared receives
    nothing (see `SendContainer`).

    Owned by an effect chain. Attributes are atomic and may be set from any thread; connecting
    (`setSendIndex`) walks the tree under the controller's iterator lock and swaps the container
    under the write side of the container lock, on the message or loading thread. `applyEffect`
    runs on the audio thread: it reads the container through a read lock that never waits (a
    block that meets a connection change sends nothing) and never allocates.
*/
class SendEffect : public MasterEffectProcessor
{
public:
    enum Parameters
    {
        Gain = 0,
        ChannelOffset,
        SendIndex,
        Smoothing,
        numParameters
    };

    SendEffect (MainController* mc, const juce::String& id);

    juce::Identifier getType() const override                   { return "SendFX"; }
    juce::String getName() const override                       { return "Send Effect"; }
    juce::String getDescription() const override                { return "A signal chain tool that allows to send the signal to a send container"; }
    ProcessorEditorBody* createEditor() override                { return nullptr; }

    float getAttribute (int index) const override;
    void setInternalAttribute (int index, float newValue) override;
    float getDefaultValue (int index) const override;

    int getNumInternalChains() const override                   { return 1; }
    int getNumChildProcessors() const override                  { return 1; }
    Processor* getChildProcessor (int) override                 { return sendChain; }
    const Processor* getChildProcessor (int) const override     { return sendChain; }

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    /** Also derives the gain ramp (80 ms in blocks), settles the gain at its target and connects
        again when the container is missing: one restored before its container is found here.
    */
    void prepareToPlay (double newSampleRate, int newBlockSize) override;

    /** Remembers the request, so that the send fades out within the next block, then bypasses
        as every master effect.
    */
    void setSoftBypass (bool shouldBeSoftBypassed, bool useRamp) override;

    bool hasTail() const override                               { return false; }
    bool isSuspendedOnSilence() const override                  { return true; }

    /** Adds the buffer's channels into the container; the buffer stays unchanged. Audio thread. */
    void applyEffect (juce::AudioSampleBuffer& buffer, int startSample, int numSamples) override;

    /** Connects to the n-th send container of the module tree (1-based, depth first, a parent
        before its children), or disconnects for 0 or a number beyond the containers. Not on the
        audio thread.
    */
    void setSendIndex (int newSendIndex);

    /** The connected container, or null. Not on the audio thread. */
    SendContainer* getSendContainer() const;

    ModulatorChain* getSendChain() const noexcept               { return sendChain; }
    int getSmoothingSteps() const noexcept                      { return smoothingSteps.load(); }

private:
    /** Moves the gain towards the attribute's value: at once without a ramp length, else in a
        linear ramp from where it stands. Audio thread.
    */
    void updateGainTarget() noexcept;

    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> sendGain { 0.0f };
    std::atomic<float> targetGain { 0.0f };
    std::atomic<int> smoothingSteps { 0 };
    std::atomic<int> channelOffset { 0 };
    std::atomic<int> sendIndex { 0 };
    bool wasSoftBypassed = false;
    std::atomic<bool> softBypassRequested { false };
    std::atomic<bool> smoothing { true };

    mutable SimpleReadWriteLock containerLock;
    juce::WeakReference<SendContainer> container;
    ModulatorChain* sendChain = nullptr;

    JUCE_DECLARE_NON_COPYABLE (SendEffect)
};

} // namespace quor
