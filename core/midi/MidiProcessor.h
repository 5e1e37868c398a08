#pragma once

#include "core/module_model/Processor.h"
#include "core/runtime/EventBuffer.h"

#include <atomic>

namespace quor
{

class ModulatorSynth;

/** The base of every MIDI processor module: a module that sees, changes, creates and suppresses
    the events of its sound generator before the voices render. Script processors, the
    arpeggiator, the transposer and the MIDI player are MIDI processors.

    Owned by the MIDI processor chain of a sound generator and held by weak reference everywhere
    else. `processQuorEvent` and `preprocessBuffer` run on the audio thread and must not
    allocate, lock, log or throw; the processor is built, configured and given its owner outside
    the audio thread.
*/
class MidiProcessor : public Processor
{
public:
    MidiProcessor (MainController* mc, const juce::String& id);
    ~MidiProcessor() override;

    ProcessorEditorBody* createEditor() override                { return nullptr; }
    juce::Colour getColour() const override;
    juce::Path getSymbol() const override;

    Processor* getChildProcessor (int) override                 { return nullptr; }
    const Processor* getChildProcessor (int) const override     { return nullptr; }
    int getNumChildProcessors() const override                  { return 0; }

    //==============================================================================
    /** A processor that returns true gets `preprocessBuffer` once per block before any of the
        block's events is processed.
    */
    virtual bool isProcessingWholeBuffer() const                { return false; }

    /** Sees one event of the block and may change it or mark it ignored. Audio thread. */
    virtual void processQuorEvent (QuorEvent& e) = 0;

    /** Sees the whole block before its events are processed (only for processors that process
        the whole buffer). Audio thread.
    */
    virtual void preprocessBuffer (EventBuffer& buffer, int numSamples);

    /** The sound generator whose events the processor sees. Not on the audio thread. */
    virtual void setOwnerSynth (ModulatorSynth* synth);

    ModulatorSynth* getOwnerSynth() const noexcept              { return ownerSynth; }

    //==============================================================================
    /** The index of the sound generator's timer whose timer events belong to this processor, -1
        when it owns none. Read on the audio thread.
    */
    int getTimerIndex() const noexcept                          { return timerIndex.load(); }
    void setTimerIndex (int newTimerIndex) noexcept             { timerIndex.store (newTimerIndex); }

private:
    std::atomic<int> timerIndex { -1 };
    ModulatorSynth* ownerSynth = nullptr;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MidiProcessor)
};

} // namespace quor
