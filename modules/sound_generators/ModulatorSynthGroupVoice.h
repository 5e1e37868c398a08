#pragma once

#include "modules/sound_generators/ModulatorSynthVoice.h"

#include <vector>

namespace quor
{

class ModulatorSynth;
class ModulatorSynthGroup;

/** The one sound of a synth group: it plays every note, channel and velocity, so each note starts
    exactly one group voice.

    Owned by the group's sound list and the voices playing it; queried on the audio thread.
*/
class ModulatorSynthGroupSound : public ModulatorSynthSound
{
public:
    bool appliesToNote (int) override                               { return true; }
    bool appliesToChannel (int) override                            { return true; }
    bool appliesToVelocity (int) override                           { return true; }
};

//==============================================================================
/** A voice of a synth group. It makes no sound of its own: at note start it starts voices in the
    group's children (one set per unisono copy, and one FM modulator voice when the group's
    frequency modulation is set up), and for every range it renders those child voices with each
    copy's detune, gain and stereo spread, optionally drives the carrier's pitch per sample with
    the modulator's output, and mixes them into its voice buffer, to which the group's voice
    effects and gain modulation then apply.

    The child voices a voice started are listed in its start blocks, tagged with their unisono
    copy; stopping, killing and resetting reach exactly those voices. The list holds as many
    entries as the children have voices together and is sized outside the audio thread (when the
    group is prepared and when a child joins); a launch beyond it is refused.

    Owned by the group. `appendChildEntry`, `dropChildEntry` and `prepareToPlay` run on the thread
    that edits or prepares the group, under the controller's audio lock; everything else runs on
    the audio thread and never allocates or waits. The audio thread only tries the controller's
    audio lock, and holds it for the whole of `calculateBlock`, so a voice's child list cannot
    change while it renders. While an edit holds it: a range renders silence, a new note starts no
    child voice (the group voice then ends in its first range), a release reaches the group's own
    envelopes only, which end the note all the same, and a reset on the audio thread is left to a
    later release check. A reset on any other thread waits for the lock.
*/
class ModulatorSynthGroupVoice : public ModulatorSynthVoice
{
public:
    /** The unisono index under which the FM modulator's voice is listed. */
    static constexpr int modulatorBlock = -1;

    /** Unisono indexes from here on start and render nothing. */
    static constexpr int maxUnisonoIndex = 255;

    ModulatorSynthGroupVoice (ModulatorSynthGroup* ownerGroup, int voiceIndexToUse);
    ~ModulatorSynthGroupVoice() override;

    //==============================================================================
    bool canPlaySound (juce::SynthesiserSound*) override            { return true; }

    /** Takes the group's unisono amount and FM state for the note and starts the child voices. */
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* s,
                    int currentPitchWheelPosition) override;

    /** Releases the envelopes of every child voice this voice started, then its own. */
    void stopNote (float velocity, bool allowTailOff) override;

    /** Renders and mixes the child voices of every unisono copy into the voice buffer, then
        applies the group's voice effects and gain modulation. Resets the voice once none of its
        child voices sounds any more. Renders silence while the controller's audio lock is held
        elsewhere.
    */
    void calculateBlock (int startSample, int numSamples) override;

    /** Also sizes the FM buffer for the block and the start blocks for the children's voices. */
    void prepareToPlay (int blockSize, double newSampleRate) override;

    /** Resets the voice and every child voice it still holds; on the audio thread only when the
        controller's audio lock can be had at once.
    */
    void resetVoice() override;

    /** Resets the voice when its kill fade is down or the group's gain envelope has ended; a
        voice without a group envelope ends when its child voices end.
    */
    void checkRelease() override;

    //==============================================================================
    /** Sets the active flags of the child entries for a new note. */
    void markActiveChildren();

    /** Starts the child's voices for its sounds of this note, listed under the unisono index. */
    void launchChildVoices (ModulatorSynth* child, int unisonoIndex, int noteNumber, int transpose);

    /** Fills the detune, gain and stereo factors of the unisono copy. */
    void computeUnisonoFactors (int unisonoIndex);

    /** Renders the child's voices of the unisono copy and mixes them into the voice buffer. */
    void mixChildVoices (ModulatorSynth* child, int unisonoIndex, int startSample, int numSamples,
                         const float* groupPitchValues, bool& firstMix);

    /** Renders the carrier's voices of the unisono copy with the per-sample FM pitch factors. */
    void mixFmCarrierVoices (int unisonoIndex, int startSample, int numSamples,
                             const float* groupPitchValues, bool& firstMix);

    /** Resets every child voice this voice started and empties the start blocks. */
    void resetStartBlocks();

    /** The number of child voices this voice holds, the FM modulator's included. */
    int countStartedChildVoices() const noexcept                    { return (int) startBlocks.size(); }

    /** Enters a new group child, inactive until the next note. */
    void appendChildEntry (ModulatorSynth* child);

    /** Resets every child voice this voice started and forgets the child. */
    void dropChildEntry (ModulatorSynth* child);

    //==============================================================================
    /** One child voice this voice started, with the unisono copy it belongs to. */
    struct StartedVoice
    {
        ModulatorSynthVoice* voice = nullptr;
        int unisonoIndex = 0;
    };

    struct ChildEntry
    {
        ModulatorSynth* child = nullptr;
        bool active = false;
    };

    const std::vector<StartedVoice>& getStartBlocks() const noexcept    { return startBlocks; }
    const std::vector<ChildEntry>& getChildEntries() const noexcept     { return childEntries; }

    float getUnisonoPitchFactor() const noexcept                    { return unisonoPitchFactor; }
    float getUnisonoGain() const noexcept                           { return unisonoGain; }
    float getUnisonoLeftGain() const noexcept                       { return unisonoLeftGain; }
    float getUnisonoRightGain() const noexcept                      { return unisonoRightGain; }
    int getVoiceUnisonoAmount() const noexcept                      { return voiceUnisonoAmount; }
    bool isFmActiveForNote() const noexcept                         { return fmActiveForNote; }

    /** Seeds the source of the unisono start offsets, for reproducible renders. */
    void setOffsetSeed (juce::int64 seed) noexcept                  { offsetRandom.setSeed (seed); }

private:
    ModulatorSynthGroup& getGroup() const noexcept;

    /** Whether a child voice of a unisono copy (not the FM modulator) is still listed. */
    bool hasStartedChildVoices() const noexcept;

    /** The children to play for the note: the carrier alone with FM, else the active entries. */
    template <typename Function>
    void forEachChildToPlay (Function&& f);

    void launchAllChildVoices();
    void renderFmRange (int startSample, int numSamples, const float* groupPitchValues);
    void renderPlainRange (int startSample, int numSamples, const float* groupPitchValues);

    /** Renders one child voice for the range and mixes it with the copy's factors; false when the
        voice ended and its entry at `position` was dropped.
    */
    bool renderAndMix (size_t position, int startSample, int numSamples, float left, float right, bool mono,
                       bool& firstMix);

    void ensureStartBlockCapacity();

    /** The base reset and `resetStartBlocks`, under the controller's audio lock. */
    void resetWithStartBlocks();

    std::vector<StartedVoice> startBlocks;
    float unisonoPitchFactor = 1.0f, unisonoGain = 1.0f, unisonoLeftGain = 1.0f, unisonoRightGain = 1.0f;
    float detuneModValue = 1.0f, spreadModValue = 1.0f;
    juce::Random offsetRandom;
    int voiceUnisonoAmount = 1;
    bool fmActiveForNote = false;
    bool startBlocksAreStale = false;   // a note started during an edit: the blocks are an earlier note's
    std::vector<ChildEntry> childEntries;
    std::vector<float> fmModulationBuffer;

    JUCE_DECLARE_NON_COPYABLE (ModulatorSynthGroupVoice)
};

} // namespace quor
