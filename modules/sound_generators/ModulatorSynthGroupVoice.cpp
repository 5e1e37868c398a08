#include "modules/sound_generators/ModulatorSynthGroupVoice.h"

#include "core/controller/KillStateHandler.h"
#include "core/controller/LockHelpers.h"
#include "core/controller/MainController.h"
#include "modules/sound_generators/ModulatorSynthGroup.h"

#include <algorithm>

namespace quor
{

namespace
{
    // The gain and pitch records come first in every generator's declared modulation chains.
    constexpr int gainRecord = 0;
    constexpr int pitchRecord = 1;

    constexpr float minFmPitchFactor = 1e-8f;
    constexpr float maxFmPitchFactor = 1000.0f;

    /** The generator's pitch values for the range being rendered, or null when they are constant. */
    float* getPitchValues (ModulatorSynth& s) noexcept
    {
        auto& pitch = s.getModChains()[pitchRecord];

        if (s.isPitchBufferFilled())
            return pitch.getScratchBuffer();

        // The pitch record writes its output into its own voice buffer, never into a shared one,
        // so the values may be scaled in place.
        return const_cast<float*> (pitch.output);
    }

    /** Multiplies the generator's pitch values by the group's, or hands it the group's when it
        has none of its own, so that its voices follow the group's pitch modulation.
    */
    void joinGroupPitch (ModulatorSynth& s, const float* groupPitch, int startSample, int numSamples,
                         bool& pitchBufferFilled) noexcept
    {
        if (groupPitch == nullptr)
            return;

        if (auto* own = getPitchValues (s))
        {
            juce::FloatVectorOperations::multiply (own + startSample, groupPitch + startSample, numSamples);
            return;
        }

        auto& pitch = s.getModChains()[pitchRecord];
        auto* scratch = pitch.getScratchBuffer();
        juce::FloatVectorOperations::copy (scratch + startSample, groupPitch + startSample, numSamples);
        pitch.output = scratch;
        pitchBufferFilled = true;
    }

    /** Releases the voice in a gain or pitch chain that holds something to release. */
    void stopVoiceInChain (ModulatorChain* chain, int voiceIndex)
    {
        if (chain == nullptr || chain->isBypassed())
            return;

        bool mustStop = false;

        {
            const ModulatorChain::ActiveListsReader activeMods (*chain);
            mustStop = activeMods->hasActiveVoiceStartMods() || activeMods->hasActiveEnvelopes()
                       || activeMods->hasActiveMonophonicEnvelopes();
        }

        if (mustStop)
            chain->stopVoice (voiceIndex);
    }

    /** Whether the calling thread renders audio, and so may only try the controller's lock. */
    bool isOnAudioThread (MainController& mc) noexcept
    {
        return mc.getKillStateHandler().getCurrentThread() == ThreadRegistry::TargetThread::AudioThread;
    }
}

//==============================================================================
ModulatorSynthGroupVoice::ModulatorSynthGroupVoice (ModulatorSynthGroup* ownerGroup, int voiceIndexToUse)
    : ModulatorSynthVoice (ownerGroup, voiceIndexToUse)
{
    voiceBuffer.setSize (2, 0);
}

ModulatorSynthGroupVoice::~ModulatorSynthGroupVoice() = default;

ModulatorSynthGroup& ModulatorSynthGroupVoice::getGroup() const noexcept
{
    return *static_cast<ModulatorSynthGroup*> (ownerSynth);
}

void ModulatorSynthGroupVoice::prepareToPlay (int blockSize, double newSampleRate)
{
    ModulatorSynthVoice::prepareToPlay (blockSize, newSampleRate);

    if (blockSize > (int) fmModulationBuffer.size())
        fmModulationBuffer.resize ((size_t) blockSize, 1.0f);

    ensureStartBlockCapacity();
}

void ModulatorSynthGroupVoice::ensureStartBlockCapacity()
{
    // A child voice is listed by one group voice at a time, and a generator starts at most as
    // many voices as its active list counts.
    size_t worstCase = 0;

    for (const auto& entry : childEntries)
        worstCase += (size_t) juce::jmin (entry.child->getNumVoices(), ModulatorSynth::VoiceList::maxEntries);

    startBlocks.reserve (worstCase);
}

//==============================================================================
void ModulatorSynthGroupVoice::appendChildEntry (ModulatorSynth* child)
{
    LockHelpers::SafeLock audioLock (ownerSynth->getMainController(), LockHelpers::Type::AudioLock, true);

    childEntries.push_back ({ child, false });
    ensureStartBlockCapacity();
}

void ModulatorSynthGroupVoice::dropChildEntry (ModulatorSynth* child)
{
    auto* mc = ownerSynth->getMainController();
    const auto onAir = ownerSynth->isOnAir();
    LockHelpers::SafeLock iteratorLock (mc, LockHelpers::Type::IteratorLock, onAir);
    LockHelpers::SafeLock audioLock (mc, LockHelpers::Type::AudioLock, onAir);

    resetStartBlocks();

    childEntries.erase (std::remove_if (childEntries.begin(), childEntries.end(),
                                        [child] (const ChildEntry& e) { return e.child == child; }),
                        childEntries.end());
}

//==============================================================================
void ModulatorSynthGroupVoice::markActiveChildren()
{
    auto& group = getGroup();

    if (fmActiveForNote)
    {
        auto* carrier = group.getCarrier();
        auto* modulator = group.getFmModulator();

        for (auto& e : childEntries)
            e.active = e.child == carrier || e.child == modulator;

        return;
    }

    // A carrier number selects one child even without FM.
    if (auto* carrier = group.getCarrier())
    {
        for (auto& e : childEntries)
            e.active = e.child == carrier;

        return;
    }

    for (auto& e : childEntries)
        e.active = ! e.child->isBypassed();
}

template <typename Function>
void ModulatorSynthGroupVoice::forEachChildToPlay (Function&& f)
{
    if (fmActiveForNote)
    {
        if (auto* carrier = getGroup().getCarrier())
            f (carrier);

        return;
    }

    for (const auto& e : childEntries)
        if (e.active)
            f (e.child);
}

void ModulatorSynthGroupVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* s,
                                          int currentPitchWheelPosition)
{
    ModulatorSynthVoice::startNote (midiNoteNumber, velocity, s, currentPitchWheelPosition);
    pitchDelta = 1.0;

    auto& group = getGroup();

    // While the handler edits the children this note starts no child voice, and the group voice
    // ends in its first range; voices still listed from an earlier note are left to that range.
    const juce::ScopedTryLock sl (group.getMainController()->getLock());

    if (! sl.isLocked())
    {
        fmActiveForNote = false;
        voiceUnisonoAmount = 1;
        startBlocksAreStale = ! startBlocks.empty();
        return;
    }

    // Voices still listed from an earlier note belong to no one else: they end here.
    if (! startBlocks.empty())
        resetStartBlocks();

    fmActiveForNote = group.isFmCorrectlySetup();
    markActiveChildren();
    voiceUnisonoAmount = juce::jmax (1, (int) group.getAttribute (ModulatorSynthGroup::UnisonoVoiceAmount));

    launchAllChildVoices();

    // A child without a free voice reset every voice, this one included: the child voices
    // launched after that have no group voice to render them.
    if (! isActive())
        resetStartBlocks();
}

void ModulatorSynthGroupVoice::launchAllChildVoices()
{
    auto& group = getGroup();
    const auto& e = getCurrentQuorEvent();
    const auto note = e.getNoteNumber();
    const auto transpose = e.getTransposeAmount();

    if (group.isFmCorrectlySetup())
        if (auto* modulator = group.getFmModulator())
            launchChildVoices (modulator, voiceIndex, note, transpose);

    const auto firstIndex = (juce::int64) voiceUnisonoAmount * voiceIndex;

    for (int i = 0; i < voiceUnisonoAmount; ++i)
    {
        const auto u = firstIndex + i;

        if (u > maxUnisonoIndex)
            break;

        forEachChildToPlay ([&] (ModulatorSynth* child) { launchChildVoices (child, (int) u, note, transpose); });
    }
}

void ModulatorSynthGroupVoice::launchChildVoices (ModulatorSynth* child, int unisonoIndex, int noteNumber,
                                                  int transpose)
{
    if (child == nullptr || unisonoIndex > maxUnisonoIndex)
        return;

    auto& group = getGroup();
    const auto isModulator = group.isFmCorrectlySetup() && child == group.getFmModulator();
    const auto groupEvent = getCurrentQuorEvent();

    // Without stealing, the first free voice that can play the sound does not depend on the note.
    juce::ignoreUnused (noteNumber, transpose);

    for (auto* sound : child->soundsToStart)
    {
        ModulatorSynthVoice* v = nullptr;

        for (int i = 0; i < child->getNumVoices(); ++i)
        {
            auto* candidate = child->getVoice (i);

            if (! candidate->isVoiceActive() && candidate->canPlaySound (sound))
            {
                v = candidate;
                break;
            }
        }

        if (v == nullptr)
        {
            group.resetAllVoices();
            continue;
        }

        // The list was sized for every voice of the children; a voice listed twice cannot fit.
        if (startBlocks.size() >= startBlocks.capacity())
            continue;

        auto voiceEvent = groupEvent;

        // Unisono copies do not start sample-aligned; the 16-bit offset wraps.
        if (voiceUnisonoAmount != 1)
            voiceEvent.setStartOffset (voiceEvent.getStartOffset() + offsetRandom.nextInt (441));

        v->setStartState (voiceEvent, group.getMainController()->getUptime());
        child->preStartVoice (v->getVoiceIndex(), groupEvent);
        child->startVoiceWithEvent (v, sound, groupEvent);

        if (v->isActive())
            startBlocks.push_back ({ v, isModulator ? modulatorBlock : unisonoIndex });
    }
}

//==============================================================================
void ModulatorSynthGroupVoice::stopNote (float velocity, bool allowTailOff)
{
    {
        // Without the lock the handler is editing the children; the group's own envelopes still
        // release and end the note, and its reset resets the child voices.
        const juce::ScopedTryLock sl (getGroup().getMainController()->getLock());

        if (sl.isLocked())
        {
            for (const auto& started : startBlocks)
            {
                auto* child = started.voice->getOwnerSynth();
                const auto index = started.voice->getVoiceIndex();
                stopVoiceInChain (child->getGainChain(), index);
                stopVoiceInChain (child->getPitchChain(), index);
            }
        }
    }

    ModulatorSynthVoice::stopNote (velocity, allowTailOff);
}

void ModulatorSynthGroupVoice::resetVoice()
{
    // The handler empties the start blocks under this lock. The audio thread only tries it (it
    // is already held there on every path but the release check after a range and the voice
    // stealing of a note-on): while an edit holds it, the voice stays as it is, renders silence,
    // and a later release check resets it.
    auto& mc = *getGroup().getMainController();
    auto& lock = mc.getLock();

    if (isOnAudioThread (mc))
    {
        const juce::ScopedTryLock sl (lock);

        if (sl.isLocked())
            resetWithStartBlocks();

        return;
    }

    const juce::ScopedLock sl (lock);
    resetWithStartBlocks();
}

void ModulatorSynthGroupVoice::resetWithStartBlocks()
{
    ModulatorSynthVoice::resetVoice();
    resetStartBlocks();
}

void ModulatorSynthGroupVoice::resetStartBlocks()
{
    for (const auto& started : startBlocks)
    {
        auto* child = started.voice->getOwnerSynth();
        child->setDisplayValue (1, 0.0f);
        child->setDisplayValue (3, 0.0f);
        started.voice->resetVoice();
    }

    startBlocks.clear();
    startBlocksAreStale = false;
}

bool ModulatorSynthGroupVoice::hasStartedChildVoices() const noexcept
{
    return std::any_of (startBlocks.begin(), startBlocks.end(),
                        [] (const StartedVoice& s) { return s.unisonoIndex != modulatorBlock; });
}

void ModulatorSynthGroupVoice::checkRelease()
{
    const auto level = getKillFadeLevel();

    if (isBeingKilled() && level > -0.001f && level < 0.001f)
    {
        resetVoice();
        return;
    }

    auto* gainChain = getGroup().getGainChain();

    if (gainChain == nullptr || gainChain->isBypassed())
        return;

    bool hasEnvelopes = false;

    {
        const ModulatorChain::ActiveListsReader activeMods (*gainChain);
        hasEnvelopes = activeMods->hasActiveEnvelopes();
    }

    if (hasEnvelopes && ! gainChain->isPlaying (voiceIndex))
        resetVoice();
}

//==============================================================================
void ModulatorSynthGroupVoice::computeUnisonoFactors (int unisonoIndex)
{
    const auto x = voiceUnisonoAmount;

    if (x == 1)
    {
        unisonoPitchFactor = unisonoGain = unisonoLeftGain = unisonoRightGain = 1.0f;
        detuneModValue = spreadModValue = 1.0f;
        return;
    }

    auto& group = getGroup();
    const auto detune = group.getAttribute (ModulatorSynthGroup::UnisonoDetune);
    const auto spread = group.getAttribute (ModulatorSynthGroup::UnisonoSpread);

    unisonoGain = 1.0f / std::sqrt ((float) x);

    // Runs evenly from -1 for the first copy to +1 for the last.
    const auto e = 2.0f * (float) (unisonoIndex % x) / (float) (x - 1) - 1.0f;
    unisonoPitchFactor = std::pow (2.0f, detune * e * detuneModValue / 12.0f);

    const auto p = e * 100.0f * spread * spreadModValue;

    if (p == 0.0f)
    {
        unisonoLeftGain = unisonoRightGain = 1.0f;
        return;
    }

    // A constant-power pan law whose centre gives 1.0 on both sides.
    const auto w = juce::jlimit (-1.0f, 1.0f, p / 100.0f);
    const auto a = (w + 1.0f) * juce::MathConstants<float>::pi * 0.25f;
    unisonoLeftGain = juce::MathConstants<float>::sqrt2 * std::cos (a);
    unisonoRightGain = juce::MathConstants<float>::sqrt2 * std::sin (a);
}

//==============================================================================
void ModulatorSynthGroupVoice::calculateBlock (int startSample, int numSamples)
{
    auto& group = getGroup();

    voiceBuffer.clear();

    // While the handler edits the children the range stays silent: the audio thread never waits.
    const juce::ScopedTryLock sl (group.getMainController()->getLock());

    if (! sl.isLocked())
        return;

    // A note that started during an edit plays none of the voices an earlier note left behind.
    if (startBlocksAreStale)
        resetStartBlocks();

    auto& detune = group.getModChains()[ModulatorSynthGroup::detuneRecord];
    auto& spread = group.getModChains()[ModulatorSynthGroup::spreadRecord];
    detuneModValue = detune.output != nullptr ? detune.output[startSample] : detune.constantValue;
    spreadModValue = spread.output != nullptr ? spread.output[startSample] : spread.constantValue;

    const float* groupPitch = getPitchValues (group);

    if (fmActiveForNote)
        renderFmRange (startSample, numSamples, groupPitch);
    else
        renderPlainRange (startSample, numSamples, groupPitch);

    group.getEffectChain()->renderVoice (voiceIndex, voiceBuffer, startSample, numSamples);

    auto& gain = group.getModChains()[gainRecord];

    for (int c = 0; c < juce::jmin (2, voiceBuffer.getNumChannels()); ++c)
    {
        auto* d = voiceBuffer.getWritePointer (c, startSample);

        if (gain.output != nullptr)
            juce::FloatVectorOperations::multiply (d, gain.output + startSample, numSamples);
        else
            juce::FloatVectorOperations::multiply (d, gain.constantValue, numSamples);
    }
}


void ModulatorSynthGroupVoice::renderPlainRange (int startSample, int numSamples, const float* groupPitch)
{
    bool firstMix = true;
    const auto firstIndex = (juce::int64) voiceUnisonoAmount * voiceIndex;

    for (int i = 0; i < voiceUnisonoAmount; ++i)
    {
        const auto u = firstIndex + i;

        if (u > maxUnisonoIndex)
            break;

        for (const auto& e : childEntries)
            if (e.active)
                mixChildVoices (e.child, (int) u, startSample, numSamples, groupPitch, firstMix);
    }

    if (! hasStartedChildVoices())
        resetVoice();
}

void ModulatorSynthGroupVoice::mixChildVoices (ModulatorSynth* child, int unisonoIndex, int startSample,
                                               int numSamples, const float* groupPitch, bool& firstMix)
{
    if (child->isSoftBypassed() || unisonoIndex > maxUnisonoIndex)
        return;

    computeUnisonoFactors (unisonoIndex);

    auto& group = getGroup();
    const auto childGain = child->getAttribute (ModulatorSynth::Gain);
    const auto left = child->getBalance (false) * childGain * unisonoLeftGain * unisonoGain;
    const auto right = child->getBalance (true) * childGain * unisonoRightGain * unisonoGain;
    const auto mono = group.getAttribute (ModulatorSynthGroup::ForceMono) > 0.5f;

    for (size_t pos = 0; pos < startBlocks.size();)
    {
        auto* v = startBlocks[pos].voice;

        if (startBlocks[pos].unisonoIndex != unisonoIndex || v->getOwnerSynth() != child || ! v->isActive())
        {
            ++pos;
            continue;
        }

        child->calculateVoiceModulation (v, startSample, numSamples);
        joinGroupPitch (*child, groupPitch, startSample, numSamples, child->pitchBufferFilled);
        v->setPitchDelta (pitchDelta * v->getPitchDelta() * unisonoPitchFactor);

        if (renderAndMix (pos, startSample, numSamples, left, right, mono, firstMix))
            ++pos;
    }

    child->removePendingVoices();
    child->setDisplayValue (1, childGain);
    child->setDisplayValue (3, childGain);
}

bool ModulatorSynthGroupVoice::renderAndMix (size_t position, int startSample, int numSamples, float left,
                                             float right, bool mono, bool& firstMix)
{
    auto* v = startBlocks[position].voice;

    v->calculateBlock (startSample, numSamples);

    if (v->isBeingKilled())
        v->applyKillFade (startSample, numSamples);

    const auto& source = v->getVoiceBuffer();

    if (source.getNumChannels() > 0)
    {
        const auto* in0 = source.getReadPointer (0, startSample);
        const auto* in1 = source.getReadPointer (juce::jmin (1, source.getNumChannels() - 1), startSample);
        auto* out0 = voiceBuffer.getWritePointer (0, startSample);
        auto* out1 = voiceBuffer.getWritePointer (1, startSample);

        if (mono)
        {
            for (int k = 0; k < numSamples; ++k)
            {
                const auto m = (in0[k] + in1[k]) * 0.5f;
                out0[k] = (firstMix ? 0.0f : out0[k]) + m * left;
                out1[k] = (firstMix ? 0.0f : out1[k]) + m * right;
            }
        }
        else if (firstMix)
        {
            juce::FloatVectorOperations::copyWithMultiply (out0, in0, left, numSamples);
            juce::FloatVectorOperations::copyWithMultiply (out1, in1, right, numSamples);
        }
        else
        {
            juce::FloatVectorOperations::addWithMultiply (out0, in0, left, numSamples);
            juce::FloatVectorOperations::addWithMultiply (out1, in1, right, numSamples);
        }

        firstMix = false;
    }

    // A voice that reset itself while rendering (a one-shot sound) leaves its block.
    if (v->getCurrentlyPlayingSound() == nullptr)
    {
        startBlocks.erase (startBlocks.begin() + (std::ptrdiff_t) position);
        return false;
    }

    return true;
}

//==============================================================================
void ModulatorSynthGroupVoice::renderFmRange (int startSample, int numSamples, const float* groupPitch)
{
    auto& group = getGroup();
    auto* modulator = group.getFmModulator();

    if (! group.isFmCorrectlySetup() || modulator == nullptr || modulator->isBypassed())
        return;

    // The FM factors of a range longer than the prepared block have no room.
    if (numSamples > (int) fmModulationBuffer.size())
        return;

    ModulatorSynthVoice* m = nullptr;

    for (const auto& started : startBlocks)
    {
        if (started.unisonoIndex == modulatorBlock && started.voice->getOwnerSynth() == modulator)
        {
            m = started.voice;
            break;
        }
    }

    if (m == nullptr || ! m->isActive())
        return;

    const auto modulatorGain = modulator->getAttribute (ModulatorSynth::Gain);

    modulator->calculateVoiceModulation (m, startSample, numSamples);
    joinGroupPitch (*modulator, groupPitch, startSample, numSamples, modulator->pitchBufferFilled);
    m->setPitchDelta (m->getPitchDelta() * pitchDelta);

    m->calculateBlock (startSample, numSamples);

    if (m->isBeingKilled())
        m->applyKillFade (startSample, numSamples);

    auto* factors = fmModulationBuffer.data();
    const auto& modulatorBuffer = m->getVoiceBuffer();

    if (modulatorBuffer.getNumChannels() > 0)
        juce::FloatVectorOperations::copyWithMultiply (factors, modulatorBuffer.getReadPointer (0, startSample),
                                                       modulatorGain, numSamples);
    else
        juce::FloatVectorOperations::clear (factors, numSamples);

    const auto peak = numSamples > 0 ? juce::FloatVectorOperations::findMaximum (factors, numSamples) : 0.0f;
    juce::FloatVectorOperations::add (factors, 1.0f, numSamples);
    modulator->setDisplayValue (1, peak);
    modulator->setDisplayValue (3, peak);

    modulator->removePendingVoices();

    bool firstMix = true;
    const auto firstIndex = (juce::int64) voiceUnisonoAmount * voiceIndex;

    for (int i = 0; i < voiceUnisonoAmount; ++i)
    {
        const auto u = firstIndex + i;

        if (u > maxUnisonoIndex)
            break;

        mixFmCarrierVoices ((int) u, startSample, numSamples, groupPitch, firstMix);
    }

    if (! hasStartedChildVoices())
        resetVoice();
}

void ModulatorSynthGroupVoice::mixFmCarrierVoices (int unisonoIndex, int startSample, int numSamples,
                                                   const float* groupPitch, bool& firstMix)
{
    auto& group = getGroup();
    auto* carrier = group.getCarrier();

    if (unisonoIndex > maxUnisonoIndex || carrier == nullptr || numSamples > (int) fmModulationBuffer.size())
        return;

    computeUnisonoFactors (unisonoIndex);

    const auto carrierGain = carrier->getAttribute (ModulatorSynth::Gain);
    const auto left = carrier->getBalance (false) * carrierGain * unisonoLeftGain * unisonoGain;
    const auto right = carrier->getBalance (true) * carrierGain * unisonoRightGain * unisonoGain;
    const auto mono = group.getAttribute (ModulatorSynthGroup::ForceMono) > 0.5f;
    auto& pitch = carrier->getModChains()[pitchRecord];

    for (size_t pos = 0; pos < startBlocks.size();)
    {
        auto* v = startBlocks[pos].voice;

        if (startBlocks[pos].unisonoIndex != unisonoIndex || v->getOwnerSynth() != carrier)
        {
            ++pos;
            continue;
        }

        if (carrier->isSoftBypassed())
            return;

        if (! v->isActive())
        {
            ++pos;
            continue;
        }

        carrier->calculateVoiceModulation (v, startSample, numSamples);
        joinGroupPitch (*carrier, groupPitch, startSample, numSamples, carrier->pitchBufferFilled);
        v->setPitchDelta (pitchDelta * v->getPitchDelta() * unisonoPitchFactor);

        // The carrier's per-sample pitch factors: the group's pitch (or the carrier's own, or 1)
        // times the FM factor, kept within a range the voices can play.
        auto* factors = pitch.getScratchBuffer() + startSample;
        const float* own = getPitchValues (*carrier);

        if (groupPitch != nullptr)
            juce::FloatVectorOperations::copy (factors, groupPitch + startSample, numSamples);
        else if (own != nullptr && own + startSample != factors)
            juce::FloatVectorOperations::copy (factors, own + startSample, numSamples);
        else if (own == nullptr)
            juce::FloatVectorOperations::fill (factors, 1.0f, numSamples);

        juce::FloatVectorOperations::multiply (factors, fmModulationBuffer.data(), numSamples);
        juce::FloatVectorOperations::clip (factors, factors, minFmPitchFactor, maxFmPitchFactor, numSamples);

        carrier->pitchBufferFilled = true;
        pitch.output = pitch.getScratchBuffer();

        if (renderAndMix (pos, startSample, numSamples, left, right, mono, firstMix))
            ++pos;
    }

    carrier->removePendingVoices();
}

} // namespace quor
