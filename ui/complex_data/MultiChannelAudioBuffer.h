#pragma once

#include "ui/complex_data/ComplexDataUIBase.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace quor
{

/** An audio buffer with several channels that modules, DSP nodes and scripts share, loaded from a
    reference string through the data provider that its owner installs.

    Loading, range changes and provider changes happen on the message or script thread under the
    data lock. The sample range and the loop range are plain members that owners read directly;
    the loop range is written under the data lock.
*/
class MultiChannelAudioBuffer : public ComplexDataUIBase
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<MultiChannelAudioBuffer>;

    /** The shared pool of the sample sources that multi-channel buffers load from. One per main
        controller, reference-counted so that the buffers using it can outlive a reload.
    */
    class XYZPool : public juce::ReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<XYZPool>;
    };

    /** Resolves reference strings into audio for the buffers it is installed in. */
    class DataProvider : public juce::ReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<DataProvider>;

        struct LoadResult
        {
            juce::AudioSampleBuffer audio;
            double sampleRate = 0.0;
        };

        ~DataProvider() override;

        /** Loads the audio that the reference names; false when it cannot be loaded. */
        virtual bool loadFile (const juce::String& referenceString, LoadResult& result) = 0;
    };

    MultiChannelAudioBuffer() = default;
    ~MultiChannelAudioBuffer() override;

    void setProvider (DataProvider::Ptr newProvider);
    DataProvider::Ptr getProvider() const;

    /** Loads the referenced audio through the provider and selects all of it. The empty reference,
        a missing provider or a reference that cannot be loaded leave the buffer empty; returns
        whether audio was loaded.
    */
    bool fromBase64String (const juce::String& referenceString);

    /** The reference of the loaded audio; empty when none is loaded. */
    juce::String toBase64String() const;

    /** Clamps the range to the loaded samples, selects it and announces the new content. */
    void setRange (juce::Range<int> newRange);

    int getNumSamples() const noexcept                  { return audio.getNumSamples(); }
    int getNumChannels() const noexcept                 { return audio.getNumChannels(); }
    double getSampleRate() const noexcept               { return sampleRate; }

    /** The selected sample range. */
    juce::Range<int> currentRange;

    /** The loop range; write it under the data lock. */
    juce::Range<int> loopRange;

private:
    DataProvider::Ptr provider;
    juce::String referenceString;
    juce::AudioSampleBuffer audio;
    double sampleRate = 0.0;

    JUCE_DECLARE_NON_COPYABLE (MultiChannelAudioBuffer)
};

} // namespace quor
