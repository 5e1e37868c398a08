#pragma once

#include "core/controller/SimpleReadWriteLock.h"
#include "core/runtime/QuorEvent.h"

#include <juce_core/juce_core.h>

#include <array>
#include <bitset>
#include <optional>

namespace quor
{

class ModulatorSynth;
class Processor;
class ModulatorSynthChain;

/** One voice index per note for every sound generator of a module tree.

    The root synth chain owns the handler while the feature is on and every generator of the tree
    holds it weakly. A generator that starts a note asks for the note's slot (`findVoiceSlot`, which
    claims a free slot for a note it has not seen) and starts its own voice with that index; a voice
    that is reset gives up its use of the slot; at the end of every root block the slots nobody
    uses any more are freed.

    The slot operations run on the audio thread inside a block, work on a fixed table of 256 slots
    and never allocate or wait. The list of taking-part generators is rebuilt outside the audio
    thread under the write side of the handler's lock; the audio thread only tries the read side,
    and when that fails (a rebuild, or another thread entering at that instant) it skips the
    per-generator in-use marks of that call. The slots and their user counts never depend on it.
*/
class UniformVoiceHandler
{
public:
    static constexpr int numSlots = 256;

    explicit UniformVoiceHandler (ModulatorSynthChain* rootChain);
    ~UniformVoiceHandler();

    /** Collects every generator of the tree that is not a container, not a send container and not
        inside a synth group. Called when the handler is made and whenever the root is prepared;
        not on the audio thread.
    */
    void rebuildSynthList();

    /** Frees every slot that holds an event and has no user left. Audio thread, end of block. */
    void clearFinishedSlots() noexcept;

    /** The slot of this exact event (all 16 bytes); on a miss the first free slot (no event, no
        user) is claimed for it. Nothing when every slot is taken.
    */
    std::optional<int> findVoiceSlot (const QuorEvent& e) noexcept;

    /** A voice of the generator started on the slot. */
    void addSlotUser (ModulatorSynth* synth, int voiceIndex) noexcept;

    /** A voice of the generator that used the slot was reset; the count never goes below 0. */
    void releaseSlotUser (ModulatorSynth* synth, int voiceIndex) noexcept;

    //==============================================================================
    int getNumSlotUsers (int voiceIndex) const noexcept;
    QuorEvent getSlotEvent (int voiceIndex) const noexcept;

    /** The generators taking part, in tree order; message thread. */
    juce::Array<ModulatorSynth*> getSynths() const;

    /** Whether the generator has a voice on the slot. Not on the audio thread. */
    bool isVoiceInUse (const ModulatorSynth* synth, int voiceIndex) const;

private:
    struct Slot
    {
        juce::uint8 userCount = 0;
        QuorEvent event;
    };

    struct SynthEntry
    {
        std::bitset<numSlots> voicesInUse;
        bool empty = true;
        juce::WeakReference<Processor> synth;
    };

    SynthEntry* findEntry (const ModulatorSynth* synth) noexcept;

    mutable SimpleReadWriteLock lock;
    std::array<Slot, numSlots> slots {};
    juce::WeakReference<Processor> root;
    juce::Array<SynthEntry> synths;

    JUCE_DECLARE_WEAK_REFERENCEABLE (UniformVoiceHandler)
    JUCE_DECLARE_NON_COPYABLE (UniformVoiceHandler)
};

} // namespace quor
