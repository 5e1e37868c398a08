#pragma once

#include "core/controller/SimpleReadWriteLock.h"
#include "core/module_model/RestorableObject.h"
#include "core/runtime/SafeChangeBroadcaster.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

namespace quor
{

class Processor;

/** The part of every module that produces or processes multichannel audio (sound generators,
    synth groups, send containers, master effects): it owns the module's routing matrix and is
    told when the matrix changes.

    The matrix maps each of the module's up to 16 source channels to at most one destination
    channel of the buffer the module writes into, and separately to at most one send destination.
    From the connections it keeps the four connected-channel fields current; the owner's rendering
    reads them, and the matrix's connection entries, on the audio thread without a lock (every
    one of them is a single atomic value).
*/
class RoutableProcessor
{
public:
    /** The routing matrix of one module.

        Owned by its `RoutableProcessor`; panels and script objects hold it weakly. Connections and
        channel counts change on the message and script threads under the write side of the
        matrix lock. The audio thread hands in peak values with `setGainValues`, which never waits
        (a block that meets a busy lock drops its values), and reads the connection entries and
        counts without the lock. Listeners added with `addChangeListener` are told of every change
        later on the message thread, through the pooled updater that the owner attaches with
        `attachToUpdater`.

        The matrix is saved as a "RoutingMatrix" tree inside its module's state.
    */
    class MatrixData : public RestorableObject,
                       public SafeChangeBroadcaster
    {
    public:
        static constexpr int NumMaxChannels = 16;

        explicit MatrixData (RoutableProcessor* ownerToUse);
        ~MatrixData() override;

        /** Binds the matrix to its module (the owner itself when `p` is null) and resets it to
            its default connections. Called once after the owner's construction.
        */
        void init (Processor* p = nullptr);

        /** Sources 0 and 1 to destinations 0 and 1, no sends, peaks cleared. Channel counts,
            connection limit, resize permission and display counts stay.
        */
        void resetToDefault();

        /** Connects a source channel to a destination channel; false, with nothing changed, when
            either lies outside the matrix. The root synth chain also accepts destinations 0 to 3
            beyond its count.
        */
        bool addConnection (int source, int destination);

        /** Disconnects a source channel, whatever destination it had; false when either argument
            lies outside the matrix.
        */
        bool removeConnection (int source, int destination);

        bool addSendConnection (int source, int destination);
        bool removeSendConnection (int source, int destination);

        /** Clamped to 1..16. Connections of channels beyond the new count are kept. */
        void setNumSourceChannels (int newNumChannels);

        /** Clamped to 1..16. The owner is told even when the count stays the same. */
        void setNumDestinationChannels (int newNumChannels);

        /** Hands in one block's peak per channel (16 entries, the source or the destination side)
            and smooths them. Audio thread; never waits, drops the values while a writer holds
            the matrix.
        */
        void setGainValues (const float* values, bool isSource) noexcept;

        /** Hands the peaks of a block to the displays while any is shown: the source channels
            that a display shows and that are not clear, and with `withDestinations` every
            channel of the destination buffer. Audio thread; never waits.
        */
        void handleDisplayValues (const juce::AudioSampleBuffer& source,
                                  const juce::AudioSampleBuffer& destination,
                                  bool withDestinations) noexcept;

        /** The smoothed peak of a source channel, or 0 when the channel lies outside the matrix
            or a writer holds it. Never waits.
        */
        float getSourceGainValue (int channel) const noexcept;

        /** Recomputes the owner's connected-channel fields, tells the owner and sends a change
            message to the panels.
        */
        void updateConnectedChannelRange();

        juce::ValueTree exportAsValueTree() const override;

        /** Restores a "RoutingMatrix" tree; a tree of another type is ignored. Stored
            destinations that this matrix could not have produced are restored as unconnected.
        */
        void restoreFromValueTree (const juce::ValueTree& v) override;

        //==============================================================================
        int getNumSourceChannels() const noexcept           { return numSourceChannels.load(); }
        int getNumDestinationChannels() const noexcept      { return numDestinationChannels.load(); }

        /** The destination of a source channel, -1 when unconnected or outside 0..15. */
        int getConnectionForSourceChannel (int source) const noexcept;

        /** The send destination of a source channel, -1 when none or outside 0..15. */
        int getSendForSourceChannel (int source) const noexcept;

        /** Only 2 changes behaviour: it keeps the matrix a stereo pair. */
        void setConnectionLimit (int newLimit) noexcept     { connectionLimit.store (newLimit); }
        int getConnectionLimit() const noexcept             { return connectionLimit.load(); }

        /** Whether scripts may change the channel count. */
        void setAllowResize (bool shouldAllowResize) noexcept { allowResize = shouldAllowResize; }
        bool resizingIsAllowed() const noexcept             { return allowResize; }

        /** The module bound by `init`, or null before it. */
        Processor* getProcessor() const noexcept            { return processor; }

        //==============================================================================
        /** A peak display moved from one set of source channels to another: the old channels'
            display counts go down (never below 0), the new ones' up; channels outside 0..15 are
            ignored. Message thread.
        */
        void changeDisplayedChannels (const juce::Array<int>& previousChannels,
                                      const juce::Array<int>& newChannels);

        /** True while any channel is shown by a peak display; owners compute peaks only then.
            Any thread.
        */
        bool isPeakDisplayEnabled() const noexcept          { return peakDisplayEnabled.load(); }

        /** How many peak displays show a source channel; 0 outside 0..15. Any thread. */
        int getNumDisplaysForChannel (int channel) const noexcept;

    private:
        using ChannelArray = std::array<std::atomic<int>, NumMaxChannels>;
        using GainArray = std::array<std::atomic<float>, NumMaxChannels>;

        bool isPairMode() const noexcept                    { return connectionLimit.load() == 2; }
        bool isRootSynthChainMatrix() const;
        int countConnected (const ChannelArray& entries) const noexcept;
        void dropOthersOfSameParity (ChannelArray& entries, int source) noexcept;
        int sanitiseStoredDestination (int destination, bool allowRootOutputs) const;

        std::atomic<int> connectionLimit { -1 };
        std::atomic<int> numSourceChannels { 2 };
        std::atomic<int> numDestinationChannels { 2 };
        std::atomic<bool> peakDisplayEnabled { false };
        float peakAttackFactor = 1.0f;
        float peakReleaseFactor = 0.97f;

        mutable SimpleReadWriteLock lock;

        RoutableProcessor* owner;
        Processor* processor = nullptr;
        bool initialised = false;
        bool allowResize = false;

        ChannelArray displayedChannelCounts {};
        GainArray sourceGainValues {};
        GainArray targetGainValues {};
        ChannelArray channelConnections {};
        ChannelArray sendConnections {};

        JUCE_DECLARE_WEAK_REFERENCEABLE (MatrixData)
        JUCE_DECLARE_NON_COPYABLE (MatrixData)
    };

    //==============================================================================
    RoutableProcessor();
    virtual ~RoutableProcessor();

    /** Called after the matrix's source count changed, outside the matrix lock. */
    virtual void numSourceChannelsChanged() = 0;

    /** Called after every request to change the destination count, outside the matrix lock. */
    virtual void numDestinationChannelsChanged() = 0;

    /** Called after the connected-channel fields were recomputed; inside the matrix's write
        scope when a connection edit caused it.
    */
    virtual void connectionChanged() {}

    /** True when this module is the root synth chain of its controller. Only the root synth
        chain answers true; its matrix then accepts destinations 0 to 3 beyond its count.
        Message and script threads.
    */
    virtual bool isMainSynthChain() const                    { return false; }

    MatrixData& getMatrix() noexcept                          { return matrixData; }
    const MatrixData& getMatrix() const noexcept              { return matrixData; }

protected:
    // Declared before the matrix, so that its constructor finds them built. -1 means none.
    std::atomic<int> leftSourceChannel { -1 };
    std::atomic<int> rightSourceChannel { -1 };
    std::atomic<int> leftDestinationChannel { -1 };
    std::atomic<int> rightDestinationChannel { -1 };

private:
    MatrixData matrixData { this };

    JUCE_DECLARE_WEAK_REFERENCEABLE (RoutableProcessor)
    JUCE_DECLARE_NON_COPYABLE (RoutableProcessor)
};

} // namespace quor
