#include "dsp_graph/core/DllBoundaryTempoSyncer.h"

namespace bral::Types
{

DllBoundaryTempoSyncer::~DllBoundaryTempoSyncer() = default;

void DllBoundaryTempoSyncer::addTempoListener (quor::TempoListener* l)
{
    if (l == nullptr)
        return;

    quor::SimpleReadWriteLock::ScopedWriteLock sl (listenerLock);

    for (auto& slot : listeners)
    {
        if (slot.get() == l)
            return;
    }

    for (auto& slot : listeners)
    {
        if (slot.get() == nullptr)
        {
            slot = l;
            return;
        }
    }

    jassertfalse;   // more node listeners than the table holds
}

void DllBoundaryTempoSyncer::removeTempoListener (quor::TempoListener* l)
{
    quor::SimpleReadWriteLock::ScopedWriteLock sl (listenerLock);

    for (auto& slot : listeners)
    {
        if (slot.get() == l)
            slot = nullptr;
    }
}

template <typename Function>
void DllBoundaryTempoSyncer::forEachListener (Function&& f)
{
    // A listener being added or removed misses this one callback rather than stall the audio thread.
    if (quor::SimpleReadWriteLock::ScopedTryReadLock sl (listenerLock); sl)
    {
        for (auto& slot : listeners)
        {
            if (auto* l = slot.get())
                f (*l);
        }
    }
}

void DllBoundaryTempoSyncer::tempoChanged (double newTempo)
{
    bpm.store (newTempo);
    forEachListener ([newTempo] (quor::TempoListener& l) { l.tempoChanged (newTempo); });
}

void DllBoundaryTempoSyncer::onTransportChange (bool isPlaying, double ppqPosition)
{
    forEachListener ([=] (quor::TempoListener& l) { l.onTransportChange (isPlaying, ppqPosition); });
}

void DllBoundaryTempoSyncer::onResync (double ppqPosition)
{
    forEachListener ([=] (quor::TempoListener& l) { l.onResync (ppqPosition); });
}

void DllBoundaryTempoSyncer::onSignatureChange (int numerator, int denominator)
{
    forEachListener ([=] (quor::TempoListener& l) { l.onSignatureChange (numerator, denominator); });
}

void DllBoundaryTempoSyncer::setGlobalRoutingManager (juce::ReferenceCountedObject* manager)
{
    routingManager = manager;
}

} // namespace bral::Types
