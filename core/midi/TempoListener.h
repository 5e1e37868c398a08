#pragma once

#include <juce_core/juce_core.h>

namespace quor
{

/** Hears about tempo and transport changes. Registered with the main controller in one of two
    lists: `addTempoListener` delivers `tempoChanged`, `onTransportChange`, `onResync` and
    `onSignatureChange`; `addMusicalUpdateListener` delivers `onBeatChange` and `onGridChange`.

    Held by weak reference by the controller, so a listener that is destroyed without
    unregistering is skipped. Implementers override only what they need; every callback is empty
    by default. The callbacks run on the thread that the controller delivers them on (the audio
    thread for the transport), so overrides must not allocate or wait.
*/
class TempoListener
{
public:
    virtual ~TempoListener()
    {
        masterReference.clear();
    }

    virtual void tempoChanged (double newTempo)                                             { juce::ignoreUnused (newTempo); }
    virtual void onTransportChange (bool isPlaying, double ppqPosition)                     { juce::ignoreUnused (isPlaying, ppqPosition); }
    virtual void onResync (double ppqPosition)                                              { juce::ignoreUnused (ppqPosition); }
    virtual void onBeatChange (int beatIndex, bool isNewBar)                                { juce::ignoreUnused (beatIndex, isNewBar); }
    virtual void onGridChange (int gridIndex, juce::uint16 timestamp, bool firstGridInPlayback) { juce::ignoreUnused (gridIndex, timestamp, firstGridInPlayback); }
    virtual void onSignatureChange (int numerator, int denominator)                         { juce::ignoreUnused (numerator, denominator); }

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (TempoListener)
};

} // namespace quor
