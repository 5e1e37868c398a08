#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

namespace juce
{

/** A one-channel float buffer that scripts, slider packs, thumbnails and displays pass around as
    a value: a dynamic object carried in an object `juce::var`, with ten script methods
    ("normalise", "toCharString", "detectPitch", "indexOfPeak", "toBase64", "fromBase64",
    "getMagnitude", "getRMSLevel", "trim", "getPeakRange").

    This system's own class, declared in `juce` because scripts see it as one of the value types.
    A buffer either owns its samples or views memory owned elsewhere (another buffer, kept alive
    by `referencedBuffer`, or a caller's array). The audio buffer's clear mark doubles as a
    silence mark: while it is set the analysing methods treat the content as zeros.

    No lock: use a buffer on the thread that runs its script, or guard it with the data lock of
    the object that keeps it. Errors are thrown as a `juce::String` for the script engine.
*/
class VariantBuffer final : public DynamicObject
{
public:
    using Ptr = ReferenceCountedObjectPtr<VariantBuffer>;

    /** A cleared buffer of that many samples; none for a size of 0 or less. */
    explicit VariantBuffer (int numSamples);

    /** A view of a caller's memory, which must outlive the buffer. */
    VariantBuffer (float* data, int numSamples);

    ~VariantBuffer() override;

    /** True when the value holds a buffer. */
    static bool isBuffer (const var& value) noexcept;

    /** The buffer a value holds, or null. */
    static VariantBuffer* getBuffer (const var& value) noexcept;

    int getSize() const noexcept                    { return size; }
    AudioBuffer<float>& getBuffer() noexcept        { return buffer; }

    float getSample (int index);
    void setSample (int index, float value);

    /** A reference to a sample; resets the silence mark. */
    float& operator[] (int index);

    /** "Buffer (size: n)", with the peak and RMS when it holds samples. */
    String toDescriptionString() const;

    /** `this >> destination`: copies all samples into the start of a buffer at least as long. */
    void copyTo (VariantBuffer& destination) const;

    /** `this << source`: takes `size` samples from a source at least as long. */
    void copyFrom (const float* source, int numSourceSamples);

    /** `this << number`: every sample becomes the number, or 0 when it is not a normal float. */
    void fillSanitised (float value);

    /** `number >> this`: every sample becomes the number as it is. */
    void fill (float value);

    /** Makes this buffer a view of `count` samples of another buffer from `offset` (count -1:
        the rest). Offset and count are clamped to the other buffer.
    */
    void referToData (VariantBuffer& other, int offset, int count = -1);

    /** The script object "Buffer": creates buffers and hands out views from a pool of 64. */
    class Factory : public DynamicObject
    {
    public:
        Factory();

        static constexpr int stackSize = 64;

    private:
        ReferenceCountedArray<VariantBuffer> pool;
    };

    /** The largest byte count that "fromBase64" accepts (44100 samples and a few spare bytes). */
    static constexpr size_t maxBase64Bytes = 176403;

private:
    void addMethods();
    Range<int> getClampedRange (const var::NativeFunctionArgs& args, int startIndex, int countIndex) const;
    float getPeak() const noexcept;

    String toCharString (const var::NativeFunctionArgs& args) const;
    var trim (const var::NativeFunctionArgs& args);
    bool fromBase64 (const String& text);
    String toBase64() const;

    AudioBuffer<float> buffer;
    int size = 0;
    Ptr referencedBuffer;

    JUCE_DECLARE_WEAK_REFERENCEABLE (VariantBuffer)
    JUCE_DECLARE_NON_COPYABLE (VariantBuffer)
};

} // namespace juce
