#include "modules/sound_generators/ModulatorSynthGroup.h"

#include "core/controller/CodeHandler.h"
#include "core/controller/KillStateHandler.h"
#include "core/controller/LockHelpers.h"
#include "core/module_model/ModulatorSynthChainFactoryType.h"
#include "sampler/ModulatorSampler.h"

namespace quor
{

namespace
{
    const juce::Identifier enableFmId ("EnableFM");
    const juce::Identifier carrierIndexId ("CarrierIndex");
    const juce::Identifier modulatorIndexId ("ModulatorIndex");
    const juce::Identifier unisonoVoiceAmountId ("UnisonoVoiceAmount");
    const juce::Identifier unisonoDetuneId ("UnisonoDetune");
    const juce::Identifier unisonoSpreadId ("UnisonoSpread");
    const juce::Identifier forceMonoId ("ForceMono");
    const juce::Identifier killSecondVoicesId ("KillSecondVoices");

    /** The attributes a group stores in its state, in the order they are written and read. */
    const std::pair<int, juce::Identifier> storedAttributes[] = {
        { ModulatorSynthGroup::EnableFM, enableFmId },
        { ModulatorSynthGroup::CarrierIndex, carrierIndexId },
        { ModulatorSynthGroup::ModulatorIndex, modulatorIndexId },
        { ModulatorSynthGroup::UnisonoVoiceAmount, unisonoVoiceAmountId },
        { ModulatorSynthGroup::UnisonoDetune, unisonoDetuneId },
        { ModulatorSynthGroup::UnisonoSpread, unisonoSpreadId },
        { ModulatorSynthGroup::KillSecondVoices, killSecondVoicesId }
    };

    constexpr int sampleVoiceAmountAttribute = ModulatorSampler::VoiceAmount;
}

//==============================================================================
SynthGroupConstrainer::SynthGroupConstrainer()
{
    excludedTypes.add ({ "SynthChain", "Container" });
    excludedTypes.add ({ "GlobalModulatorContainer", "Global Modulator Container" });
    excludedTypes.add ({ "SynthGroup", "Synthesiser Group" });
}

bool SynthGroupConstrainer::allowType (const juce::Identifier& typeId)
{
    for (const auto& e : excludedTypes)
        if (e.type == typeId)
            return false;

    return true;
}

bool SynthGroupFXConstrainer::allowType (const juce::Identifier& typeId)
{
    const auto id = typeId.toString();
    return id.toLowerCase().contains ("poly") || id == "StereoFX";
}

//==============================================================================
void ModulatorSynthGroup::ModulatorSynthGroupHandler::add (Processor* newProcessor, Processor*)
{
    auto* child = dynamic_cast<ModulatorSynth*> (newProcessor);

    if (child == nullptr)
        return;

    auto* mc = group.getMainController();

    if (group.children.size() >= maxChildren)
    {
        mc->getConsoleHandler().writeToConsole ("A synth group holds at most " + juce::String (maxChildren)
                                                    + " sound generators: " + child->getId() + " was not added.",
                                                1, &group);
        return;
    }

    auto* fx = child->getEffectChain();

    if (fx->getHandler()->getNumProcessors() > 0)
    {
        juce::Array<Processor*> toRemove;

        for (auto* e : fx->getAllEffects())
            if (dynamic_cast<VoiceEffectProcessor*> (e) == nullptr)
                toRemove.add (e);

        for (auto* e : toRemove)
            fx->getHandler()->remove (e, true);

        if (! toRemove.isEmpty())
            group.notifier ("Removed non-polyphonic FX", "A child of a synth group can only render polyphonic effects");
    }
    else if (auto* sampler = dynamic_cast<ModulatorSampler*> (child);
             sampler != nullptr && (int) sampler->getAttribute (sampleVoiceAmountAttribute) != group.groupVoiceCount)
    {
        const auto ok = group.confirmer ("Different Voice Amount detected",
                                         "StreamingSamplers that are added to a SynthGroup must have the same voice number as the SynthGroup\n Press OK to resize the voice amount.");

        if (! ok)
            return;

        sampler->setInternalAttribute (sampleVoiceAmountAttribute, (float) group.groupVoiceCount);

        if (auto* sender = sampler->getDispatcher().getSlotSender (dispatch::library::Processor::attributeSender))
            sender->sendChangeMessage ((uint8_t) sampleVoiceAmountAttribute, dispatch::DispatchType::allQueues);
    }

    child->setGroup (&group);
    child->disableChain (MidiChainIndex, true);
    fx->getFactoryType()->setConstrainer (new SynthGroupFXConstrainer(), true);
    child->getModChains()[0].includeMonophonicValues = true;

    child->prepareToPlay (group.getSampleRate(), group.getBlockSize());
    child->setParentProcessor (&group);

    {
        const auto onAir = group.isOnAir();
        LockHelpers::SafeLock iteratorLock (mc, LockHelpers::Type::IteratorLock, onAir);
        LockHelpers::SafeLock audioLock (mc, LockHelpers::Type::AudioLock, onAir);

        child->setIsOnAir (onAir);
        group.children.add (child);
        group.enabledChildren.setBit (group.children.size() - 1);

        for (int i = 0; i < group.getNumVoices(); ++i)
            if (auto* v = group.getGroupVoice (i))
                v->appendChildEntry (child);

        group.sendFmStateChange();
    }

    // Outside the locks: on the sample loading thread the check may wait for silenced voices.
    group.deferFmCheck();
    group.sendFmStateChange();
    notifyListeners (Listener::Added, child);
}

void ModulatorSynthGroup::ModulatorSynthGroupHandler::remove (Processor* processorToBeRemoved, bool deleteProcessor)
{
    auto* child = dynamic_cast<ModulatorSynth*> (processorToBeRemoved);

    if (child == nullptr || ! group.children.contains (child))
        return;

    notifyListeners (Listener::Removed, child);
    removeChild (child);

    // A group being destroyed has no FM to check.
    if (! group.destroying)
    {
        group.deferFmCheck();
        group.sendFmStateChange();
    }

    if (deleteProcessor)
        delete child;
}

void ModulatorSynthGroup::ModulatorSynthGroupHandler::removeChild (ModulatorSynth* child)
{
    {
        auto* mc = group.getMainController();
        const auto onAir = group.isOnAir();
        LockHelpers::SafeLock iteratorLock (mc, LockHelpers::Type::IteratorLock, onAir);
        LockHelpers::SafeLock audioLock (mc, LockHelpers::Type::AudioLock, onAir);

        for (int i = 0; i < group.getNumVoices(); ++i)
            if (auto* v = group.getGroupVoice (i))
                v->dropChildEntry (child);

        child->setIsOnAir (false);
        group.children.removeObject (child, false);

        // A generator that leaves the group must not forward its kills to it any more.
        child->setGroup (nullptr);
    }
}

Processor* ModulatorSynthGroup::ModulatorSynthGroupHandler::getProcessor (int index)
{
    return group.children[index];
}

const Processor* ModulatorSynthGroup::ModulatorSynthGroupHandler::getProcessor (int index) const
{
    return group.children[index];
}

int ModulatorSynthGroup::ModulatorSynthGroupHandler::getNumProcessors() const
{
    return group.children.size();
}

void ModulatorSynthGroup::ModulatorSynthGroupHandler::clear()
{
    notifyListeners (Listener::Cleared, nullptr);

    // Through the removal path, so that no group voice keeps a child voice of a deleted child.
    while (auto* child = group.children.getLast())
    {
        removeChild (child);
        delete child;
    }

    // Without children there is no FM, whichever thread the edits come from.
    group.checkFmState();
    group.sendFmStateChange();
}

//==============================================================================
ModulatorSynthGroup::Documentation::Documentation()
{
    title = "Synthesiser Group";

    parameters = {
        { EnableFM, "EnableFM", "Enable FM", "Enables FM synthesis for this group.", {} },
        { CarrierIndex, "CarrierIndex", "Carrier Index", "the index for the FM carrier.", {} },
        { ModulatorIndex, "ModulatorIndex", "Modulator Index", "the index for the FM Modulator", {} },
        { UnisonoVoiceAmount, "UnisonoVoiceAmount", "Unisono Voices", "the number of unisono voices", {} },
        { UnisonoDetune, "UnisonoDetune", "Unisono Detune", "The detune amount for the unisono voices", {} },
        { UnisonoSpread, "UnisonoSpread", "Unisono Spread", "the spread amount for the unisono voices", {} },
        { ForceMono, "ForceMono", "Force Mono", "if enabled, the voices will be rendered as mono voice", {} },
        { KillSecondVoices, "KillSecondVoices", "Kill second voices", "kills the second voices", {} }
    };

    chains = {
        { DetuneModulation, "DetuneModulation", "Detune Mod", "Modulates the unisono detune amount.", {} },
        { SpreadModulation, "SpreadModulation", "Spread mod", "Modulates the unisono stereo spread amount.", {} }
    };
}

//==============================================================================
ModulatorSynthGroup::ModulatorSynthGroup (MainController* mc, const juce::String& id, int numVoicesToUse)
    : ModulatorSynth (mc, id, numVoicesToUse),
      handler (*this),
      groupVoiceCount (numVoicesToUse)
{
    modChains.addChain (this, "Detune Mod", ModulatorChain::BufferedChain::Normal, Modulation::GainMode);
    modChains.addChain (this, "Spread Mod", ModulatorChain::BufferedChain::Normal, Modulation::GainMode);
    finaliseModChains();

    detuneChain = modChains[detuneRecord].getChain();
    spreadChain = modChains[spreadRecord].getChain();
    detuneChain->setColour (juce::Colour (0xff880022));
    spreadChain->setColour (juce::Colour (0xff22aa88));

    setFactoryType (new ModulatorSynthChainFactoryType (groupVoiceCount, this));
    factory->setConstrainer (new SynthGroupConstrainer(), true);

    setInternalAttribute (Gain, 1.0f);

    for (auto name : { "EnableFM", "CarrierIndex", "ModulatorIndex", "UnisonoVoiceAmount",
                       "UnisonoDetune", "UnisonoSpread", "ForceMono", "KillSecondVoices" })
        parameterNames.add (name);

    getDispatcher().setNumAttributes ((uint16_t) getNumParameters());

    for (int i = 0; i < numVoicesToUse; ++i)
        addVoice (new ModulatorSynthGroupVoice (this, i));

    auto* sound = new ModulatorSynthGroupSound();
    addSound (sound);
    soundsToStart.addIfNotAlreadyThere (sound);

    // The audio thread reads the children without a lock; the array never moves its storage.
    children.ensureStorageAllocated (maxChildren);

    notifier = [this] (const juce::String& t, const juce::String& text)
    {
        getMainController()->getConsoleHandler().writeToConsole (t + ": " + text, 0, this);
    };

    confirmer = [] (const juce::String&, const juce::String&) { return true; };
}

ModulatorSynthGroup::~ModulatorSynthGroup()
{
    destroying = true;
    handler.clearAsync (this);
    factory.reset();
}

void ModulatorSynthGroup::setFactoryType (FactoryType* newFactoryType)
{
    if (newFactoryType != factory.get())
        factory.reset (newFactoryType);
}

void ModulatorSynthGroup::setConfirmer (Confirmer newConfirmer)
{
    if (newConfirmer)
        confirmer = std::move (newConfirmer);
}

void ModulatorSynthGroup::setNotifier (Notifier newNotifier)
{
    if (newNotifier)
        notifier = std::move (newNotifier);
}

//==============================================================================
std::unique_ptr<ProcessorDocumentation> ModulatorSynthGroup::createDocumentation() const
{
    return std::make_unique<Documentation>();
}

juce::ValueTree ModulatorSynthGroup::exportAsValueTree() const
{
    auto v = ModulatorSynth::exportAsValueTree();

    for (const auto& [index, id] : storedAttributes)
        v.setProperty (id, getAttribute (index), nullptr);

    return v;
}

void ModulatorSynthGroup::restoreFromValueTree (const juce::ValueTree& v)
{
    ModulatorSynth::restoreFromValueTree (v);

    // A missing property restores as 0, as stored presets expect.
    for (const auto& [index, id] : storedAttributes)
        setInternalAttribute (index, (float) v.getProperty (id, 0.0f));
}

float ModulatorSynthGroup::getAttribute (int index) const
{
    switch (index)
    {
        case EnableFM:              return fmEnabled.load() ? 1.0f : 0.0f;
        case CarrierIndex:          return (float) carrierIndex.load();
        case ModulatorIndex:        return (float) modulatorIndex.load();
        case UnisonoVoiceAmount:    return (float) unisonoVoiceAmount.load();
        case UnisonoDetune:         return (float) unisonoDetuneAmount.load();
        case UnisonoSpread:         return unisonoSpreadAmount.load();
        case ForceMono:             return forceMono.load() ? 1.0f : 0.0f;
        case KillSecondVoices:      return killSecondVoices.load() ? 1.0f : 0.0f;
        default:                    return ModulatorSynth::getAttribute (index);
    }
}

void ModulatorSynthGroup::setInternalAttribute (int index, float newValue)
{
    switch (index)
    {
        case EnableFM:
        {
            const auto b = newValue > 0.5f;

            if (b != fmEnabled.load())
            {
                fmEnabled.store (b);
                deferFmCheck();
                sendFmStateChange();
            }

            break;
        }

        case CarrierIndex:
        {
            const auto k = (int) newValue;

            if (k != carrierIndex.load())
            {
                carrierIndex.store (k);
                deferFmCheck();
                sendFmStateChange();
            }

            carrierIsSampler.store (dynamic_cast<ModulatorSampler*> (getChildSynth (k)) != nullptr);
            break;
        }

        case ModulatorIndex:
        {
            const auto k = (int) newValue;

            if (k != modulatorIndex.load())
            {
                modulatorIndex.store (k);
                deferFmCheck();
                sendFmStateChange();
            }

            break;
        }

        case UnisonoVoiceAmount:
        {
            const auto t = (int) newValue;
            const auto amount = t < 2 ? 1 : t;
            unisonoVoiceAmount.store (amount);

            detuneChain->setBypassed (t < 2, dispatch::DispatchType::notSpecified);
            spreadChain->setBypassed (amount == 1, dispatch::DispatchType::notSpecified);
            setVoiceLimit (maxVoices / amount);
            break;
        }

        case UnisonoDetune:     unisonoDetuneAmount.store ((double) newValue); break;
        case UnisonoSpread:     unisonoSpreadAmount.store (newValue); break;
        case ForceMono:         forceMono.store (newValue > 0.5f); break;
        case KillSecondVoices:  killSecondVoices.store (newValue > 0.5f); break;
        default:                ModulatorSynth::setInternalAttribute (index, newValue); break;
    }
}

float ModulatorSynthGroup::getDefaultValue (int index) const
{
    switch (index)
    {
        case EnableFM:              return 0.0f;
        case CarrierIndex:          return -1.0f;
        case ModulatorIndex:        return -1.0f;
        case UnisonoVoiceAmount:    return 1.0f;
        case UnisonoDetune:         return 0.0f;
        case UnisonoSpread:         return 1.0f;
        case ForceMono:             return 0.0f;
        case KillSecondVoices:      return 0.0f;
        default:                    return index < numModulatorSynthParameters ? ModulatorSynth::getDefaultValue (index) : -1.0f;
    }
}

Processor* ModulatorSynthGroup::getChildProcessor (int index)
{
    switch (index)
    {
        case DetuneModulation:  return detuneChain;
        case SpreadModulation:  return spreadChain;
        default:                break;
    }

    if (index < numInternalChains)
        return ModulatorSynth::getChildProcessor (index);

    return children[index - numGroupInternalChains];
}

const Processor* ModulatorSynthGroup::getChildProcessor (int index) const
{
    return const_cast<ModulatorSynthGroup*> (this)->getChildProcessor (index);
}

ModulatorSynth* ModulatorSynthGroup::getChildSynth (int number) const noexcept
{
    return number >= 1 ? children[number - 1] : nullptr;
}

ModulatorSynthGroupVoice* ModulatorSynthGroup::getGroupVoice (int index) const noexcept
{
    return static_cast<ModulatorSynthGroupVoice*> (getVoice (index));
}

//==============================================================================
void ModulatorSynthGroup::deferFmCheck()
{
    getMainController()->getKillStateHandler().deferToThread (this, [] (Processor* p)
    {
        static_cast<ModulatorSynthGroup*> (p)->checkFmState();
        return SafeFunctionCall::Status::OK;
    }, MainController::KillStateHandler::TargetThread::SampleLoadingThread);
}

void ModulatorSynthGroup::sendFmStateChange()
{
    if (auto* sender = getDispatcher().getSlotSender (dispatch::library::Processor::otherChangeSender))
        sender->sendChangeMessage ((uint8_t) fmStateSlot, dispatch::DispatchType::asynchronous);
}

void ModulatorSynthGroup::checkFmState()
{
    LockHelpers::SafeLock audioLock (getMainController(), LockHelpers::Type::AudioLock, isOnAir());

    if (! fmEnabled.load())
    {
        fmCorrectlySetup.store (false);
        return;
    }

    const auto carrier = carrierIndex.load();
    const auto modulator = modulatorIndex.load();

    fmCorrectlySetup.store (carrier != -1 && getChildSynth (carrier) != nullptr
                            && modulator != -1 && getChildSynth (modulator) != nullptr
                            && carrier != modulator);
}

//==============================================================================
int ModulatorSynthGroup::getNumActiveVoices() const
{
    int n = 0;

    for (int i = 0; i < getNumVoices(); ++i)
        if (auto* v = getGroupVoice (i); v != nullptr && v->isActive())
            n += v->countStartedChildVoices();

    return n;
}

void ModulatorSynthGroup::preVoiceRendering (int startSample, int numSamples)
{
    ModulatorSynth::preVoiceRendering (startSample, numSamples);

    for (auto* c : children)
        c->preVoiceRendering (startSample, numSamples);
}

void ModulatorSynthGroup::handleQuorEvent (const QuorEvent& e)
{
    ModulatorSynth::handleQuorEvent (e);

    for (int i = 0; i < children.size(); ++i)
        if (enabledChildren[i])
            children.getUnchecked (i)->handleQuorEvent (e);
}

int ModulatorSynthGroup::collectSoundsToBeStarted (const QuorEvent& e)
{
    numChildSoundCounts = 0;

    for (int i = 0; i < children.size(); ++i)
    {
        if (! enabledChildren[i])
            continue;

        auto* c = children.getUnchecked (i);
        const auto n = c->collectSoundsToBeStarted (e);
        const auto slot = juce::jmin (numChildSoundCounts, (int) childSoundCounts.size() - 2);
        childSoundCounts[(size_t) slot] = { c, n };
        numChildSoundCounts = slot + 1;
    }

    return 1;
}

int ModulatorSynthGroup::getNumFreeVoices (const ModulatorSynth& s) noexcept
{
    return s.getEffectiveVoiceLimit() + s.getPendingRemovalVoices().size() - s.getActiveVoices().size();
}

bool ModulatorSynthGroup::handleVoiceLimit (int numSoundsToStart)
{
    if (ModulatorSynth::handleVoiceLimit (numSoundsToStart))
        return true;

    const auto amount = unisonoVoiceAmount.load();
    auto anyShort = false;

    for (int i = 0; i < numChildSoundCounts; ++i)
    {
        const auto& entry = childSoundCounts[(size_t) i];
        const auto need = amount * entry.numSounds;
        auto numFree = getNumFreeVoices (*entry.child);

        if (need < numFree)
            continue;

        anyShort = true;

        // A fading group voice keeps its child voices until the fade ends, and a launch that
        // finds no free child voice resets every voice; so the oldest group voices are cut at
        // once until the child has room.
        while (numFree <= need)
        {
            if (killOldestVoice (false) == 0)
                break;

            numFree = getNumFreeVoices (*entry.child);
        }
    }

    return anyShort;
}

void ModulatorSynthGroup::handleRetriggeredNote (ModulatorSynthVoice* v)
{
    if (killSecondVoices.load())
    {
        for (auto* other : activeVoices)
            if (other->isActive() && other->getCurrentlyPlayingNote() == v->getCurrentlyPlayingNote()
                && other->getVoiceStartTime() < v->getVoiceStartTime())
                other->killVoice();

        return;
    }

    if (carrierIsSampler.load())
    {
        if (auto* carrier = getCarrier())
        {
            carrier->handleRetriggeredNote (v);
            return;
        }
    }

    ModulatorSynth::handleRetriggeredNote (v);
}

void ModulatorSynthGroup::prepareToPlay (double newSampleRate, int samplesPerBlock)
{
    if (newSampleRate == -1.0)
        return;

    ModulatorSynth::prepareToPlay (newSampleRate, samplesPerBlock);

    for (auto* c : children)
        c->prepareToPlay (newSampleRate, samplesPerBlock);
}

void ModulatorSynthGroup::resetAllVoices()
{
    ModulatorSynth::resetAllVoices();

    for (auto* c : children)
        c->resetAllVoices();
}

void ModulatorSynthGroup::killAllVoices()
{
    {
        LockHelpers::SafeLock audioLock (getMainController(), LockHelpers::Type::AudioLock, isOnAir());

        for (auto* v : activeVoices)
        {
            if (! v->isActive())
                continue;

            v->killVoice();

            for (const auto& started : static_cast<ModulatorSynthGroupVoice*> (v)->getStartBlocks())
                started.voice->killVoice();
        }
    }

    getEffectChain()->killMasterEffects();
}

void ModulatorSynthGroup::clearInternalBuffer()
{
    ModulatorSynth::clearInternalBuffer();

    for (auto* c : children)
        c->clearInternalBuffer();
}

} // namespace quor
