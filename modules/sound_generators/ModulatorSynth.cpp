#include "modules/sound_generators/ModulatorSynth.h"

#include "core/controller/DeviceType.h"
#include "core/controller/GlobalSettingManager.h"
#include "core/controller/KillStateHandler.h"
#include "core/controller/LockHelpers.h"
#include "core/effects/EffectProcessorChainFactoryType.h"
#include "core/midi/MidiProcessorFactoryType.h"
#include "core/module_model/ProcessorIterator.h"
#include "modules/modulators/EnvelopeModulators.h"
#include "modules/sound_generators/ModulatorSynthChain.h"
#include "modules/sound_generators/UniformVoiceHandler.h"

namespace quor
{

namespace
{
    const juce::Identifier gainId ("Gain");
    const juce::Identifier balanceId ("Balance");
    const juce::Identifier voiceLimitId ("VoiceLimit");
    const juce::Identifier killFadeTimeId ("KillFadeTime");
    const juce::Identifier iconColourId ("IconColour");
    const juce::Identifier routingMatrixId ("RoutingMatrix");

    constexpr int visibleEditorState = 2;
}

//==============================================================================
ModulatorSynth::Documentation::Documentation()
{
    parameters = {
        { Gain, "Gain", "Gain", "The volume of the synth. It is stored as gain value from `0...1` so you need to use the conversion functions when using decibel ranges", {} },
        { Balance, "Balance", "Balance", "The stereo balance of the synth. The range is `-100...100`", {} },
        { VoiceLimit, "VoiceLimit", "VoiceLimit", "The number of voices that this synth can play.", {} },
        { KillFadeTime, "KillFadeTime", "KillFadeTime", "If you play more than the number of available voices this determines the fade out time of the voice that is going to be killed in ms", {} }
    };

    chains = {
        { MidiChainIndex, "MidiProcessor", "MIDI", "Every MIDI message that is received by the sound generator will be processed by this chain. If you ignore the message here, it won't be passed to child modules", {} },
        { GainChainIndex, "GainModulation", "Gain", "The volume modulation of this sound generator. The modulation range 0...1 will be used as gain value", {} },
        { PitchChainIndex, "PitchModulation", "Pitch", "The pitch modulation of this sound generator. The modulation range 0...1 will be converted to pitch values according to the BiPolar parameter", {} },
        { EffectChainIndex, "EffectChain", "FX", "the effect chain of this module", {} }
    };
}

//==============================================================================
ModulatorSynth::ModulatorSynth (MainController* mc, const juce::String& id, int numVoicesToUse)
    : Processor (mc, id, numVoicesToUse)
{
    internalBuffer.setSize (2, 0);
    scratchBuffers[0].setSize (1, 0);
    scratchBuffers[1].setSize (1, 0);

    midiProcessorChain = std::make_unique<MidiProcessorChain> (mc, "Midi Processor");
    midiProcessorChain->setFactoryType (new MidiProcessorFactoryType (this));
    midiProcessorChain->setOwnerSynth (this);
    midiProcessorChain->setEditorState (visibleEditorState, false);

    effectChain = std::make_unique<EffectProcessorChain> (mc, "FX", numVoicesToUse, this);
    effectChain->setFactoryType (new EffectProcessorChainFactoryType (numVoicesToUse, this));
    effectChain->setEditorState (visibleEditorState, false);

    modChains.addChain (this, "GainModulation", ModulatorChain::BufferedChain::Normal, Modulation::GainMode);
    modChains.addChain (this, "PitchModulation", ModulatorChain::BufferedChain::Normal, Modulation::PitchMode);

    effectChain->setParentProcessor (this);
    midiProcessorChain->setParentProcessor (this);
    setVoiceLimit (numVoicesToUse);

    stopSynthTimers();
    getMatrix().init (this);

    for (auto name : { "Gain", "Balance", "VoiceLimit", "KillFadeTime" })
        parameterNames.add (name);

    for (auto name : { "OverviewFolded", "MidiProcessorShown", "GainModulationShown", "PitchModulationShown", "EffectChainShown" })
        editorStateIdentifiers.add (name);
}

ModulatorSynth::~ModulatorSynth()
{
    {
        LockHelpers::SafeLock audioLock (getMainController(), LockHelpers::Type::AudioLock, isOnAir());

        activeVoices.clear();
        pendingRemovalVoices.clear();
        lastStartedVoice = nullptr;
        clearVoices();
    }

    midiProcessorChain.reset();
    gainChain = nullptr;
    pitchChain = nullptr;
    effectChain.reset();
    modChains = {};
    uniformVoiceHandler = nullptr;
    soundCollector.reset();
}

void ModulatorSynth::finaliseModChains()
{
    // The chains exist once; a second call would replace chains that modules may already hold.
    if (modChainsFinalised)
        return;

    modChains.finalise();

    gainChain = modChains[0].getChain();
    pitchChain = modChains[1].getChain();

    modChains[0].checkForConstantBlocks = true;
    modChains[0].includeMonophonicValues = false;
    modChains[1].checkForConstantBlocks = true;
    modChains[1].useMonophonicBufferDirectly = false;

    gainChain->setTableValueConverter (ModulatorChain::getGainValueText);
    pitchChain->setTableValueConverter (ModulatorChain::getPitchValueText);

    disabledChains.reset();

    for (auto& record : modChains)
        record.getChain()->setParentProcessor (this);

    modChainsFinalised = true;
}

//==============================================================================
void ModulatorSynth::noteOn (int midiChannel, int midiNoteNumber, float velocity)
{
    const QuorEvent e (QuorEvent::Type::NoteOn, (juce::uint8) midiNoteNumber,
                       (juce::uint8) (velocity * 127.0f), (juce::uint8) midiChannel);
    handleNoteOnEvent (e);
}

juce::SynthesiserVoice* ModulatorSynth::findVoiceToSteal (juce::SynthesiserSound* soundToPlay, int midiChannel,
                                                         int midiNoteNumber) const
{
    for (auto* v : activeVoices)
        if (v->isBeingKilled())
            return v;

    return juce::Synthesiser::findVoiceToSteal (soundToPlay, midiChannel, midiNoteNumber);
}

void ModulatorSynth::allNotesOff (int midiChannel, bool allowTailOff)
{
    for (auto* v : voices)
        if (v->isVoiceActive() && (midiChannel <= 0 || v->isPlayingChannel (midiChannel)))
            v->stopNote (1.0f, allowTailOff);

    pedalsDown.reset();
}

void ModulatorSynth::handleSustainPedal (int midiChannel, bool isDown)
{
    if (! juce::isPositiveAndBelow (midiChannel - 1, 16))
        return;

    if (isDown)
    {
        pedalsDown.set ((size_t) midiChannel);

        for (auto* v : voices)
            if (v->isPlayingChannel (midiChannel) && v->isKeyDown())
                v->setSustainPedalDown (true);

        return;
    }

    for (auto* v : voices)
    {
        if (v->isVoiceActive() && v->isPlayingChannel (midiChannel))
        {
            v->setSustainPedalDown (false);

            if (! (v->isKeyDown() || v->isSostenutoPedalDown()))
                v->stopNote (1.0f, true);
        }
    }

    pedalsDown.reset ((size_t) midiChannel);
}

void ModulatorSynth::handleSostenutoPedal (int midiChannel, bool isDown)
{
    if (! juce::isPositiveAndBelow (midiChannel - 1, 16))
        return;

    for (auto* v : voices)
    {
        if (v->isVoiceActive() && v->isPlayingChannel (midiChannel))
        {
            if (isDown)
                v->setSostenutoPedalDown (true);
            else if (v->isSostenutoPedalDown())
                v->stopNote (1.0f, true);
        }
    }
}

//==============================================================================
std::unique_ptr<ProcessorDocumentation> ModulatorSynth::createDocumentation() const
{
    return std::make_unique<Documentation>();
}

juce::ValueTree ModulatorSynth::exportAsValueTree() const
{
    auto v = Processor::exportAsValueTree();
    v.addChild (getMatrix().exportAsValueTree(), -1, nullptr);

    v.setProperty (gainId, getAttribute (Gain), nullptr);
    v.setProperty (balanceId, getAttribute (Balance), nullptr);
    v.setProperty (voiceLimitId, getAttribute (VoiceLimit), nullptr);
    v.setProperty (killFadeTimeId, getAttribute (KillFadeTime), nullptr);
    v.setProperty (iconColourId, juce::String::toHexString ((int) iconColour.load()), nullptr);
    return v;
}

void ModulatorSynth::restoreFromValueTree (const juce::ValueTree& v)
{
    auto matrixTree = v.getChildWithName (routingMatrixId);

    if (matrixTree.isValid())
        getMatrix().restoreFromValueTree (matrixTree);

    // A stored module without these properties restores them as 0, as presets expect.
    setInternalAttribute (Gain, (float) v.getProperty (gainId, 0.0f));
    setInternalAttribute (Balance, (float) v.getProperty (balanceId, 0.0f));
    setInternalAttribute (VoiceLimit, (float) v.getProperty (voiceLimitId, 0.0f));
    setInternalAttribute (KillFadeTime, (float) v.getProperty (killFadeTimeId, 0.0f));

    iconColour = (juce::uint32) v.getProperty (iconColourId).toString().getHexValue32();

    Processor::restoreFromValueTree (v);
}

float ModulatorSynth::getAttribute (int index) const
{
    switch (index)
    {
        case Gain:          return gain.load();
        case Balance:       return balance.load();
        case VoiceLimit:    return (float) voiceLimit.load();
        case KillFadeTime:  return killFadeTime.load();
        default:            return 0.0f;
    }
}

void ModulatorSynth::setInternalAttribute (int index, float newValue)
{
    switch (index)
    {
        case Gain:
            gain.store (newValue);
            break;

        case Balance:
        {
            balance.store (newValue);

            if (newValue == 0.0f)
            {
                leftBalanceGain.store (1.0f);
                rightBalanceGain.store (1.0f);
                break;
            }

            const auto angle = newValue < -1.0f ? 0.0f
                                                : (juce::jmin (newValue, 1.0f) + 1.0f) * juce::MathConstants<float>::pi * 0.25f;
            leftBalanceGain.store (juce::MathConstants<float>::sqrt2 * std::cos (angle));
            rightBalanceGain.store (juce::MathConstants<float>::sqrt2 * std::sin (angle));
            break;
        }

        case VoiceLimit:
            setVoiceLimit ((int) newValue);
            break;

        case KillFadeTime:
            killFadeTime.store (newValue);
            updateKillFadeFactor();
            break;

        default:
            break;
    }
}

float ModulatorSynth::getDefaultValue (int index) const
{
    switch (index)
    {
        case Gain:          return 1.0f;
        case Balance:       return 0.0f;
        case VoiceLimit:    return 64.0f;
        case KillFadeTime:  return 20.0f;
        default:            return 0.0f;
    }
}

Processor* ModulatorSynth::getChildProcessor (int index)
{
    switch (index)
    {
        case MidiChainIndex:    return midiProcessorChain.get();
        case GainChainIndex:    return gainChain;
        case PitchChainIndex:   return pitchChain;
        case EffectChainIndex:  return effectChain.get();
        default:                return nullptr;
    }
}

const Processor* ModulatorSynth::getChildProcessor (int index) const
{
    return const_cast<ModulatorSynth*> (this)->getChildProcessor (index);
}

void ModulatorSynth::updateKillFadeFactor()
{
    // No fade length (a time of 0, or no sample rate yet) cuts at once; a negative length from an
    // unprepared generator would otherwise make the level grow.
    const auto numSamples = (int) (killFadeTime.load() * 0.001 * getSampleRate());
    const auto factor = numSamples > 0 ? (float) std::pow (0.001, 1.0 / numSamples) : 0.0f;

    for (auto* v : voices)
        static_cast<ModulatorSynthVoice*> (v)->setKillFadeFactor (factor);
}

void ModulatorSynth::setVoiceLimit (int newVoiceLimit)
{
    const auto limit = juce::jlimit (2, maxVoices, newVoiceLimit);
    voiceLimit.store (limit);

    if (limit <= 8)
    {
        effectiveVoiceLimit.store (limit);
        return;
    }

    auto factor = 1.0;

    if (auto* settings = dynamic_cast<GlobalSettingManager*> (getMainController()))
    {
        switch (settings->getVoiceAmountMultiplier())
        {
            case 2:  factor = 0.5; break;
            case 4:  factor = 0.25; break;
            case 8:  factor = 0.125; break;
            default: factor = 1.0; break;
        }
    }

    if (DeviceType::isAUv3())
        factor = 0.25;

    effectiveVoiceLimit.store (juce::jmax (8, (int) (limit * factor)));
}

//==============================================================================
void ModulatorSynth::resizeBuffer (juce::AudioSampleBuffer& b, int numChannels, int newBlockSize)
{
    const auto mustResize = DeviceType::isAUv3() ? b.getNumSamples() != newBlockSize
                                                 : b.getNumSamples() < newBlockSize;

    if (! mustResize)
        return;

    b.setSize (numChannels, newBlockSize, true, true, false);

    if (! b.hasBeenCleared())
        b.clear();
}

void ModulatorSynth::prepareToPlay (double newSampleRate, int samplesPerBlock)
{
    LockHelpers::SafeLock audioLock (getMainController(), LockHelpers::Type::AudioLock, isOnAir());

    if (newSampleRate == -1.0)
        return;

    internalBuffer.setSize (getMatrix().getNumSourceChannels(), internalBuffer.getNumSamples(), true, true, false);

    if (samplesPerBlock > 0)
    {
        for (auto& b : scratchBuffers)
            resizeBuffer (b, 1, samplesPerBlock);

        resizeBuffer (internalBuffer, internalBuffer.getNumChannels(), samplesPerBlock);
        internalBufferIsClear = internalBuffer.hasBeenCleared();
    }

    for (auto* v : voices)
        static_cast<ModulatorSynthVoice*> (v)->prepareToPlay (samplesPerBlock, newSampleRate);

    setCurrentPlaybackSampleRate (newSampleRate);
    Processor::prepareToPlay (newSampleRate, samplesPerBlock);

    midiProcessorChain->prepareToPlay (newSampleRate, samplesPerBlock);
    modChains.prepareToPlay (newSampleRate, samplesPerBlock);
    effectChain->prepareToPlay (newSampleRate, samplesPerBlock);

    updateKillFadeFactor();
    needsGainEnvelopeFlag = parentGroup == nullptr && needsGainEnvelope();
}

void ModulatorSynth::numSourceChannelsChanged()
{
    const juce::ScopedLock sl (getMainController()->getLock());

    if (internalBuffer.getNumSamples() > 0)
        internalBuffer.setSize (getMatrix().getNumSourceChannels(), internalBuffer.getNumSamples(), true, true, false);

    matchEffectChannels();
}

void ModulatorSynth::numDestinationChannelsChanged()
{
    matchEffectChannels();
}

void ModulatorSynth::matchEffectChannels()
{
    const auto c = juce::jmax (1, juce::jmin (getMatrix().getNumSourceChannels(), (int) MatrixData::NumMaxChannels));

    for (int i = 0; i < effectChain->getNumChildProcessors(); ++i)
    {
        if (auto* routable = dynamic_cast<RoutableProcessor*> (effectChain->getChildProcessor (i)))
        {
            auto& matrix = routable->getMatrix();

            if (matrix.getNumSourceChannels() != c)
                matrix.setNumSourceChannels (c);

            // Tells the effect in every case.
            matrix.setNumDestinationChannels (c);
        }
    }
}

void ModulatorSynth::setBypassed (bool shouldBeBypassed, dispatch::DispatchType t)
{
    if (isBypassed() == shouldBeBypassed)
        return;

    Processor::setBypassed (shouldBeBypassed, t);

    if (shouldBeBypassed)
    {
        effectChain->killMasterEffects();
    }
    else
    {
        for (int i = 0; i < effectChain->getNumMasterEffects(); ++i)
            effectChain->getMasterEffect (i)->updateSoftBypass();

        effectChain->clearTailCountdown();
    }

    getMainController()->getKillStateHandler().deferToThread (this, [shouldBeBypassed] (Processor* p)
    {
        static_cast<ModulatorSynth*> (p)->softBypassed.store (shouldBeBypassed);
        return SafeFunctionCall::Status::OK;
    }, MainController::KillStateHandler::TargetThread::SampleLoadingThread);
}

//==============================================================================
ModulatorSynthVoice* ModulatorSynth::getVoice (int index) const
{
    // The voices are added once by the concrete constructor and never change while the generator
    // renders, so the audio thread reads the list without the synthesiser's lock.
    return static_cast<ModulatorSynthVoice*> (voices[index]);
}

bool ModulatorSynth::isRenderingActive() const
{
    if (softBypassed.load())
        return false;

    for (auto* v : voices)
        if (static_cast<ModulatorSynthVoice*> (v)->isActive())
            return true;

    return effectChain->hasTailingMasterEffects();
}

void ModulatorSynth::resetAllVoices()
{
    {
        LockHelpers::SafeLock audioLock (getMainController(), LockHelpers::Type::AudioLock, isOnAir());

        for (auto* v : voices)
            static_cast<ModulatorSynthVoice*> (v)->resetVoice();

        lastStartedVoice = nullptr;
        activeVoices.clear();
        pendingRemovalVoices.clear();
    }

    effectChain->resetMasterEffects();
}

void ModulatorSynth::killAllVoices()
{
    if (parentGroup != nullptr)
    {
        parentGroup->killAllVoices();
        return;
    }

    for (auto* v : activeVoices)
        if (v->isActive())
            v->killVoice();

    effectChain->killMasterEffects();
}

void ModulatorSynth::addDefaultGainEnvelope()
{
    if (dynamic_cast<ModulatorSynthChain*> (this) != nullptr || gainChain == nullptr)
        return;

    int numEnvelopes = 0;
    Processor::Iterator<EnvelopeModulator> iter (gainChain);

    while (iter.getNextProcessor() != nullptr)
        ++numEnvelopes;

    // The gain chain is itself an envelope, so one means it holds none.
    if (numEnvelopes > 1)
        return;

    gainChain->getHandler()->add (new SimpleEnvelope (getMainController(), "DefaultEnvelope",
                                                      getVoiceAmount(), Modulation::GainMode), nullptr);
    setEditorState (GainModulationShown, true);
}

void ModulatorSynth::clearInternalBuffer()
{
    if (! internalBufferIsClear)
        internalBuffer.clear();

    internalBufferIsClear = true;
}

void ModulatorSynth::setUniformVoiceHandler (bool shouldBeEnabled, UniformVoiceHandler* handler)
{
    if (shouldBeEnabled && handler != nullptr)
        uniformVoiceHandler = handler;
    else
        uniformVoiceHandler = nullptr;
}

void ModulatorSynth::setSoundCollector (std::unique_ptr<SoundCollectorBase> newCollector)
{
    {
        LockHelpers::SafeLock audioLock (getMainController(), LockHelpers::Type::AudioLock, isOnAir());
        std::swap (soundCollector, newCollector);
    }

    // The old collector is destroyed here, outside the lock.
}

UniformVoiceHandler* ModulatorSynth::getUniformVoiceHandler() const noexcept
{
    return uniformVoiceHandler.get();
}

//==============================================================================
void ModulatorSynth::setSynthTimerInterval (int timerIndex, double intervalSeconds)
{
    if (! juce::isPositiveAndBelow (timerIndex, numSynthTimers))
        return;

    const auto interval = juce::jmax (0.0, intervalSeconds);

    nextTimerCallbackTimes[(size_t) timerIndex].store (getMainController()->getUptime() + interval);
    timerIntervals[(size_t) timerIndex].store (interval);

    auto anyRunning = false;

    for (auto& i : timerIntervals)
        anyRunning = anyRunning || i.load() > 0.0;

    synthTimersActive.store (anyRunning);
}

double ModulatorSynth::getSynthTimerInterval (int timerIndex) const noexcept
{
    return juce::isPositiveAndBelow (timerIndex, numSynthTimers) ? timerIntervals[(size_t) timerIndex].load() : 0.0;
}

void ModulatorSynth::stopSynthTimers() noexcept
{
    synthTimersActive.store (false);

    for (int i = 0; i < numSynthTimers; ++i)
    {
        timerIntervals[(size_t) i].store (0.0);
        nextTimerCallbackTimes[(size_t) i].store (0.0);
    }
}

float ModulatorSynth::getEventGainFactor (const QuorEvent& e) noexcept
{
    const auto g = e.getGain();
    return g <= -100 ? 0.0f : std::pow (10.0f, (float) g * 0.05f);
}

bool ModulatorSynth::isRootSynthChain() const
{
    return static_cast<const ModulatorSynth*> (getMainController()->getMainSynthChain()) == this;
}

} // namespace quor
