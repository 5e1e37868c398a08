#pragma once

#include "ui/complex_data/ComplexDataUIBase.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace quor
{

/** An audio buffer with several channels that modules, DSP nodes and scripts share, loaded from a
    reference string through the data provider that its owner installs.

    Loading, range changes and provider changes happen on the message or script thread; the
    provider decodes outside the data lock and only the swap of the new content happens under
    its write side. The sample range and the loop range are plain members that owners read
    under the data lock; the loop range is written under it.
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

    /** The audio that a data provider resolved one reference into.

        Made and filled by a provider on the loading thread, then only read; reference-counted
        because providers and pools may keep the same one for several buffers.
    */
    class SampleReference : public juce::ReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<SampleReference>;

        /** A reference that loaded (`r` ok) or one that was not found (`r` names it). */
        SampleReference (bool loaded, const juce::String& referenceString);

        juce::AudioSampleBuffer buffer;
        juce::Result r;
        juce::String reference;
        juce::Range<int> loopRange;
        double sampleRate = 0.0;

        JUCE_DECLARE_NON_COPYABLE (SampleReference)
    };

    /** Resolves reference strings into audio for the buffers it is installed in.

        Reference-counted so that several buffers share one; `loadFile` runs on whatever thread
        the buffer loads on and must not be called from the audio thread.
    */
    class DataProvider : public juce::ReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<DataProvider>;
        using SampleReference = MultiChannelAudioBuffer::SampleReference;

        ~DataProvider() override;

        /** The audio that the reference names, or null when there is none. */
        virtual SampleReference::Ptr loadFile (const juce::String& referenceString) = 0;

        /** The absolute path that the reference denotes, or the empty text. */
        virtual juce::String parseFileReference (const juce::String& referenceString) = 0;

        virtual juce::File getRootDirectory();
        virtual void setRootDirectory (const juce::File& newRootDirectory);

    protected:
        juce::File rootDirectory;
    };

    /** Hears when the buffer's audio was replaced by a load or its range changed.

        Called on the thread that loaded or changed the buffer, after the data lock is released.
        Held weakly, so a listener that dies unregistered is skipped.
    */
    class Listener
    {
    public:
        virtual ~Listener();

        virtual void bufferWasLoaded() = 0;
        virtual void bufferWasModified() = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    MultiChannelAudioBuffer() = default;
    ~MultiChannelAudioBuffer() override;

    /** Add and remove listeners on the message thread. */
    void addListener (Listener* l);
    void removeListener (Listener* l);

    void setProvider (DataProvider::Ptr newProvider);
    DataProvider::Ptr getProvider() const;

    /** Loads the referenced audio through the provider, selects all of it and takes the sample
        rate and loop range that the provider found. Returns false and changes nothing when the
        reference is the current one. When there is no provider or it finds nothing, the buffer
        is emptied but keeps the reference, so that a state saved afterwards still names the
        missing file; returns whether audio was loaded.
    */
    bool fromBase64String (const juce::String& referenceString) override;

    /** The reference last loaded (as the provider normalised it when it found audio). */
    juce::String toBase64String() const override;

    /** Clamps the range to the loaded samples, selects it and announces the new content. */
    void setRange (juce::Range<int> newRange);

    int getNumSamples() const noexcept                  { return audio.getNumSamples(); }
    int getNumChannels() const noexcept                 { return audio.getNumChannels(); }
    double getSampleRate() const noexcept               { return sampleRate; }

    /** The start of a channel of the whole loaded audio; read it under the data lock. */
    const float* getReadPointer (int channel) const noexcept    { return audio.getReadPointer (channel); }

    /** The play position that players publish for displays; written from the audio thread, so it
        is a plain atomic that displays poll rather than a message.
    */
    void setDisplayIndex (double newIndex) noexcept     { displayIndex.store (newIndex, std::memory_order_relaxed); }
    double getDisplayIndex() const noexcept             { return displayIndex.load (std::memory_order_relaxed); }

    /** The selected sample range. */
    juce::Range<int> currentRange;

    /** The loop range; write it under the data lock. */
    juce::Range<int> loopRange;

private:
    DataProvider::Ptr provider;
    juce::String referenceString;
    juce::AudioSampleBuffer audio;
    double sampleRate = 0.0;
    std::atomic<double> displayIndex { 0.0 };
    juce::Array<juce::WeakReference<Listener>> bufferListeners;

    JUCE_DECLARE_NON_COPYABLE (MultiChannelAudioBuffer)
};

} // namespace quor
