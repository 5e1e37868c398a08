#pragma once

#include "modules/sound_generators/ModulatorSynth.h"

namespace quor
{

/** A sound that every note, channel and velocity may start.

    Shared by reference count between its generator and the voices that play it; queried on the
    audio thread.
*/
class PartialSynthSound : public ModulatorSynthSound
{
public:
    bool appliesToNote (int) override                           { return true; }
    bool appliesToChannel (int) override                        { return true; }
    bool appliesToVelocity (int) override                       { return true; }
};

//==============================================================================
/** A stereo voice of a generator type whose own rendering is still to come: it writes silence
    into its buffer, and the base mixes, fades and releases it like any voice.

    Owned by its generator; `calculateBlock` runs on the audio thread and never allocates.
*/
class PartialSynthVoice : public ModulatorSynthVoice
{
public:
    PartialSynthVoice (ModulatorSynth* owner, int voiceIndexToUse);

    void calculateBlock (int startSample, int numSamples) override;
};

//==============================================================================
/** The module part that the generator types share as far as their factory fixes them: the
    modulation chains a type declares behind the gain and pitch chains are its children 4, 5 ...
    behind the four internal chains, so they are saved, restored and found like those. Each
    type's own attributes, processing and defaults belong to the generator modules.

    Owned by the chain of its container. Built on the message thread; rendering as for every
    `ModulatorSynth`.
*/
class PartialSoundGenerator : public ModulatorSynth
{
public:
    using ModulatorSynth::ModulatorSynth;

    /** 0 to 3 the internal chains, then the declared extra chains; null beyond. */
    Processor* getChildProcessor (int index) override;
    const Processor* getChildProcessor (int index) const override;
    int getNumChildProcessors() const override                  { return numInternalChains + getNumExtraChains(); }
    int getNumInternalChains() const override                   { return numInternalChains + getNumExtraChains(); }

    /** The chains declared behind the gain and pitch chains (none before finalising). */
    int getNumExtraChains() const noexcept;

    /** The extra chain at `index` (0 is the first behind the pitch chain), or null. */
    ModulatorChain* getExtraChain (int index) const noexcept;

protected:
    /** Adds one voice of the type per voice of the generator's voice count. */
    template <class VoiceType>
    void addVoicesOfType()
    {
        for (int i = 0; i < getVoiceAmount(); ++i)
            addVoice (new VoiceType (this, i));
    }

    /** Makes the declared chains and sizes the attribute notifications to the registered
        parameter names; the constructor's last common step.
    */
    void finaliseGenerator();
};

} // namespace quor
