// The audio-thread side of a sound generator: block rendering between event timestamps, event
// handling, voice allocation with limits and stealing, and the volume and pitch fades.

#include "modules/sound_generators/ModulatorSynth.h"

#include "core/controller/DebugLogger.h"
#include "core/controller/KillStateHandler.h"
#include "core/controller/ScopedGlitchDetector.h"
#include "modules/sound_generators/ModulatorSynthChain.h"
#include "modules/sound_generators/UniformVoiceHandler.h"
#include "resources/MidiControllerAutomationHandler.h"

namespace quor
{

namespace
{
    // The gain and pitch records come first in every generator's declared modulation chains.
    constexpr int gainRecord = 0;
    constexpr int pitchRecord = 1;

    const juce::Identifier isPlayingId ("isPlaying");
    const juce::Identifier ppqPositionId ("ppqPosition");

    /** JUCE's synthesiser indexes its per-channel state by MIDI channel 1 ... 16. */
    int toMidiChannel (const QuorEvent& e) noexcept
    {
        return juce::jlimit (1, 16, e.getChannel());
    }

    /** The range's minimum and maximum. */
    juce::Range<float> findRange (const float* values, int numSamples) noexcept
    {
        return juce::FloatVectorOperations::findMinAndMax (values, numSamples);
    }
}

//==============================================================================
void ModulatorSynth::renderNextBlock (juce::AudioSampleBuffer& outputBuffer, const EventBuffer& inputEvents)
{
    const ScopedGlitchDetector glitchDetector (this, DebugLogger::Location::SynthRendering);

    const auto numSamples = outputBuffer.getNumSamples();

    clearInternalBuffer();
    preprocessEventBuffer (inputEvents, numSamples);

    int position = 0;
    EventBuffer::Iterator iter (eventBuffer);

    while (auto* e = iter.getNextEventPointer (true))
    {
        const auto remaining = numSamples - position;
        const auto n = juce::jmin (e->getTimestamp() - position, remaining);

        if (n > 0)
        {
            renderRange (position, n);
            position += n;
        }

        processEvent (*e);
    }

    if (position < numSamples)
        renderRange (position, numSamples - position);

    internalBufferIsClear = false;

    // A view of the routed channels over the block; JUCE keeps up to 32 channel pointers without
    // allocating, more than the routing matrix allows.
    const auto numChannels = juce::jmin (internalBuffer.getNumChannels(), getMatrix().getNumSourceChannels());
    juce::AudioSampleBuffer view (internalBuffer.getArrayOfWritePointers(), numChannels, numSamples);

    auto& logger = getMainController()->getDebugLogger();

    for (int c = 0; c < numChannels; ++c)
        logger.checkSampleData (this, DebugLogger::Location::SynthRendering, c % 2 == 0, view.getReadPointer (c), numSamples);

    effectChain->renderMasterEffects (view);

    mixIntoOutput (outputBuffer, view.getArrayOfWritePointers(), numChannels, numSamples);
    getMatrix().handleDisplayValues (view, outputBuffer, true);
    updatePeakMeters (numSamples);
}

void ModulatorSynth::renderRange (int startSample, int numSamples)
{
    preVoiceRendering (startSample, numSamples);
    renderActiveVoices (startSample, numSamples);
    postVoiceRendering (startSample, numSamples);
}

void ModulatorSynth::mixIntoOutput (juce::AudioSampleBuffer& outputBuffer, float* const* channels,
                                    int numChannels, int numSamples)
{
    const auto& matrix = getMatrix();
    const auto numDestinations = matrix.getNumDestinationChannels();
    const auto g = gain.load();
    const auto left = leftBalanceGain.load();
    const auto right = rightBalanceGain.load();

    for (int i = 0; i < numChannels; ++i)
    {
        const auto d = matrix.getConnectionForSourceChannel (i);

        if (d < 0 || d >= numDestinations || d >= outputBuffer.getNumChannels())
            continue;

        outputBuffer.addFrom (d, 0, channels[i], numSamples, g * (i % 2 == 0 ? left : right));
    }
}

void ModulatorSynth::updatePeakMeters (int numSamples)
{
    if (! isRootSynthChain())
        return;

    auto peak = [this, numSamples] (int channel)
    {
        if (internalBufferIsClear || channel >= internalBuffer.getNumChannels())
            return 0.0f;

        return internalBuffer.getMagnitude (channel, 0, juce::jmin (numSamples, internalBuffer.getNumSamples()));
    };

    const auto g = gain.load();
    setDisplayValue (1, leftBalanceGain.load() * g * peak (0));
    setDisplayValue (3, rightBalanceGain.load() * g * peak (1));
}

//==============================================================================
void ModulatorSynth::preprocessEventBuffer (const EventBuffer& inputEvents, int numSamples)
{
    eventBuffer = inputEvents;

    if (eventBuffer.getNumUsed() > 0)
        midiInputActivity = 1.0f;
    else
        midiInputActivity = juce::jmax (0.0f, midiInputActivity - 0.02f);

    const auto sampleRate = getSampleRate();
    const auto blockEnd = getMainController()->getUptime() + numSamples / sampleRate;

    for (int i = 0; i < numSynthTimers && synthTimersActive.load(); ++i)
    {
        if (timerIntervals[(size_t) i].load() != 0.0 && nextTimerCallbackTimes[(size_t) i].load() < blockEnd)
            addSynthTimerEvents (i, numSamples);
    }

    if (isRootSynthChain())
        addTransportEvents (numSamples);

    if (! isChainDisabled (MidiChainIndex))
        midiProcessorChain->processEventBuffer (eventBuffer, numSamples);
}

void ModulatorSynth::addSynthTimerEvents (int timerIndex, int numSamples)
{
    const ScopedGlitchDetector glitchDetector (this, DebugLogger::Location::TimerCallback);

    auto& interval = timerIntervals[(size_t) timerIndex];
    auto& nextTime = nextTimerCallbackTimes[(size_t) timerIndex];

    if (interval.load() <= 0.0)
        return;

    const auto sampleRate = getSampleRate();
    const auto uptime = getMainController()->getUptime();
    auto offset = (int) (juce::jmax (nextTime.load() - uptime, 0.0) * sampleRate);

    while (offset < numSamples)
    {
        const auto i = interval.load();

        if (i <= 0.0)
            break;

        if (eventBuffer.getNumUsed() >= EventBuffer::capacity)
        {
            // The block cannot take more events: skip the calls that fall into it at once rather
            // than stepping through them, which a tiny interval would make endless.
            const auto blockEnd = uptime + numSamples / sampleRate;
            const auto next = nextTime.load();
            const auto numSkipped = std::ceil ((blockEnd - next) / i);
            nextTime.store (next + juce::jmax (1.0, numSkipped) * i);
            break;
        }

        eventBuffer.addEvent (QuorEvent::createTimerEvent ((juce::uint8) timerIndex, offset));

        const auto next = nextTime.load() + i;
        nextTime.exchange (next);
        offset = (int) ((next - uptime) * sampleRate);
    }
}

void ModulatorSynth::addTransportEvents (int numSamples)
{
    const auto hostInfo = getMainController()->getPlayHeadObject();

    if (hostInfo == nullptr)
        return;

    const auto isPlaying = (bool) hostInfo->getProperty (isPlayingId);
    const auto ppq = (double) hostInfo->getProperty (ppqPositionId);

    if (isPlaying != wasPlayingInLastBuffer)
    {
        QuorEvent e (isPlaying ? QuorEvent::Type::MidiStart : QuorEvent::Type::MidiStop, 0, 0, 1);
        e.setTimestamp (0);
        eventBuffer.addEvent (e);
        wasPlayingInLastBuffer = isPlaying;
    }

    const auto exponent = clockRasterExponent.load();

    if (! isPlaying || exponent == clockRasterOff)
        return;

    const auto step = std::pow (2.0, (double) exponent);
    const auto bpm = getMainController()->getBpm();
    const auto tempo = bpm > 0.0 ? bpm : 120.0;
    const auto sampleRate = getSampleRate();
    const auto g0 = (int) (ppq * step);
    const auto g1 = (int) ((ppq + numSamples / sampleRate * tempo / 60.0) * step);

    if (g0 == g1)
        return;

    lastClockGridIndex = g0;

    const auto t = ((double) g1 / step - ppq) * (60.0 / tempo) * sampleRate;

    if ((double) numSamples <= t)
        return;

    const auto timestamp = juce::jlimit (0, 0x3fffffff, (int) t);
    QuorEvent e (QuorEvent::Type::SongPosition, (juce::uint8) (timestamp & 127),
                 (juce::uint8) ((timestamp >> 7) & 127), 1);
    e.setTimestamp (timestamp);
    eventBuffer.addEvent (e);
}

//==============================================================================
void ModulatorSynth::preVoiceRendering (int startSample, int numSamples)
{
    for (auto& record : modChains)
        record.calculateMonophonicModulationValues (startSample, numSamples);

    effectChain->preRenderCallback (startSample, numSamples);
}

void ModulatorSynth::removePendingVoices() noexcept
{
    for (auto* v : pendingRemovalVoices)
    {
        activeVoices.remove (v);

        if (lastStartedVoice == v)
            lastStartedVoice = activeVoices.isEmpty() ? nullptr : activeVoices[activeVoices.size() - 1];
    }

    pendingRemovalVoices.clear();
}

void ModulatorSynth::renderActiveVoices (int startSample, int numSamples)
{
    const ScopedGlitchDetector glitchDetector (this, DebugLogger::Location::SynthVoiceRendering);

    removePendingVoices();

    for (auto* v : activeVoices)
    {
        calculateVoiceModulation (v, startSample, numSamples);
        v->renderNextBlock (internalBuffer, startSample, numSamples);
    }

    removePendingVoices();
}

void ModulatorSynth::calculateVoiceModulation (ModulatorSynthVoice* voice, int startSample, int numSamples)
{
    const auto voiceIndex = voice->getVoiceIndex();

    for (auto& record : modChains)
    {
        record.calculateModulationValuesForVoice (voiceIndex, startSample, numSamples);
        record.collapseConstantRange (voiceIndex, startSample, numSamples);
    }

    auto& pitch = modChains[pitchRecord];
    auto& fade = voice->getPitchFade();
    const auto fading = fade.isActive();

    voice->setPitchDelta (voice->getBasePitchDelta() * pitch.constantValue
                          * (fading ? 1.0 : voice->getEventPitchFactor()));
    pitchBufferFilled = false;

    if (! fading)
        return;

    float* values = nullptr;

    if (pitch.output != nullptr)
    {
        // The pitch record copies into its own voice buffer (it never hands out the monophonic
        // one), so its output may be scaled in place.
        values = const_cast<float*> (pitch.output);
    }
    else
    {
        values = pitch.getScratchBuffer();
        juce::FloatVectorOperations::fill (values + startSample, 1.0f, numSamples);
        pitch.output = values;
        pitchBufferFilled = true;
    }

    juce::FloatVectorOperations::multiply (values + startSample, (float) voice->getEventPitchFactor(), numSamples);

    for (int i = 0; i < numSamples; ++i)
        fade.tick();

    voice->eventPitchFactor = fade.current;
}

void ModulatorSynth::postVoiceRendering (int startSample, int numSamples)
{
    applyMonophonicGain (startSample, numSamples);

    if (isChainDisabled (EffectChainIndex))
        return;

    effectChain->renderNextBlock (internalBuffer, startSample, numSamples);
}

void ModulatorSynth::applyMonophonicGain (int startSample, int numSamples)
{
    if (gainChain == nullptr || gainChain->isBypassed())
        return;

    {
        const ModulatorChain::ActiveListsReader activeMods (*gainChain);

        if (! (activeMods->hasActiveTimeVariantMods() || activeMods->hasActiveMonophonicEnvelopes()))
            return;
    }

    auto& record = modChains[gainRecord];
    auto* mono = record.getMonophonicBuffer();

    if (mono == nullptr)
        return;

    const auto range = findRange (mono + startSample, numSamples);
    const auto previous = record.monophonicConstantValue;

    if (range.getLength() < 0.001f && range.getStart() <= previous && previous <= range.getEnd())
    {
        record.monophonicConstantValue = mono[startSample];
        juce::FloatVectorOperations::fill (mono + startSample, record.monophonicConstantValue, numSamples);
    }

    auto& logger = getMainController()->getDebugLogger();

    for (int c = 0; c < internalBuffer.getNumChannels(); ++c)
    {
        auto* data = internalBuffer.getWritePointer (c, startSample);
        logger.checkSampleData (this, DebugLogger::Location::SynthPostVoiceRenderingGainMod, c % 2 == 0, data, numSamples);
        juce::FloatVectorOperations::multiply (data, mono + startSample, numSamples);
        logger.checkSampleData (this, DebugLogger::Location::SynthPostVoiceRendering, c % 2 == 0, data, numSamples);
    }
}

//==============================================================================
void ModulatorSynth::processEvent (const QuorEvent& e)
{
    if (! getMainController()->getKillStateHandler().voicesCanBeStarted())
    {
        if (e.getType() == QuorEvent::Type::AllNotesOff)
        {
            handleQuorEvent (e);
            allNotesOff (e.getChannel(), true);
        }

        return;
    }

    handleQuorEvent (e);

    switch (e.getType())
    {
        case QuorEvent::Type::NoteOn:       handleNoteOnEvent (e); break;
        case QuorEvent::Type::NoteOff:      handleNoteOffEvent (e); break;
        case QuorEvent::Type::AllNotesOff:  allNotesOff (e.getChannel(), true); break;
        case QuorEvent::Type::VolumeFade:   handleVolumeFade (e); break;
        case QuorEvent::Type::PitchFade:    handlePitchFade (e); break;

        case QuorEvent::Type::Controller:
        {
            const auto isDown = e.getControllerValue() > 63;

            switch (e.getControllerNumber())
            {
                case 64: handleSustainPedal (e.getChannel(), isDown); break;
                case 66: handleSostenutoPedal (e.getChannel(), isDown); break;
                case 67: handleSoftPedal (e.getChannel(), isDown); break;
                default: break;
            }

            break;
        }

        default:
            break;
    }
}

void ModulatorSynth::handleQuorEvent (const QuorEvent& e)
{
    if (e.getType() == QuorEvent::Type::AllNotesOff)
        stopSynthTimers();

    for (auto& record : modChains)
    {
        auto* chain = record.getChain();

        if (chain->isBypassed())
            continue;

        bool hasMods = false;

        {
            const ModulatorChain::ActiveListsReader activeMods (*chain);
            hasMods = activeMods->hasActiveMods();
        }

        if (hasMods)
            chain->handleQuorEvent (e);
    }

    effectChain->handleQuorEvent (e);
}

void ModulatorSynth::handleVolumeFade (const QuorEvent& e)
{
    const auto target = getEventGainFactor (e);
    const auto seconds = e.getFadeTime() / 1000.0;

    for (auto* v : activeVoices)
    {
        if (! v->isActive() || v->getCurrentQuorEvent().getEventId() != e.getEventId())
            continue;

        if (seconds == 0.0)
        {
            v->eventGain = target;
            v->volumeFade.setImmediately (target);
        }
        else
        {
            v->volumeFade.startFade (target, (int) std::floor (v->getSampleRate() * seconds));
        }
    }
}

void ModulatorSynth::handlePitchFade (const QuorEvent& e)
{
    const auto ratio = e.getPitchFactor();
    const auto seconds = e.getFadeTime() / 1000.0;

    for (int i = voices.size(); --i >= 0;)
    {
        auto* v = getVoice (i);

        if (! v->isActive() || v->getCurrentQuorEvent().getEventId() != e.getEventId())
            continue;

        if (seconds == 0.0)
        {
            v->eventPitchFactor = ratio;
            v->pitchFade.setImmediately (ratio);
        }
        else
        {
            v->pitchFade.startFade (ratio, (int) std::floor (v->getSampleRate() * seconds));
        }
    }
}

//==============================================================================
void ModulatorSynth::handleNoteOnEvent (const QuorEvent& e)
{
    const ScopedGlitchDetector glitchDetector (this, DebugLogger::Location::NoteOnCallback);

    if (collectSoundsToBeStarted (e) == 0)
        return;

    handleVoiceLimit (soundsToStart.size());

    const auto mpeEnabled = getMainController()->getMacroManagerAutomation().getMPEData().isMpeEnabled();
    const auto channel = toMidiChannel (e);
    auto* handler = getUniformVoiceHandler();

    for (auto* sound : soundsToStart)
    {
        ModulatorSynthVoice* chosen = nullptr;

        if (handler != nullptr)
        {
            if (soundsToStart.size() > 1)
                continue;

            // The shared index is the point of the handler: a note whose slot this generator has
            // no voice for is not started on some other voice.
            const auto slot = handler->findVoiceSlot (e);
            chosen = slot ? getVoice (*slot) : nullptr;

            if (chosen == nullptr)
                continue;
        }

        for (auto* juceVoice : voices)
        {
            auto* v = static_cast<ModulatorSynthVoice*> (juceVoice);

            if (v->getCurrentlyPlayingNote() == e.getNoteNumber() && v->getCurrentQuorEvent() != e
                && (mpeEnabled || v->isPlayingChannel (channel)))
                handleRetriggeredNote (v);

            if (chosen == nullptr && ! v->isActive())
                chosen = v;
        }

        if (chosen == nullptr)
            continue;

        // A voice that still holds a sound is cut before it takes the new start state, so that
        // stopping the old note cannot reset the new one.
        if (chosen->getCurrentlyPlayingSound() != nullptr)
            chosen->resetVoice();

        chosen->setStartState (e, getMainController()->getUptime());
        preStartVoice (chosen->getVoiceIndex(), e);
        startVoiceWithEvent (chosen, sound, e);
    }
}

int ModulatorSynth::collectSoundsToBeStarted (const QuorEvent& e)
{
    soundsToStart.clear();

    if (soundCollector != nullptr)
    {
        soundCollector->collectSounds (e, soundsToStart);
        return soundsToStart.size();
    }

    const auto note = e.getNoteNumber() + e.getTransposeAmount();
    const auto velocity = (float) e.getVelocity() / 127.0f;

    for (auto* s : sounds)
        if (auto* sound = dynamic_cast<ModulatorSynthSound*> (s); sound != nullptr
            && soundCanBePlayed (sound, e.getChannel(), note, velocity))
            soundsToStart.add (sound);

    return soundsToStart.size();
}

bool ModulatorSynth::soundCanBePlayed (ModulatorSynthSound* sound, int midiChannel, int midiNoteNumber, float velocity)
{
    return sound->appliesToChannel (midiChannel)
        && sound->appliesToNote (midiNoteNumber)
        && sound->appliesToVelocity ((int) (velocity * 127.0f));
}

bool ModulatorSynth::handleVoiceLimit (int numSoundsToStart)
{
    const auto limit = effectiveVoiceLimit.load();

    if (limit < numSoundsToStart)
    {
        soundsToStart.truncate (limit);
        numSoundsToStart = limit;
    }

    auto numFree = limit + pendingRemovalVoices.size() - activeVoices.size();

    if (numSoundsToStart < numFree)
        return false;

    auto anyKilled = false;

    for (;;)
    {
        const auto numKilled = killOldestVoice (numFree != 0);
        numFree += numKilled;
        anyKilled = anyKilled || numKilled > 0;

        if (numFree > numSoundsToStart || numKilled == 0)
            break;
    }

    return anyKilled;
}

int ModulatorSynth::resetVoiceAndSiblings (ModulatorSynthVoice* voice)
{
    const auto startEvent = voice->getCurrentQuorEvent();
    int numReset = 0;

    for (auto* v : activeVoices)
    {
        if (v->isActive() && v->getCurrentQuorEvent() == startEvent)
        {
            v->resetVoice();
            ++numReset;
        }
    }

    return numReset;
}

int ModulatorSynth::killOldestVoice (bool fadeAllowed)
{
    ModulatorSynthVoice* oldest = nullptr;

    // Returns a count when a voice already fading had to be cut at once, else -1.
    auto findOldest = [&] (bool releasedOnly) -> int
    {
        for (auto* v : activeVoices)
        {
            if (! v->isActive() || (releasedOnly && ! v->isTailing()))
                continue;

            if (v->isBeingKilled())
            {
                if (! fadeAllowed)
                    return resetVoiceAndSiblings (v);

                continue;
            }

            if (oldest == nullptr || v->getVoiceStartTime() < oldest->getVoiceStartTime())
                oldest = v;
        }

        return -1;
    };

    if (const auto numReset = findOldest (true); numReset >= 0)
        return numReset;

    if (oldest == nullptr)
        if (const auto numReset = findOldest (false); numReset >= 0)
            return numReset;

    if (oldest != nullptr)
        return killVoiceAndSiblings (oldest, fadeAllowed);

    for (auto* v : activeVoices)
        if (v->isActive() && v->isBeingKilled())
            return resetVoiceAndSiblings (v);

    return 0;
}

int ModulatorSynth::killVoiceAndSiblings (ModulatorSynthVoice* voice, bool fadeAllowed)
{
    const auto startEvent = voice->getCurrentQuorEvent();
    int numSiblings = 0;

    auto kill = [fadeAllowed] (ModulatorSynthVoice* v)
    {
        if (fadeAllowed)
            v->killVoice();
        else
            v->resetVoice();
    };

    for (auto* v : activeVoices)
    {
        if (v != voice && v->isActive() && v->getCurrentQuorEvent() == startEvent)
        {
            kill (v);
            ++numSiblings;
        }
    }

    kill (voice);
    return 1 + numSiblings;
}

void ModulatorSynth::handleRetriggeredNote (ModulatorSynthVoice* v)
{
    if (killRetriggeredNotes.load())
        v->killVoice();
}

void ModulatorSynth::preStartVoice (int voiceIndex, const QuorEvent& e)
{
    lastStartedVoice = getVoice (voiceIndex);

    for (auto& record : modChains)
        record.startVoice (voiceIndex);

    effectChain->startVoice (voiceIndex, e);
}

void ModulatorSynth::startVoiceWithEvent (ModulatorSynthVoice* v, ModulatorSynthSound* s, const QuorEvent& e)
{
    if (needsGainEnvelopeFlag)
    {
        if (gainChain == nullptr || gainChain->isBypassed())
            return;

        const ModulatorChain::ActiveListsReader activeMods (*gainChain);

        if (! activeMods->hasActiveEnvelopes())
            return;
    }

    pendingRemovalVoices.remove (v);
    activeVoices.addIfNotAlreadyThere (v);

    // A voice the full active list cannot count would never be rendered or released.
    if (! activeVoices.contains (v))
        return;

    if (auto* handler = getUniformVoiceHandler(); handler != nullptr && ! v->holdsUniformSlot)
    {
        handler->addSlotUser (this, v->getVoiceIndex());
        v->holdsUniformSlot = true;
    }

    const auto channel = toMidiChannel (e);
    startVoice (v, s, channel, e.getNoteNumber(), (float) e.getVelocity() / 127.0f);
    v->setSustainPedalDown (pedalsDown.test ((size_t) channel));
    v->basePitchDelta = v->getPitchDelta();
}

void ModulatorSynth::handleNoteOffEvent (const QuorEvent& e)
{
    const auto channel = toMidiChannel (e);

    for (int i = voices.size(); --i >= 0;)
    {
        auto* v = getVoice (i);

        if (v->getCurrentQuorEvent().getEventId() != e.getEventId() || ! v->isPlayingChannel (channel))
            continue;

        auto* sound = v->getCurrentlyPlayingSound().get();

        if (sound == nullptr || ! sound->appliesToChannel (channel))
            continue;

        v->setKeyDown (false);

        if (! (v->isSustainPedalDown() || v->isSostenutoPedalDown()))
            v->stopNote ((float) e.getVelocity() / 127.0f, true);
    }
}

} // namespace quor
