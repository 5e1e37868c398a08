#pragma once

#include "core/controller/ControlledObject.h"
#include "core/controller/SimpleReadWriteLock.h"
#include "core/runtime/ValueTreeListeners.h"
#include "core/runtime/LambdaBroadcaster.h"
#include "dsp_graph/core/DllBoundaryTempoSyncer.h"
#include "dsp_graph/core/Error.h"
#include "dsp_graph/core/NodeBase.h"
#include "dsp_graph/core/PolyHandler.h"
#include "dsp_graph/core/ProcessData.h"
#include "scripting/engine/AssignableObject.h"
#include "scripting/engine/ConstScriptingObject.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace bral
{
class ExternalDataHolder;
}

namespace dravix
{

/** One DSP network: the node objects built from a "Network" tree, its undo manager, its voice
    handler and the tempo syncer that hands the host's tempo to its nodes.

    Shared by counting: its holder (the script module that owns it) and scripts keep counted
    references, everything else weak ones. Built and destroyed on the thread that creates or
    drops it (script or message thread); it has no lock of its own, since the holder's network
    lock separates its edits from its processing. The undo timer runs on the message thread; the
    controller calls the tempo syncer on the audio thread.

    The tree is the network's only persistent state and is shared with the caller, not copied.
*/
class DspNetwork : public quor::ConstScriptingObject,
                   public juce::Timer,
                   public quor::AssignableObject,
                   public quor::ControlledObject,
                   public NodeBase::Holder
{
public:
    class Holder;

    /** The network's list of node errors: at most one entry per node, each with its error code
        and values, plus the free text of the last recorded error.

        Entries are added and removed by the threads that prepare and edit the network (message
        or script thread); those take a lock that the audio thread never touches. The audio
        thread only asks `isEmpty`, which reads an atomic count published after every edit.
        Listeners hear of changes asynchronously on the message thread.
    */
    class ErrorHandler
    {
    public:
        /** Removing with this value removes every code except the two hint codes. */
        static constexpr int allCodes = Error::numErrorCodes;

        struct Entry
        {
            juce::WeakReference<NodeBase> node;
            Error error;
            bool hadNode = false;
        };

        ErrorHandler();
        ~ErrorHandler();

        /** Records e for n (null is a node of its own) with m as the custom message; a node's
            second error replaces its first without a new broadcast.
        */
        void addError (NodeBase* n, Error e, const juce::String& m = {});

        /** Removes n's entries (every node's when n is null) with code c; allCodes matches every
            code but the hints. Entries of nodes that have gone are dropped on the way.
        */
        void removeError (NodeBase* n, int c = allCodes);

        /** Whether no entry is recorded. Audio thread; never waits. */
        bool isEmpty() const noexcept                  { return numEntries.load (std::memory_order_acquire) == 0; }
        int getNumEntries() const noexcept             { return numEntries.load (std::memory_order_acquire); }

        juce::Array<Entry> getEntries() const;

        /** The error recorded for n, or an empty error. */
        Error getErrorFor (NodeBase* n) const;

        /** The text shown on n: its entry's text, or the empty text without one. */
        juce::String getErrorMessage (NodeBase* n) const;

        juce::String getCustomMessage() const;
        std::pair<NodeBase*, Error> getCurrentError() const;

        quor::LambdaBroadcaster<NodeBase*, Error>& getBroadcaster() noexcept   { return broadcaster; }

        /** The text of an entry: the node's id, " - " and the custom message or the code's text;
            empty for code 0 or a node that has gone.
        */
        static juce::String getErrorMessage (const Entry& entry, const juce::String& customMessage);

    private:
        void publishCount();

        mutable juce::CriticalSection lock;
        std::pair<NodeBase*, Error> currentError { nullptr, Error() };
        quor::LambdaBroadcaster<NodeBase*, Error> broadcaster;
        juce::String customMessage;
        juce::Array<Entry> entries;
        std::atomic<int> numEntries { 0 };

        JUCE_DECLARE_NON_COPYABLE (ErrorHandler)
    };

    using Ptr = juce::ReferenceCountedObjectPtr<DspNetwork>;

    /** The edits made between two firings of the undo timer form one undo step. */
    static constexpr int undoTimerIntervalMs = 1500;

    /** module may be null (a network outside any module); data is the "Network" element. The
        data holder is where nodes find their complex data; null means the module, when it holds
        any.
    */
    DspNetwork (quor::ProcessorWithScriptingContent* module, juce::ValueTree data, bool polyphonic,
                bral::ExternalDataHolder* dataHolder = nullptr);
    ~DspNetwork() override;

    //==============================================================================
    juce::Identifier getObjectName() const override     { return "DspNetwork"; }
    juce::String getDebugName() const override          { return "DspNetwork"; }
    juce::String getDebugValue() const override;

    /** Scripts may read nodes by index but never assign them. */
    void assign (int index, juce::var value) override;

    /** The node at that position of the node list, or a null object. */
    juce::var getAssignedValue (int index) const override;

    /** A text names a node by its id; anything else, or a text naming no node, is read as a
        number (0 for text that is none).
    */
    int getCachedIndex (const juce::var& indexExpression) const override;

    void timerCallback() override;

    //==============================================================================
    /** The undo manager while undo is on and no undo or redo runs, else null. */
    juce::UndoManager* getUndoManager();

    void setEnableUndoManager (bool shouldBeEnabled);
    void setForwardControlsToParameters (bool shouldForward)    { forwardControls = shouldForward; }
    bool isForwardingControlsToParameters() const noexcept      { return forwardControls; }
    bool isPolyphonic() const noexcept                          { return polyphonic; }

    juce::ValueTree getValueTree() const                        { return data; }
    juce::String getId() const                                  { return networkId; }

    bool hasTailEnabled() const                                 { return hasTail.get(); }
    bool isSuspendedOnSilence() const                           { return suspendOnSilence.get(); }

    Holder* getParentHolder() const;
    bral::ExternalDataHolder* getDataHolder() const;

    DspNetwork* getParentNetwork() const                        { return parentNetwork.get(); }
    void setParentNetwork (DspNetwork* outer)                   { parentNetwork = outer; }

    bral::Types::PolyHandler& getPolyHandler() noexcept         { return polyHandler; }
    bral::Types::DllBoundaryTempoSyncer& getTempoSyncer() noexcept  { return tempoSyncer; }
    bral::Types::ModValue& getNetworkModValue() noexcept        { return networkModValue; }
    bral::Types::ProcessSpecs& getCurrentSpecs() noexcept       { return currentSpecs; }

    /** Runs every queued initialisation and drops those that report done. */
    void runPostInitFunctions();
    int getNumPostInitFunctions() const noexcept                { return (int) postInitFunctions.size(); }

    //==============================================================================
    /** The root "Node" of a "Network" element: its first "Node" child, wherever bookmarks sit. */
    static juce::ValueTree findRootTree (const juce::ValueTree& networkTree);

    /** Points every connection and every "Connection" node property that names oldId at newId,
        through um. The node's own "ID" is the caller's to change.
    */
    static void changeNodeId (juce::ValueTree& tree, const juce::String& oldId, const juce::String& newId,
                              juce::UndoManager* um);

    ErrorHandler& getErrorHandler() noexcept                    { return errorHandler; }

    /** Whether a preparation with a positive sample rate and channels has completed. */
    bool isInitialised() const noexcept                         { return initialised; }

    /** Stores the ids under the bookmark's name, replacing what a bookmark of that name held. */
    void storeBookmark (const juce::String& name, const juce::StringArray& nodeIds);

private:
    juce::String networkId;
    quor::valuetree::PropertyListener idListener;
    bool signalDisplayEnabled = false;
    std::vector<std::function<bool()>> postInitFunctions;
    bral::Types::ModValue networkModValue;
    bool cpuProfilingEnabled = false;
    juce::WeakReference<bral::ExternalDataHolder> dataHolder;
    juce::WeakReference<DspNetwork> parentNetwork;
    bral::Types::ProcessSpecs currentSpecs;
    double lastSampleRate = 0.0;
    bool enableUndo = false;
    bool forwardControls = true;
    juce::UndoManager undoManager { 30000, 30 };
    const bool polyphonic;
    juce::CachedValue<bool> hasTail;
    juce::CachedValue<bool> suspendOnSilence;
    bral::Types::DllBoundaryTempoSyncer tempoSyncer;
    bral::Types::PolyHandler polyHandler;
    juce::SelectedItemSet<juce::WeakReference<NodeBase>> selection;
    bool initialised = false;
    quor::valuetree::RecursivePropertyListener nodeIdListener;
    quor::valuetree::RecursiveTypedChildListener nodeRemovedListener;
    quor::valuetree::RecursiveTypedChildListener signalOrderListener;
    juce::WeakReference<Holder> parentHolder;
    juce::ValueTree data;
    float* scriptChannels[16] = {};
    juce::WeakReference<NodeBase::Holder> nodeCollector;
    ErrorHandler errorHandler;

    JUCE_DECLARE_WEAK_REFERENCEABLE (DspNetwork)
    JUCE_DECLARE_NON_COPYABLE (DspNetwork)
};

//==============================================================================
/** The base of script modules that own networks: the network lock that separates the audio
    thread's processing of every network of the module from their edits, and the networks that
    nodes of those networks host.

    Part of its module and destroyed with it. The audio thread only tries the read side of
    `networkLock`; preparing, switching and editing take the write side.
*/
class DspNetwork::Holder
{
public:
    Holder();
    virtual ~Holder();

    /** Whether the module's networks use the polyphonic node variants. */
    virtual bool isPolyphonic() const                           { return false; }

    quor::SimpleReadWriteLock& getNetworkLock() noexcept        { return networkLock; }

protected:
    quor::SimpleReadWriteLock networkLock;
    juce::ReferenceCountedArray<DspNetwork> embeddedNetworks;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (Holder)
    JUCE_DECLARE_NON_COPYABLE (Holder)
};

} // namespace dravix
