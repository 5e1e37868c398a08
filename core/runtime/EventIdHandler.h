#pragma once

#include "core/runtime/QuorEvent.h"

#include <juce_core/juce_core.h>

#include <atomic>

namespace quor
{

/** Gives artificial note-ons (notes made inside the framework, by the MIDI player or a script,
    rather than received as MIDI) their 16-bit event ids, keeps a copy of each so that it can be
    found again by its id, tells a note-off which id it must carry to end the right note, and keeps
    the list of choke listeners through which MIDI processors of one choke group silence each
    other.

    One per main controller, owned by it. Ids count up from 1 and wrap from 65535 to 0; the copy of
    the note-on with id n lives in slot n & 0x3FFF, so a slot is reused every 16384 ids.

    Threads: the id and note-on functions are called by whoever produces or processes events,
    normally the audio thread, one thread at a time; they never allocate, lock or throw. The 16384
    slots are allocated once, here in the constructor. The choke list is changed only by module
    construction and destruction, which run while the audio thread is kept out of the module tree,
    so `notifyChokeGroup` reads it without a lock; attaching a listener may allocate.
*/
class EventIdHandler
{
public:
    /** Something that must stop its notes when another member of its choke group plays one: the
        choke-group MIDI processors attach themselves when they are created and detach themselves
        in their destructor.

        The handler holds listeners by weak reference, so a listener that forgets to detach is
        skipped, never called after its death. The group is written by the owner (any thread) and
        read on the audio thread, hence atomic.
    */
    class ChokeListener
    {
    public:
        virtual ~ChokeListener() = default;

        /** Called on the audio thread when another listener of the same group passed on a note-on.
            It must not throw.
        */
        virtual void chokeMessageSent() = 0;

        /** The choke group; 0 means no group. */
        int getChokeGroup() const noexcept          { return chokeGroup.load (std::memory_order_relaxed); }

    protected:
        void setChokeGroup (int newGroup) noexcept  { chokeGroup.store (newGroup, std::memory_order_relaxed); }

    private:
        std::atomic<int> chokeGroup { 0 };

        JUCE_DECLARE_WEAK_REFERENCEABLE (ChokeListener)
    };

    /** The number of note-on copies kept; ids that differ by a multiple of it share a slot. */
    static constexpr int numArtificialSlots = 16384;

    /** Allocates the slots, all zero; the first id given out is 1. */
    EventIdHandler();
    ~EventIdHandler();

    //==============================================================================
    /** Gives the note-on the next id, keeps a copy of it and remembers the id as the last one for
        its channel (channels 0 and 16 share a row) and note. The caller has set the artificial
        flag already. Returns the id.

        Ids wrap from 65535 to 0, and 0 is given out like any other id.
    */
    juce::uint16 registerArtificialNoteOn (QuorEvent& noteOn) noexcept;

    /** The slot of the id (id & 0x3FFF). A slot whose type is not "Empty" is an active artificial
        note; callers may overwrite it with an updated copy of the note-on with the same id.
    */
    QuorEvent& artificialEventFor (juce::uint16 eventId) noexcept;

    /** Returns a copy of the id's slot and clears the slot. An "Empty" result means that no
        note-on is stored for the id.
    */
    QuorEvent takeArtificialNoteOn (juce::uint16 eventId) noexcept;

    /** The id that the note-off must carry: for an artificial note-off its own id, or, when that is
        0, the last id given to a note-on of its channel and note; 0 for every other event.
    */
    juce::uint16 noteOffEventId (const QuorEvent& noteOff) const noexcept;

    //==============================================================================
    /** Appends the listener unless it is in the list already. Called while modules are built. */
    void attachChokeListener (ChokeListener* listener);

    /** Removes the listener; with nullptr removes every entry whose listener no longer exists. */
    void detachChokeListener (ChokeListener* listener);

    /** Tells every other live listener of the sender's group, in order of attachment, to choke,
        when the event is a note-on that is not ignored and the sender is in a group (not 0).
        Called on the audio thread; never allocates or locks. A listener that throws ends the
        program.
    */
    void notifyChokeGroup (ChokeListener* sender, const QuorEvent& e) noexcept;

private:
    static int slotIndexFor (juce::uint16 eventId) noexcept  { return eventId & (numArtificialSlots - 1); }

    static constexpr int numChannelRows = 16;
    static constexpr int numNotes = 128;

    static int lastIdIndexFor (const QuorEvent& e) noexcept;

    juce::Array<juce::WeakReference<ChokeListener>> chokeListeners;
    juce::HeapBlock<QuorEvent> artificialEvents;
    juce::uint16 lastArtificialIds[numChannelRows * numNotes] = {};
    juce::uint16 nextId = 1;

    JUCE_DECLARE_NON_COPYABLE (EventIdHandler)
};

} // namespace quor
