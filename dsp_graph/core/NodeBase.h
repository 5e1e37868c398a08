#pragma once

#include "core/runtime/ValueTreeListeners.h"
#include "dsp_graph/core/ProcessData.h"
#include "scripting/engine/ConstScriptingObject.h"

#include <atomic>
#include <functional>

namespace quor
{
class QuorEvent;
}

namespace dravix
{

class DspNetwork;
class NodeComponent;
class Parameter;

/** The base of every node of a DSP network: the script object that scripts receive for a node,
    the owner of the node's "Node" element of the network tree, and the processing interface that
    every concrete node implements.

    Created by the node factories with its network and tree, and shared by counting: the network
    holds every node, containers and scripts hold some; editors and connections keep weak
    references. Construction, destruction, the script methods and the tree listeners run on the
    thread that edits the network (message or script thread). `prepare` runs under the write side
    of the network lock; `process`, the frame operations and `handleQuorEvent` run on the audio
    thread under its read side. The bypass flag, the CPU figure, the block size and the peaks are
    atomics: other threads read what the audio thread writes, and a bypass callback may set the
    flag on the audio thread.
*/
class NodeBase : public quor::ConstScriptingObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<NodeBase>;
    using List = juce::ReferenceCountedArray<NodeBase>;

    /** The base of objects that own nodes (the network): the root node and every node object
        kept alive for the network. Destroying it drops the root first, then the rest.
    */
    class Holder
    {
    public:
        Holder() = default;
        virtual ~Holder();

        Ptr root;
        List nodes;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Holder)
        JUCE_DECLARE_NON_COPYABLE (Holder)
    };

    class DynamicBypassParameter;

    /** The number of script constants a node offers for the names of its properties. */
    static constexpr int numPropertyConstants = 8;

    /** Peaks are kept for this many channels on each side. */
    static constexpr int maxPeakChannels = 16;

    NodeBase (DspNetwork* rootNetwork, juce::ValueTree data);
    ~NodeBase() override;

    //==============================================================================
    juce::Identifier getObjectName() const override              { return "Node"; }

    virtual void process (bral::Types::ProcessBlock& block) = 0;

    /** Stores the specs, resets the CPU figure and resends the stored values of the parameters
        that no connection drives. The first preparation first hands the stored bypass state to
        `setBypassed`, so that an override sees it once before it is prepared. Overrides call this.
    */
    virtual void prepare (bral::Types::ProcessSpecs specs);

    virtual void processFrame (bral::Types::FrameData& frame) = 0;

    /** Calls f with this node (containers go on with their children); returns f's result. */
    virtual bool forEachNode (const std::function<bool (juce::WeakReference<NodeBase>)>& f);

    virtual void processMonoFrame (float* value);
    virtual void processStereoFrame (float* values);

    virtual bool isProcessingQuorEvent() const                   { return false; }
    virtual void handleQuorEvent (quor::QuorEvent&)              {}

    virtual void reset() = 0;

    /** A new editor for this node, owned by the caller. */
    virtual NodeComponent* createComponent();

    virtual juce::String getNodeDescription() const              { return {}; }

    /** Where the node sits in the graph canvas when its top-left corner is at topLeft. */
    virtual juce::Rectangle<int> getPositionInCanvas (juce::Point<int> topLeft) const;

    /** Connects a modulation output of this node to target; undefined when it has none. */
    virtual juce::var connectToParameter (juce::var source, Parameter* target);

    virtual void setLastBlockSize (int numSamples);

    /** Stores the flag; hosting nodes and containers also switch their processing. May be called
        on the audio thread.
    */
    virtual void setBypassed (bool shouldBeBypassed);

    virtual bool isPolyphonic() const                            { return false; }

    virtual juce::Rectangle<int> getExtraComponentBounds() const { return {}; }

    virtual int getNumChannelsToProcess() const                  { return lastSpecs.numChannels; }

    //==============================================================================
    bool isBypassed() const noexcept                             { return bypassed.load(); }

    /** The container that holds the node: the one that set itself as parent while it lives,
        otherwise the network's node for the "Node" element two levels up, otherwise null.
    */
    NodeBase* getParentNode() const;
    void setParentNode (juce::WeakReference<NodeBase> newParent);

    /** The network's undo manager while it records, else null: every tree edit of the node goes
        through this.
    */
    juce::UndoManager* getUndoManager() const;

    DspNetwork* getRootNetwork() const                           { return network.get(); }
    juce::ValueTree getValueTree() const                         { return data; }
    juce::String getId() const                                   { return currentId; }
    const bral::Types::ProcessSpecs& getLastSpecs() const        { return lastSpecs; }

    //==============================================================================
    /** Inserts the parameter so that the array keeps the order of the parameters' trees. */
    void addParameterSorted (Parameter* p);
    int getNumParameters() const;
    Parameter* getParameterFromIndex (int index) const;
    Parameter* getParameterFromName (const juce::String& id) const;

    /** Whether the node's tree lies inside a "Network" element. */
    bool isInNetworkTree() const;

    /** Whether this node or a node up its parent chain is being moved into another container. */
    bool isBeingMovedWithParents() const;

    void setEmbeddedNetwork (Holder* h);
    Holder* getEmbeddedNetwork() const                           { return embeddedNetwork.get(); }

    int getLastBlockSize() const noexcept                        { return lastBlockSize.load(); }
    double getCpuUsage() const noexcept                          { return cpuUsage.load(); }
    void setCpuUsage (double milliseconds) noexcept              { cpuUsage.store (milliseconds); }

    /** A channel's level on the input or output side; 0 for a channel outside the kept range. */
    float getPeak (bool output, int channel) const noexcept;
    void setPeak (bool output, int channel, float value) noexcept;

    //==============================================================================
    /** The script methods, callable directly from C++. */
    void setNodeProperty (const juce::Identifier& id, const juce::var& value);
    void set (const juce::var& id, const juce::var& value);
    juce::var get (const juce::var& id);
    bool setComplexDataIndex (const juce::String& dataType, int slot, int index);
    juce::var getChildNodes (bool recursive);

protected:
    juce::ValueTree data;
    bral::Types::ProcessSpecs lastSpecs;

private:
    struct Wrapper;

    void setParent (const juce::var& parent, int index);
    void connectToBypass (const juce::var& source);
    juce::ValueTree getOrCreatePropertyTree();

    std::atomic<float> peaks[2][maxPeakChannels] = {};
    std::atomic<int> lastBlockSize { 0 };
    bool beingMoved = false;
    juce::ReferenceCountedArray<Parameter> parameters;
    juce::String dynamicBypassLabel;
    quor::valuetree::PropertyListener frozenListener;
    quor::valuetree::PropertyListener bypassListener;
    std::atomic<bool> bypassed { false };
    juce::WeakReference<Holder> embeddedNetwork;
    juce::WeakReference<DspNetwork> network;
    std::atomic<double> cpuUsage { 0.0 };
    bool connectionsBeingMoved = false;
    juce::String currentId;
    juce::WeakReference<NodeBase> parentNode;

    JUCE_DECLARE_WEAK_REFERENCEABLE (NodeBase)
    JUCE_DECLARE_NON_COPYABLE (NodeBase)
};

} // namespace dravix
