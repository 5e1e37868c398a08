#pragma once

#include "ui/complex_data/ComplexDataUIBase.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

namespace quor
{

/** The shared object through which filters publish their current response to displays.

    It holds nothing a user edits or saves: a fixed list of connected publishers (broadcasters,
    each inside a `dravix::data::filter_base` node) and a cached coefficient set for each. As the
    first listener of its own updater it refreshes that cache whenever a `DisplayIndex` event is
    delivered, so a filter graph that hears the same event reads current sets. Several nodes may
    share one object; a display then shows their combined response.

    Reference-counted; owned by the module or network slot that made it, shared by editors.
    Threads: connect and disconnect run on whichever thread binds a node (never the audio thread)
    under the data lock's write side; the refresh runs on the message thread under the same write
    side; the getters take the read side. Nodes announce changes from any thread, the audio
    thread included, with a lock-free post (`filter_base::refreshFilterDisplay`).
*/
class FilterDataObject : public ComplexDataUIBase,
                         public ComplexDataUIUpdaterBase::EventListener
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<FilterDataObject>;

    static constexpr int numEntrySlots = 256;

    /** The last slot stays empty: a broadcaster beyond this many is refused. */
    static constexpr int maxNumEntries = numEntrySlots - 1;

    /** The record the filter engine computes for one biquad section: five coefficients divided
        by a0, in the layout of JUCE's IIR coefficients, and how many such sections run in series.
        An all-zero record with order 0 stands for a disabled filter. It converts to a
        `CoefficientSet`, the form in which nodes publish it.
    */
    struct CoefficientData
    {
        float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
        juce::int32 order = 0;
    };

    /** The response of one publisher: a biquad in JUCE's normalised layout (b0, b1, b2, a1, a2)
        raised to `numStages`, or, when `responseFunction` is set, whatever that function answers
        for a frequency given as a fraction of the sample rate (magnitude when its bool is true,
        phase otherwise). The function gets `responseObject`, or the set itself when that is null.

        A plain value. The default set is all zero; a set whose five coefficients are all zero
        (bitwise) means "no filter" to displays.
    */
    struct CoefficientSet
    {
        using ResponseFunction = double (*) (void* object, bool magnitude, double normalisedFrequency);

        CoefficientSet() noexcept = default;

        /** The engine's record as a set: its order becomes the stage count. */
        CoefficientSet (const CoefficientData& d) noexcept;

        /** True when the five coefficients are all bitwise zero. */
        bool isEmpty() const noexcept;

        /** Whether the five coefficients are bitwise equal. */
        bool hasSameCoefficients (const CoefficientSet& other) const noexcept;

        juce::IIRCoefficients coefficients;
        int numStages = 0;
        void* responseObject = nullptr;
        ResponseFunction responseFunction = nullptr;
    };

    /** What a filter node publishes through: it registers itself with a data object, which asks
        the `dravix::data::filter_base` that contains it for its coefficients at each refresh.
        Weakly referable, so that a destroyed node's entry is recognised and dropped.
        Connect and disconnect never run on the audio thread.
    */
    class Broadcaster
    {
    public:
        virtual ~Broadcaster();

        /** Registers with the object when it is a filter data object. False for null, another
            type, a broadcaster already connected or a full list; then nothing is written or sent.
            A new entry posts a `DisplayIndex` event, whose delivery fills its set.
        */
        bool connectToFilterData (ComplexDataUIBase* data);

        /** Removes this broadcaster's entry; the last entry moves into its place. Sends nothing.
            False when there was nothing to remove.
        */
        bool disconnectFromFilterData (ComplexDataUIBase* data);

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Broadcaster)
    };

    struct BroadcasterEntry
    {
        juce::WeakReference<Broadcaster> broadcaster;
        CoefficientSet cachedCoefficients;
    };

    //==============================================================================
    FilterDataObject();
    ~FilterDataObject() override;

    /** Filter data is rebuilt by its filters and never saved. */
    bool fromBase64String (const juce::String&) override        { return true; }
    juce::String toBase64String() const override                { return {}; }

    /** The refresh: on `DisplayIndex`, drops the entries of destroyed broadcasters and copies
        every living node's current set into the cache. Message thread.
    */
    void onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var value) override;

    int getNumCoefficientSets() const;

    /** The cached set of an entry; the all-zero set for an index out of range. */
    CoefficientSet getCoefficientSet (int index) const;

    /** The rate at which the published coefficients are valid; -1 until a node tells it. */
    double getSampleRate() const noexcept       { return sampleRate.load(); }

    /** Stores a new positive rate and posts a `DisplayIndex` event with it. Any thread; lock-free. */
    void setSampleRate (double newSampleRate) noexcept;

    /** The entry index of a broadcaster, -1 when it is not connected. Takes no lock: the caller
        holds a side of the data lock.
    */
    int getIndexOf (const Broadcaster* b) const noexcept;

private:
    friend class Broadcaster;

    void removeEntry (int index) noexcept;
    void removeDeadEntries() noexcept;

    std::atomic<double> sampleRate { -1.0 };
    std::array<BroadcasterEntry, numEntrySlots> entries;
    std::atomic<int> numEntries { 0 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (FilterDataObject)
};

} // namespace quor
