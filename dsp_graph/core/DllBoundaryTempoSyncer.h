#pragma once

#include "core/controller/SimpleReadWriteLock.h"
#include "core/midi/TempoListener.h"

#include <atomic>

namespace bral::Types
{

/** A network's modulation output: the value and whether it changed since it was last read. The
    network's nodes write it on the audio thread; the node that hosts the network reads it there.
*/
struct ModValue
{
    std::atomic<int> changed { 0 };
    std::atomic<float> value { 0.0f };
};

/** Hands the host's tempo and transport to the nodes of one network, across the boundary to
    compiled networks: the network registers this one syncer with the main controller, and the
    network's nodes register with it instead of with the controller.

    Owned by its network. Node listeners are added and removed on the thread that edits the
    network; the controller's callbacks arrive on the audio thread, take the listener table only
    through a try-lock and never allocate. Listeners are held weakly in a fixed table, so a node
    that goes without unregistering is skipped.
*/
class DllBoundaryTempoSyncer : public quor::TempoListener
{
public:
    static constexpr int maxListeners = 16;

    DllBoundaryTempoSyncer() = default;
    ~DllBoundaryTempoSyncer() override;

    /** Takes the first free slot; does nothing when the listener is there already or the table
        is full (the second case asserts in debug builds).
    */
    void addTempoListener (quor::TempoListener* l);
    void removeTempoListener (quor::TempoListener* l);

    void tempoChanged (double newTempo) override;
    void onTransportChange (bool isPlaying, double ppqPosition) override;
    void onResync (double ppqPosition) override;
    void onSignatureChange (int numerator, int denominator) override;

    double getTempo() const noexcept                           { return bpm.load(); }

    /** The modulation record the network's output goes to: the network's own, or the hosting
        node's while that prepares the network.
    */
    void setModValue (ModValue* newModValue) noexcept          { modValue.store (newModValue); }
    ModValue* getModValue() const noexcept                     { return modValue.load(); }

    /** The global routing manager of the plug-in instance, kept alive by this reference once the
        network has found it; null until then.
    */
    void setGlobalRoutingManager (juce::ReferenceCountedObject* manager);
    juce::ReferenceCountedObject* getGlobalRoutingManager() const noexcept  { return routingManager.get(); }

private:
    template <typename Function>
    void forEachListener (Function&& f);

    std::atomic<double> bpm { 120.0 };
    quor::SimpleReadWriteLock listenerLock;
    juce::WeakReference<quor::TempoListener> listeners[maxListeners];    // written under listenerLock
    std::atomic<ModValue*> modValue { nullptr };
    juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject> routingManager;

    JUCE_DECLARE_NON_COPYABLE (DllBoundaryTempoSyncer)
};

} // namespace bral::Types
