#pragma once

#include "core/module_model/ProcessorWithExternalData.h"
#include "modules/effects/PartialEffects.h"
#include "ui/complex_data/SimpleRingBuffer.h"

#include <atomic>

namespace quor
{

/** The effect that does nothing; the effect slot holds one while it holds nothing else.

    Owned by an effect chain or an effect slot. Built on the message thread; the render calls run
    on the audio thread and never allocate or wait.
*/
class EmptyFX : public PartialMasterEffect
{
public:
    EmptyFX (MainController* mc, const juce::String& id);

    juce::Identifier getType() const override                   { return "EmptyFX"; }
    juce::String getName() const override                       { return "Empty"; }
    juce::String getDescription() const override                { return "Empty"; }
};

/** The analyser: a master effect that leaves its signal untouched and copies every block into
    its display buffer (a `SimpleRingBuffer`), which the analyser views draw as goniometer,
    oscilloscope or spectrum. "PreviewType" chooses the buffer's policy (2 goniometer,
    3 oscilloscope, 4 spectrum, anything else keeps the current one); "BufferSize" its length,
    as far as that policy allows.

    Owned by an effect chain. Attributes, restore and preparation run on the message or loading
    thread; `applyEffect` runs on the audio thread and neither allocates nor waits: the buffer's
    write drops a block that meets a resize or a read.
*/
class AnalyserEffect : public MasterEffectProcessor,
                       public ProcessorWithStaticExternalData
{
public:
    enum Attributes
    {
        PreviewType = 0,
        BufferSize,
        numAttributes
    };

    static constexpr int displayChannels = 2;
    static constexpr int displaySamples = 8192;

    AnalyserEffect (MainController* mc, const juce::String& id);
    ~AnalyserEffect() override;

    juce::Identifier getType() const override                   { return "Analyser"; }
    juce::String getName() const override                       { return "Analyser"; }
    juce::String getDescription() const override                { return "A audio analysis module"; }

    ProcessorEditorBody* createEditor() override                { return nullptr; }
    bool hasTail() const override                               { return false; }

    int getNumInternalChains() const override                   { return 0; }
    int getNumChildProcessors() const override                  { return 0; }
    Processor* getChildProcessor (int) override                 { return nullptr; }
    const Processor* getChildProcessor (int) const override     { return nullptr; }

    /** The preview type as stored, the buffer's length, or -1 for any other index. */
    float getAttribute (int index) const override;

    /** Non-finite values change nothing. */
    void setInternalAttribute (int index, float newValue) override;

    /** The text that explains an attribute; empty outside the list. */
    juce::String getAttributeDescription (int index) const;

    juce::ValueTree exportAsValueTree() const override;

    /** Restores the size before the preview type, so that a policy installed last corrects it. */
    void restoreFromValueTree (const juce::ValueTree& v) override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    /** Audio thread: writes the whole view into the display buffer while it is active. */
    void applyEffect (juce::AudioSampleBuffer& buffer, int startSample, int numSamples) override;

    SimpleRingBuffer* getRingBuffer() const noexcept            { return ringBuffer.get(); }

private:
    SimpleRingBuffer::Ptr ringBuffer;
    std::atomic<int> previewType { 1 };
    juce::StringArray attributeDescriptions;
};

/** The metronome that clicks along with the host's beats. Its clicks belong to the effect
    module; until then it passes its signal through.

    Owned by an effect chain. Built on the message thread; the render calls run on the audio
    thread and never allocate or wait.
*/
class MidiMetronome : public PartialMasterEffect
{
public:
    MidiMetronome (MainController* mc, const juce::String& id);

    juce::Identifier getType() const override                   { return "MidiMetronome"; }
    juce::String getName() const override                       { return "MidiMetronome"; }
    juce::String getDescription() const override                { return "MidiMetronome"; }
};

} // namespace quor
