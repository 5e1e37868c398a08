#include "modules/sound_generators/ModulatorSynthChain.h"

#include "core/controller/LockHelpers.h"
#include "core/controller/MainController.h"
#include "core/controller/ScopedGlitchDetector.h"
#include "core/module_model/ModulatorSynthChainFactoryType.h"
#include "core/module_model/ProcessorIterator.h"
#include "resources/MidiControllerAutomationHandler.h"
#include "scripting/processors/JavascriptProcessor.h"

namespace quor
{

namespace
{
    const juce::Identifier packageNameId ("packageName");
    const juce::Identifier midiAutomationId ("MidiAutomation");
    const juce::Identifier mpeDataId ("MPEData");

    constexpr int bodyShownEditorState = 1;
}

//==============================================================================
void ModulatorSynthChain::ModulatorSynthChainHandler::add (Processor* newProcessor, Processor* siblingToInsertBefore)
{
    auto* child = dynamic_cast<ModulatorSynth*> (newProcessor);

    if (child == nullptr)
    {
        jassertfalse;
        return;
    }

    auto index = chain.synths.indexOf (dynamic_cast<ModulatorSynth*> (siblingToInsertBefore));

    if (siblingToInsertBefore == nullptr || index == -1)
        index = chain.synths.size();

    chain.matchChildChannels (*child);

    if (chain.getBlockSize() > 0)
        child->prepareToPlay (chain.getSampleRate(), chain.getBlockSize());

    child->setParentProcessor (&chain);

    {
        auto* mc = chain.getMainController();
        const auto onAir = chain.isOnAir();
        LockHelpers::SafeLock iteratorLock (mc, LockHelpers::Type::IteratorLock, onAir);
        LockHelpers::SafeLock audioLock (mc, LockHelpers::Type::AudioLock, onAir);

        child->setIsOnAir (onAir);
        chain.synths.insert (index, child);
    }

    notifyListeners (Listener::Added, child);
}

void ModulatorSynthChain::ModulatorSynthChainHandler::remove (Processor* processorToBeRemoved, bool deleteProcessor)
{
    auto* child = dynamic_cast<ModulatorSynth*> (processorToBeRemoved);

    if (child == nullptr || ! chain.synths.contains (child))
        return;

    notifyListeners (Listener::Removed, child);

    {
        auto* mc = chain.getMainController();
        const auto onAir = chain.isOnAir();
        LockHelpers::SafeLock iteratorLock (mc, LockHelpers::Type::IteratorLock, onAir);
        LockHelpers::SafeLock audioLock (mc, LockHelpers::Type::AudioLock, onAir);

        child->setIsOnAir (false);
        chain.synths.removeObject (child, false);
    }

    if (deleteProcessor)
        delete child;
}

Processor* ModulatorSynthChain::ModulatorSynthChainHandler::getProcessor (int index)
{
    return chain.synths[index];
}

const Processor* ModulatorSynthChain::ModulatorSynthChainHandler::getProcessor (int index) const
{
    return chain.synths[index];
}

int ModulatorSynthChain::ModulatorSynthChainHandler::getNumProcessors() const
{
    return chain.synths.size();
}

void ModulatorSynthChain::ModulatorSynthChainHandler::clear()
{
    notifyListeners (Listener::Cleared, nullptr);

    auto* mc = chain.getMainController();

    if (auto* root = mc->getMainSynthChain(); root != nullptr && root != &chain)
    {
        clearAsync (&chain);
        return;
    }

    // The children's chains take the iterator lock as they go: it comes first, as everywhere.
    LockHelpers::SafeLock iteratorLock (mc, LockHelpers::Type::IteratorLock);
    LockHelpers::SafeLock audioLock (mc, LockHelpers::Type::AudioLock);
    chain.synths.clear (true);
}

//==============================================================================
ModulatorSynthChain::ModulatorSynthChain (MainController* mc, const juce::String& id, int numVoicesToUse)
    : ModulatorSynth (mc, id, numVoicesToUse),
      handler (*this),
      childVoiceCount (numVoicesToUse)
{
    finaliseModChains();
    setFactoryType (new ModulatorSynthChainFactoryType (childVoiceCount, this));

    getMatrix().setAllowResize (true);
    setInternalAttribute (Gain, 1.0f);

    editorStateIdentifiers.add ("InterfaceShown");
    setEditorState (bodyShownEditorState, false);
    getPitchChain()->setBypassed (true, dispatch::DispatchType::notSpecified);

    noMidiInputConstrainer = std::make_unique<NoMidiInputConstrainer>();
    getGainChain()->getFactoryType()->setConstrainer (noMidiInputConstrainer.get(), false);
    getEffectChain()->getFactoryType()->setConstrainer (noMidiInputConstrainer.get(), false);
    getEffectChain()->setRenderVoiceEffectsMonophonically (true);

    getDispatcher().setNumAttributes ((uint16_t) getNumParameters());
    disableChain (PitchChainIndex, true);
}

ModulatorSynthChain::~ModulatorSynthChain()
{
    // The root deletes its children here, while the macro controls they may be connected to
    // still exist; a nested container hands them to the controller's module handler.
    handler.clear();

    // The macro controls die before the generator part that owns the internal chains: the
    // controller must not hand them to the modules that are destroyed after them.
    if (getMainController()->getMacroChain() == this)
        getMainController()->setMacroChain (nullptr);

    // The factories of the gain and effect chains use the constrainer without owning it.
    if (auto* f = getGainChain()->getFactoryType())
        f->setConstrainer (nullptr, false);

    if (auto* f = getEffectChain()->getFactoryType())
        f->setConstrainer (nullptr, false);

    uniformVoiceHandler.reset();
}

void ModulatorSynthChain::setFactoryType (FactoryType* newFactoryType)
{
    if (newFactoryType != factory.get())
        factory.reset (newFactoryType);
}

bool ModulatorSynthChain::isMainSynthChain() const
{
    return static_cast<const ModulatorSynth*> (getMainController()->getMainSynthChain()) == this;
}

//==============================================================================
Processor* ModulatorSynthChain::getChildProcessor (int index)
{
    if (index < numInternalChains)
        return ModulatorSynth::getChildProcessor (index);

    return synths[index - numInternalChains];
}

const Processor* ModulatorSynthChain::getChildProcessor (int index) const
{
    return const_cast<ModulatorSynthChain*> (this)->getChildProcessor (index);
}

int ModulatorSynthChain::getNumActiveVoices() const
{
    int n = 0;

    for (auto* s : synths)
        n += s->getNumActiveVoices();

    return n;
}

//==============================================================================
void ModulatorSynthChain::renderNextBlock (juce::AudioSampleBuffer& buffer, const EventBuffer& inputEvents)
{
    if (isSoftBypassed())
        return;

    const ScopedGlitchDetector glitchDetector (this, DebugLogger::Location::SynthChainRendering);

    const auto* events = &inputEvents;

    if (isMainSynthChain() && ! midiChannelFilter.allChannelsOn())
    {
        filteredEvents = inputEvents;
        EventBuffer::Iterator iter (filteredEvents);

        while (auto* e = iter.getNextEventPointer (false))
            if (! midiChannelFilter.passes (e->getChannel()))
                e->ignoreEvent (true);

        events = &filteredEvents;
    }

    clearInternalBuffer();

    const auto numSamples = buffer.getNumSamples();
    auto* fx = getEffectChain();

    fx->renderNextBlock (buffer, 0, numSamples);
    fx->renderMasterEffects (buffer);

    getEventBuffer().clear();
    preprocessEventBuffer (*events, numSamples);

    EventBuffer::Iterator iter (getEventBuffer());

    while (auto* e = iter.getNextEventPointer (true))
        fx->handleQuorEvent (*e);

    if (uniformVoiceHandler != nullptr)
        uniformVoiceHandler->clearFinishedSlots();
}

void ModulatorSynthChain::prepareToPlay (double newSampleRate, int samplesPerBlock)
{
    ModulatorSynth::prepareToPlay (newSampleRate, samplesPerBlock);

    for (auto* s : synths)
        s->prepareToPlay (newSampleRate, samplesPerBlock);

    if (uniformVoiceHandler != nullptr)
        uniformVoiceHandler->rebuildSynthList();
}

void ModulatorSynthChain::matchChildChannels (ModulatorSynth& child) const
{
    const auto c = juce::jmax (1, juce::jmin (getMatrix().getNumSourceChannels(), (int) MatrixData::NumMaxChannels));
    child.getMatrix().setNumDestinationChannels (c);
}

void ModulatorSynthChain::numSourceChannelsChanged()
{
    for (auto* s : synths)
        matchChildChannels (*s);

    ModulatorSynth::numSourceChannelsChanged();

    // The controller renders a root with more than two channels through its own working buffer.
    if (isMainSynthChain())
        getMainController()->updateMultiChannelBuffer (getMatrix().getNumSourceChannels());
}

void ModulatorSynthChain::resetAllVoices()
{
    for (auto* s : synths)
        s->resetAllVoices();

    getEffectChain()->resetMasterEffects();
}

void ModulatorSynthChain::killAllVoices()
{
    for (auto* s : synths)
        s->killAllVoices();

    getEffectChain()->killMasterEffects();
}

bool ModulatorSynthChain::isRenderingActive() const
{
    if (isSoftBypassed())
        return false;

    for (auto* s : synths)
        if (s->isRenderingActive())
            return true;

    return getEffectChain()->getTailCountdown() > 0;
}

//==============================================================================
juce::ValueTree ModulatorSynthChain::exportAsValueTree() const
{
    auto v = ModulatorSynth::exportAsValueTree();

    if (! isMainSynthChain())
        return v;

    auto* mc = const_cast<MainController*> (getMainController());

    v.setProperty (packageNameId, packageName, nullptr);
    saveMacrosToValueTree (v);
    v.appendChild (mc->getMacroManagerAutomation().exportAsValueTree(), nullptr);
    v.appendChild (mc->getMacroManagerAutomation().getMPEData().exportAsValueTree(), nullptr);
    return v;
}

void ModulatorSynthChain::restoreFromValueTree (const juce::ValueTree& v)
{
    packageName = v.getProperty (packageNameId).toString();

    ModulatorSynth::restoreFromValueTree (v);

    // Only the root writes the tree-wide sections, so only the root reads them: a nested
    // container restored on its own must not wipe the instance's automation and MPE data.
    if (! isMainSynthChain())
        return;

    auto* mc = getMainController();
    auto& automation = mc->getMacroManagerAutomation();

    if (auto midiAutomation = v.getChildWithName (midiAutomationId); midiAutomation.isValid() && ! mc->isLoadingPreset())
        automation.restoreFromValueTree (midiAutomation);

    auto& mpe = automation.getMPEData();

    if (auto mpeData = v.getChildWithName (mpeDataId); mpeData.isValid())
    {
        mpe.restoreFromValueTree (mpeData);
    }
    else
    {
        mpe.clear();
        mpe.setMpeMode (false);
        mpe.sendAsyncNotificationMessage (nullptr);
    }
}

//==============================================================================
void ModulatorSynthChain::setUniformVoiceHandler (bool shouldBeEnabled, UniformVoiceHandler* newHandler)
{
    if (newHandler == nullptr)
    {
        // The handler builds its list of generators when it is made.
        auto replacement = shouldBeEnabled ? std::make_unique<UniformVoiceHandler> (this) : nullptr;

        {
            const juce::ScopedLock sl (getMainController()->getLock());
            std::swap (uniformVoiceHandler, replacement);
        }

        getMainController()->setUnsavedChanges (true);
        newHandler = uniformVoiceHandler.get();
    }

    ModulatorSynth::setUniformVoiceHandler (shouldBeEnabled, newHandler);

    for (auto* s : synths)
        s->setUniformVoiceHandler (shouldBeEnabled, newHandler);
}

void ModulatorSynthChain::compileAllScripts()
{
    auto* mc = getMainController();

    if (! mc->isGlobalRecompileEnabled())
        return;

    juce::Array<juce::WeakReference<JavascriptProcessor>> scripts;

    {
        Processor::Iterator<JavascriptProcessor> iter (this);

        while (auto* jp = iter.getNextProcessor())
            scripts.add (jp);
    }

    for (auto& weak : scripts)
        if (auto* jp = weak.get())
            jp->compileScript();
}

} // namespace quor
