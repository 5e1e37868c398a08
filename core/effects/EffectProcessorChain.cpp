#include "core/effects/EffectProcessorChain.h"

#include "core/controller/LockHelpers.h"
#include "core/controller/MainController.h"
#include "core/controller/ScopedGlitchDetector.h"
#include "core/modulation/ModulatorChain.h"
#include "core/module_model/RoutableProcessor.h"
#include "modules/sound_generators/ModulatorSynth.h"

namespace quor
{

namespace
{
    /** Hands the constrainer, without ownership, to every modulator chain below `p`. */
    void setConstrainerRecursively (Processor* p, FactoryType::Constrainer* c)
    {
        for (int i = 0; i < p->getNumChildProcessors(); ++i)
        {
            auto* child = p->getChildProcessor (i);

            if (child == nullptr)
                continue;

            if (auto* nested = dynamic_cast<ModulatorChain*> (child))
                if (auto* f = nested->getFactoryType())
                    f->setConstrainer (c, false);

            setConstrainerRecursively (child, c);
        }
    }

    /** The index of the sibling in the list of the new effect's kind, or the list's end. */
    template <class Kind>
    int getInsertIndex (const juce::OwnedArray<Kind>& list, Processor* siblingToInsertBefore)
    {
        const auto index = list.indexOf (dynamic_cast<Kind*> (siblingToInsertBefore));
        return siblingToInsertBefore == nullptr || index == -1 ? list.size() : index;
    }
}

//==============================================================================
void EffectProcessorChain::EffectChainHandler::add (Processor* newProcessor, Processor* siblingToInsertBefore)
{
    auto* effect = dynamic_cast<EffectProcessor*> (newProcessor);

    if (effect == nullptr)
    {
        jassertfalse;
        return;
    }

    for (auto& r : effect->getModChains())
    {
        auto* modChain = r.getChain();
        modChain->setColour (effect->getColour());

        if (auto* f = chain.getFactoryType())
        {
            if (auto* modFactory = modChain->getFactoryType())
                modFactory->setConstrainer (f->getConstrainer(), false);

            setConstrainerRecursively (modChain, f->getConstrainer());
        }
    }

    effect->setParentProcessor (&chain);

    if (chain.getSampleRate() > 0.0)
        effect->prepareToPlay (chain.getSampleRate(), chain.getBlockSize());

    {
        auto* mc = chain.getMainController();
        const auto onAir = chain.isOnAir();
        LockHelpers::SafeLock iteratorLock (mc, LockHelpers::Type::IteratorLock, onAir);
        LockHelpers::SafeLock audioLock (mc, LockHelpers::Type::AudioLock, onAir);

        effect->setIsOnAir (onAir);

        if (auto* voiceEffect = dynamic_cast<VoiceEffectProcessor*> (effect))
        {
            chain.voiceEffects.insert (getInsertIndex (chain.voiceEffects, siblingToInsertBefore), voiceEffect);
            voiceEffect->setRenderVoiceEffectsMonophonically (chain.renderVoiceEffectsMonophonically);
        }
        else if (auto* masterEffect = dynamic_cast<MasterEffectProcessor*> (effect))
        {
            chain.masterEffects.insert (getInsertIndex (chain.masterEffects, siblingToInsertBefore), masterEffect);
            masterEffect->setDryBuffer (&chain.sharedDryBuffer);

            if (auto* synth = dynamic_cast<ModulatorSynth*> (chain.getParentProcessor()))
                masterEffect->setEventBuffer (&synth->getEventBuffer());
        }
        else if (auto* monoEffect = dynamic_cast<MonophonicEffectProcessor*> (effect))
        {
            chain.monoEffects.insert (getInsertIndex (chain.monoEffects, siblingToInsertBefore), monoEffect);
        }

        chain.allEffects.add (effect);
    }

    if (auto* routable = dynamic_cast<RoutableProcessor*> (effect))
    {
        if (auto* parentRoutable = dynamic_cast<RoutableProcessor*> (chain.getParentProcessor()))
        {
            const auto n = juce::jmin (parentRoutable->getMatrix().getNumSourceChannels(),
                                       (int) RoutableProcessor::MatrixData::NumMaxChannels);
            routable->getMatrix().setNumSourceChannels (n);
            routable->getMatrix().setNumDestinationChannels (n);
        }
    }

    notifyListeners (Listener::Added, effect);
}

void EffectProcessorChain::EffectChainHandler::remove (Processor* processorToBeRemoved, bool deleteProcessor)
{
    auto* effect = dynamic_cast<EffectProcessor*> (processorToBeRemoved);

    if (effect == nullptr)
        return;

    notifyListeners (Listener::Removed, effect);

    {
        auto* mc = chain.getMainController();
        LockHelpers::SafeLock iteratorLock (mc, LockHelpers::Type::IteratorLock);
        LockHelpers::SafeLock audioLock (mc, LockHelpers::Type::AudioLock);

        effect->setIsOnAir (false);
        chain.allEffects.removeAllInstancesOf (effect);
        chain.voiceEffects.removeObject (dynamic_cast<VoiceEffectProcessor*> (effect), false);
        chain.masterEffects.removeObject (dynamic_cast<MasterEffectProcessor*> (effect), false);
        chain.monoEffects.removeObject (dynamic_cast<MonophonicEffectProcessor*> (effect), false);
    }

    if (deleteProcessor)
        delete effect;
}

Processor* EffectProcessorChain::EffectChainHandler::getProcessor (int index)
{
    return const_cast<Processor*> (static_cast<const EffectChainHandler&> (*this).getProcessor (index));
}

const Processor* EffectProcessorChain::EffectChainHandler::getProcessor (int index) const
{
    if (index < chain.voiceEffects.size())
        return chain.voiceEffects[index];

    index -= chain.voiceEffects.size();

    if (index < chain.monoEffects.size())
        return chain.monoEffects[index];

    return chain.masterEffects[index - chain.monoEffects.size()];
}

int EffectProcessorChain::EffectChainHandler::getNumProcessors() const
{
    return chain.allEffects.size();
}

void EffectProcessorChain::EffectChainHandler::moveProcessor (Processor* p, int delta)
{
    auto* effect = dynamic_cast<MasterEffectProcessor*> (p);
    const auto i = chain.masterEffects.indexOf (effect);

    if (effect == nullptr || i == -1)
        return;

    const auto j = juce::jlimit (0, chain.masterEffects.size(), i + delta);

    if (j == i || j == chain.masterEffects.size())
        return;

    LockHelpers::SafeLock audioLock (chain.getMainController(), LockHelpers::Type::AudioLock);

    // Both lists exchange the same two master effects, so their orders never disagree.
    auto* other = chain.masterEffects.getUnchecked (j);
    chain.masterEffects.swap (i, j);
    chain.allEffects.swap (chain.allEffects.indexOf (effect), chain.allEffects.indexOf (other));
}

void EffectProcessorChain::EffectChainHandler::clear()
{
    notifyListeners (Listener::Cleared, nullptr);

    chain.allEffects.clear();
    chain.voiceEffects.clear (true);
    chain.masterEffects.clear (true);
    chain.monoEffects.clear (true);
}

//==============================================================================
EffectProcessorChain::EffectProcessorChain (MainController* mc, const juce::String& id, int numVoicesToUse, Processor* parent)
    : Processor (mc, id, numVoicesToUse)
{
    setParentProcessor (parent);
}

EffectProcessorChain::~EffectProcessorChain()
{
    handler.clearAsync (this);
    factory.reset();
}

void EffectProcessorChain::setFactoryType (FactoryType* newFactoryType)
{
    if (newFactoryType != factory.get())
        factory.reset (newFactoryType);
}

void EffectProcessorChain::prepareToPlay (double newSampleRate, int newBlockSize)
{
    Processor::prepareToPlay (newSampleRate, newBlockSize);

    for (auto* e : allEffects)
        e->prepareToPlay (newSampleRate, newBlockSize);

    if (newBlockSize > 0 && sharedDryBuffer.getNumSamples() < newBlockSize)
    {
        sharedDryBuffer.setSize (sharedDryBuffer.getNumChannels(), newBlockSize, true, true);
        sharedDryBuffer.clear();
    }

    tailLength.store ((int) (newSampleRate * 0.12));

    for (auto* m : masterEffects)
        m->setDryBuffer (&sharedDryBuffer);
}

//==============================================================================
void EffectProcessorChain::handleQuorEvent (const QuorEvent& e)
{
    if (isBypassed())
        return;

    for (auto* effect : allEffects)
        if (! effect->isBypassed())
            effect->handleQuorEvent (e);
}

void EffectProcessorChain::startVoice (int voiceIndex, const QuorEvent& noteOn)
{
    if (isBypassed())
        return;

    for (auto* v : voiceEffects)
        if (! v->isBypassed())
            v->startVoice (voiceIndex, noteOn);

    for (auto* m : monoEffects)
        if (! m->isBypassed())
            m->startMonophonicVoice (noteOn);

    for (auto* m : masterEffects)
        if (m->getSoftBypassState() != MasterEffectProcessor::SoftBypassState::SoftBypassed)
            m->startMonophonicVoice();
}

void EffectProcessorChain::preRenderCallback (int startSample, int numSamples)
{
    for (auto* v : voiceEffects)
        if (! v->isBypassed())
            v->preRenderCallback (startSample, numSamples);
}

void EffectProcessorChain::renderVoice (int voiceIndex, juce::AudioSampleBuffer& voiceBuffer, int startSample, int numSamples)
{
    if (isBypassed())
        return;

    const ScopedGlitchDetector glitchDetector (getParentProcessor(), DebugLogger::Location::VoiceEffectRendering);

    for (auto* v : voiceEffects)
        if (! v->isBypassed())
            v->renderVoice (voiceIndex, voiceBuffer, startSample, numSamples);
}

void EffectProcessorChain::renderNextBlock (juce::AudioSampleBuffer& buffer, int startSample, int numSamples)
{
    if (isBypassed())
        return;

    if (renderVoiceEffectsMonophonically)
        for (auto* v : voiceEffects)
            if (! v->isBypassed())
                v->preRenderCallback (startSample, numSamples);

    for (auto* effect : allEffects)
        if (! effect->isBypassed())
            effect->renderNextBlock (buffer, startSample, numSamples);
}

void EffectProcessorChain::renderMasterEffects (juce::AudioSampleBuffer& buffer)
{
    if (isBypassed())
        return;

    {
        const ScopedGlitchDetector glitchDetector (getParentProcessor(), DebugLogger::Location::MasterEffectRendering);

        for (auto* m : masterEffects)
            if (m->getSoftBypassState() != MasterEffectProcessor::SoftBypassState::SoftBypassed)
                m->renderWholeBuffer (buffer);
    }

    const auto old = tailCountdown.load();
    const auto now = old - buffer.getNumSamples();
    tailCountdown.store (now);

    if (old > 0 && now <= 0)
        resetMasterEffects();
}

void EffectProcessorChain::stopVoice (int voiceIndex)
{
    if (isBypassed())
        return;

    for (auto* v : voiceEffects)
        if (! v->isBypassed())
            v->stopVoice (voiceIndex);

    for (auto* m : monoEffects)
        if (! m->isBypassed())
            m->stopMonophonicVoice();

    for (auto* m : masterEffects)
        if (m->getSoftBypassState() != MasterEffectProcessor::SoftBypassState::SoftBypassed)
            m->stopMonophonicVoice();
}

void EffectProcessorChain::reset (int voiceIndex)
{
    if (isBypassed())
        return;

    for (auto* v : voiceEffects)
        if (! v->isBypassed())
            v->reset (voiceIndex);

    for (auto* m : monoEffects)
        if (! m->isBypassed())
            m->resetMonophonicVoice();

    for (auto* m : masterEffects)
        if (m->getSoftBypassState() != MasterEffectProcessor::SoftBypassState::SoftBypassed)
            m->resetMonophonicVoice();
}

void EffectProcessorChain::killMasterEffects()
{
    if (tailCountdown.load() > 0)
        return;

    if (isBypassed())
    {
        tailCountdown.store (-1);
        return;
    }

    bool anyTail = false;

    for (auto* m : masterEffects)
        anyTail = anyTail || (! m->isBypassed() && m->hasTail());

    if (! anyTail)
        return;

    LockHelpers::SafeLock audioLock (getMainController(), LockHelpers::Type::AudioLock);

    for (auto* m : masterEffects)
        if (! m->isBypassed())
            m->setSoftBypass (true, true);

    tailCountdown.store (tailLength.load());
}

void EffectProcessorChain::resetMasterEffects()
{
    for (auto* m : masterEffects)
        m->updateSoftBypass();

    tailCountdown.store (-1);

    for (auto* m : masterEffects)
        if (m->hasTail())
            m->voicesKilled();
}

bool EffectProcessorChain::hasTailingVoiceEffects() const
{
    for (auto* v : voiceEffects)
        if (! v->isBypassed() && v->hasTail() && v->isTailingNow())
            return true;

    return false;
}

} // namespace quor
