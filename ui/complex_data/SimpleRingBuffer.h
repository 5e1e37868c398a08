#pragma once

#include "ui/complex_data/ComplexDataUIBase.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

#include <array>
#include <atomic>

namespace quor
{

class RingBufferComponentBase;

/** The shared ring buffer through which audio-side code shows a signal on the interface.

    Writers (analyser, envelope, oscillator and modulation nodes, the analyser and curve-equaliser
    modules) copy blocks into it on the audio thread; once per interface tick the buffer, as the
    first listener of its own updater, copies the ring into a read buffer whose channel memory
    is held by `juce::VariantBuffer` values, and displays draw from that copy. An exchangeable
    policy (`PropertyObject`, chosen by class index) fixes the allowed size, the display and the
    drawing. Nothing of it is saved.

    Threads: `write` and `clear` may run on the audio thread; they never wait or allocate, and a
    write that meets a resize or a running read drops its block. `read` runs on the message thread
    (from the tick) and waits only for a running block write, never for the data lock. Resizes
    and policy changes run on the message or script thread under the data lock's write side.
*/
class SimpleRingBuffer : public ComplexDataUIBase,
                         public ComplexDataUIUpdaterBase::EventListener
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<SimpleRingBuffer>;

    static constexpr int maxNumChannels = 16;
    static constexpr int maxLength = 131072;

    /** Rings at least this long are read oldest sample first; shorter ones as they lie. */
    static constexpr int unrollThreshold = 4096;

    //==============================================================================
    /** The base of every object that writes into a ring buffer; weakly referable so that the
        buffer and its policy can point back at it.
    */
    class WriterBase
    {
    public:
        virtual ~WriterBase();

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (WriterBase)
    };

    //==============================================================================
    /** A ring buffer's policy: the sizes it allows, the display it creates, a transformation of
        the read copy and the drawing of the buffer as a path. Created and used on the message
        thread; shared by the buffer and its displays.
    */
    class PropertyObject : public juce::ReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<PropertyObject>;

        explicit PropertyObject (WriterBase* writerToUse = nullptr);
        ~PropertyObject() override;

        virtual int getClassIndex() const       { return 0; }

        /** A new display for the buffer, owned by the caller. */
        virtual RingBufferComponentBase* createComponent();

        /** Corrects a "BufferLength" or "NumChannels" value in place; true when it was valid. */
        virtual bool validateInt (const juce::Identifier& id, int& value) const;

        virtual void initialiseRingBuffer (SimpleRingBuffer* b);

        virtual juce::var getProperty (const juce::Identifier& id) const;
        virtual void setProperty (const juce::Identifier& id, const juce::var& newValue);

        /** Changes the read copy in place after each read. */
        virtual void transformReadBuffer (juce::AudioSampleBuffer&) {}

        virtual juce::Path createPath (juce::Range<int> sampleRange, juce::Range<float> valueRange,
                                       juce::Rectangle<float> targetBounds, double startValue) const;

        juce::Array<juce::Identifier> getPropertyList() const;

        /** Values stored for a buffer that does not exist yet; they size it when installed. */
        const juce::NamedValueSet& getStoredProperties() const noexcept     { return properties; }

    protected:
        SimpleRingBuffer* getBuffer() const noexcept;

        juce::NamedValueSet properties;
        juce::WeakReference<WriterBase> writer;

    private:
        juce::WeakReference<ComplexDataUIBase> buffer;
    };

    //==============================================================================
    /** An empty buffer (no channel, no sample) with the default policy. */
    SimpleRingBuffer();
    ~SimpleRingBuffer() override;

    /** Accepts any text and changes nothing: a ring buffer has no saved content. */
    bool fromBase64String (const juce::String&) override       { return true; }
    juce::String toBase64String() const override               { return {}; }

    void onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var value) override;

    /** Passes the size through the policy and the hard limits (1-16 channels, at most 131072
        samples); a real change clears the ring, rebuilds the read buffer and sends one
        `ContentRedirected`. Callers that already hold the data lock's write side pass false.
    */
    void setRingBufferSize (int numChannels, int numSamples, bool acquireLock = true);

    int getNumChannels() const noexcept         { return numChannels.load(); }
    int getRingBufferSize() const noexcept      { return length.load(); }

    /** Installs a policy (not null), sizes the ring as it says, posts position 0 and clears. */
    void setPropertyObject (PropertyObject* newObject);
    PropertyObject::Ptr getPropertyObject() const;

    /** Installs the policy of the requested class index unless it is already installed. */
    void updatePropertyObjectForClassIndex();

    /** Audio thread: copies one block into the ring. Never waits or allocates. */
    void write (const float* const* data, int numChannelsToWrite, int numSamples);
    void write (const juce::AudioSampleBuffer& b, int startSample);

    /** Copies the ring into the target and returns the samples written since the last read. */
    int read (juce::AudioSampleBuffer& target);

    /** Rebuilds the read buffer when the ring's size changed. */
    void setupReadBuffer (juce::AudioSampleBuffer& b);

    /** Silences the ring and resets its positions; when a write or read is running, the next
        one does it first.
    */
    void clear();

    /** The copy that displays draw from; rebuilt and filled under `getReadBufferLock`. */
    const juce::AudioSampleBuffer& getReadBuffer() const noexcept  { return externalBuffer; }
    juce::CriticalSection& getReadBufferLock() const noexcept      { return readBufferLock; }

    void setCurrentWriter (WriterBase* w)                { currentWriter = w; }
    WriterBase* getCurrentWriter() const                 { return currentWriter.get(); }

    void setRequestedClassIndex (int index) noexcept     { requestedClassIndex = index; }
    int getRequestedClassIndex() const noexcept          { return requestedClassIndex.load(); }

    void setSampleRate (double newRate) noexcept         { sampleRate = newRate; }
    double getSampleRate() const noexcept                { return sampleRate.load(); }

    void setActive (bool shouldBeActive) noexcept        { active = shouldBeActive; }
    bool isActive() const noexcept                       { return active.load(); }

    /** A display length in samples that follows the played pitch; -1 switches it off. */
    void setMaxLengthInSamples (double newMaxLength) noexcept;

    int getWriteIndex() const noexcept                   { return writeIndex.load(); }

private:
    enum AccessState { idle, writing, reading, clearing };

    void clearInternal() noexcept;
    void writeNormal (const float* const* data, int numChannelsToWrite, int numSamples) noexcept;
    void writePitchSynchronised (const float* const* data, int numChannelsToWrite, int numSamples, double maxLength) noexcept;

    mutable juce::CriticalSection readBufferLock;
    std::atomic<int> requestedClassIndex { 0 };
    std::atomic<bool> redirectGuard { false };
    juce::WeakReference<WriterBase> currentWriter;
    PropertyObject::Ptr propertyObject;

    std::atomic<double> sampleRate { -1.0 };
    std::atomic<bool> active { true };

    juce::AudioSampleBuffer externalBuffer;
    std::array<float*, maxNumChannels> readBufferChannels {};
    juce::Array<juce::var> readBuffers;

    // Read, write and clear exclude each other through this word; a waiting read makes new
    // writes drop their blocks so that it cannot be starved.
    std::atomic<int> access { idle };
    std::atomic<bool> readWaiting { false };
    std::atomic<bool> clearRequested { false };

    std::atomic<int> numAvailable { 0 };
    std::atomic<int> writeIndex { 0 };
    std::atomic<double> maxLengthInSamples { -1.0 };
    std::atomic<double> fractionalWritePosition { 0.0 };

    std::atomic<int> numChannels { 0 };
    std::atomic<int> length { 0 };
    juce::AudioSampleBuffer internalBuffer;

    JUCE_DECLARE_NON_COPYABLE (SimpleRingBuffer)
};

} // namespace quor
