#pragma once

#include "core/midi/MidiProcessor.h"
#include "core/module_model/Chain.h"
#include "core/module_model/FactoryType.h"

#include <atomic>
#include <memory>

namespace quor
{

/** The chain of MIDI processors that every sound generator owns (module id "Midi Processor").

    Once per block the sound generator hands it the block's events (`processEventBuffer`): the
    chain inserts the note-offs of attached notes, lets the whole-buffer processors see the block,
    runs every event through its processors in order, and carries events that lie beyond the
    block over to the next one in its buffer of future events (timestamps relative to the start of
    the next block). Processors add such events with `addArtificialEvent`.

    Owned by its sound generator, which also makes itself the chain's parent and owner synth and
    gives it its factory. `processEventBuffer`, `processQuorEvent` and `addArtificialEvent` run on
    the audio thread and never allocate, lock or throw. Edits through the handler run outside the
    audio thread and take the controller's iterator and audio locks while the chain is on air, as
    does switching the fix-note-on-after-note-off mode.
*/
class MidiProcessorChain : public MidiProcessor,
                           public Chain
{
public:
    /** Note-offs to be copied for notes attached to a host note: when the host's note-off
        arrives, each attached id gets a copy of it.

        Fixed size: at most 255 entries of 15 attached ids. Written by script callbacks and read
        by the block stage, both on the audio thread; never allocates.
    */
    struct AttachmentTable
    {
        static constexpr int maxEntries = 255;
        static constexpr int maxAttachedIds = 15;

        /** The attached ids fill the first places; 0 marks an empty place. */
        struct Entry
        {
            juce::uint16 attachedIds[maxAttachedIds] = {};
            juce::uint16 hostId = 0;
        };

        /** Puts the attached id into the first empty place of the host's entry, or starts a new
            entry at the end. False when the entry is full or no entry could be started.
        */
        bool attachNote (int hostId, int attachedId) noexcept;

        /** The index of the host's entry, or -1. */
        int indexOf (int hostId) const noexcept;

        /** Removes the entry; the last entry takes its place. */
        void removeEntry (int index) noexcept;

        Entry entries[maxEntries];
        int numEntries = 0;
    };

    //==============================================================================
    /** The chain's edit interface. Whole-buffer processors are kept ahead of all others. */
    class MidiProcessorChainHandler : public Chain::Handler
    {
    public:
        explicit MidiProcessorChainHandler (MidiProcessorChain& chainToHandle) : chain (chainToHandle) {}

        /** Takes ownership of a MIDI processor; any other module is refused and left to the caller. */
        void add (Processor* newProcessor, Processor* siblingToInsertBefore) override;
        void remove (Processor* processorToBeRemoved, bool deleteProcessor = true) override;

        Processor* getProcessor (int index) override;
        const Processor* getProcessor (int index) const override;
        int getNumProcessors() const override;
        void clear() override;

    private:
        MidiProcessorChain& chain;
    };

    //==============================================================================
    MidiProcessorChain (MainController* mc, const juce::String& id);
    ~MidiProcessorChain() override;

    juce::Identifier getType() const override                   { return "MidiProcessorChain"; }
    juce::String getName() const override                       { return "Midi Processor Chain"; }
    juce::String getDescription() const override                { return "chain"; }

    float getAttribute (int) const override                     { return 1.0f; }
    void setInternalAttribute (int, float) override             {}

    Processor* getChildProcessor (int index) override;
    const Processor* getChildProcessor (int index) const override;
    int getNumChildProcessors() const override;

    /** Stores the settings and prepares every processor in order. */
    void prepareToPlay (double newSampleRate, int newBlockSize) override;

    /** Runs the event through the processors in order. A bypassed processor does not see it and
        makes its own timer's events ignored; once the event is ignored, later processors do not
        see it. A bypassed chain only makes timer events ignored. Audio thread.
    */
    void processQuorEvent (QuorEvent& e) override;

    Processor* getParentProcessor() override                    { return Processor::getParentProcessor(); }
    const Processor* getParentProcessor() const override        { return Processor::getParentProcessor(); }
    Chain::Handler* getHandler() override                       { return &handler; }
    const Chain::Handler* getHandler() const override           { return &handler; }
    void setFactoryType (FactoryType* newFactoryType) override;
    FactoryType* getFactoryType() const override                { return factory.get(); }

    //==============================================================================
    /** Keeps an event for a later block; its timestamp is relative to the start of the current
        block. With the fix mode on, a note-off cancels a later pending note-on of the same id
        instead of being stored. A full buffer of future events drops it. Audio thread.
    */
    void addArtificialEvent (const QuorEvent& e) noexcept;

    /** The chain's stage of a block: attachments, whole-buffer processors, the fix mode,
        processing, sorting, and the exchange with the future events. Afterwards the buffer holds
        the block's events below numSamples in timestamp order. Audio thread.
    */
    void processEventBuffer (EventBuffer& buffer, int numSamples) noexcept;

    //==============================================================================
    /** Switches the fix-note-on-after-note-off mode: on gives the chain a new empty attachment
        table, off deletes it. Not on the audio thread.
    */
    void setFixNoteOnAfterNoteOff (bool shouldBeOn);
    bool isFixNoteOnAfterNoteOff() const noexcept               { return fixNoteOnAfterNoteOff.load(); }

    /** The table that exists while the fix mode is on, else null. Audio thread. */
    AttachmentTable* getAttachmentTable() noexcept              { return attachmentTable.get(); }

private:
    void insertAttachedNoteOffs (EventBuffer& buffer) noexcept;
    void preprocessWholeBuffer (EventBuffer& buffer, int numSamples) noexcept;
    void cancelDelayedNoteOns (EventBuffer& buffer) noexcept;

    /** Marks the first pending note-on of the id later than the timestamp ignored; false when
        there is none.
    */
    bool ignoreFutureNoteOn (int eventId, int timestamp) noexcept;

    std::atomic<bool> fixNoteOnAfterNoteOff { false };
    std::unique_ptr<AttachmentTable> attachmentTable;
    std::unique_ptr<FactoryType> factory;

    juce::OwnedArray<MidiProcessor> processors;
    juce::Array<juce::WeakReference<MidiProcessor>> wholeBufferProcessors;
    EventBuffer futureEvents;

    MidiProcessorChainHandler handler { *this };

    JUCE_DECLARE_NON_COPYABLE (MidiProcessorChain)
};

} // namespace quor
