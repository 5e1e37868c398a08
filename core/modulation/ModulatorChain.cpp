#include "core/modulation/ModulatorChain.h"

#include "core/controller/CodeHandler.h"
#include "core/controller/LockHelpers.h"
#include "core/controller/MainController.h"
#include "core/modulation/ModulatorFactoryTypes.h"
#include "core/module_model/LookupTableProcessor.h"
#include "ui/complex_data/Table.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace quor
{

namespace
{
    const juce::Identifier intensityId ("Intensity");

    constexpr juce::uint32 gainChainColour = 0xffbe952c;
    constexpr juce::uint32 otherChainColour = 0xff7559a4;

    /** Suspends the plug-in's audio processing for its lifetime, when the controller is also the
        plug-in's audio processor.
    */
    struct ScopedSuspender
    {
        explicit ScopedSuspender (MainController* mc) : processor (dynamic_cast<juce::AudioProcessor*> (mc))
        {
            if (processor != nullptr)
                processor->suspendProcessing (true);
        }

        ~ScopedSuspender()                  { resume(); }

        void resume()
        {
            if (processor != nullptr)
                processor->suspendProcessing (false);

            processor = nullptr;
        }

        juce::AudioProcessor* processor;
    };

    void setConstrainerRecursively (Processor* p, FactoryType::Constrainer* c)
    {
        for (int i = 0; i < p->getNumChildProcessors(); ++i)
        {
            auto* child = p->getChildProcessor (i);

            if (auto* nested = dynamic_cast<ModulatorChain*> (child))
                if (auto* f = nested->getFactoryType())
                    f->setConstrainer (c, false);

            if (child != nullptr)
                setConstrainerRecursively (child, c);
        }
    }
}

//==============================================================================
ModulatorChain::ModulatorChain (MainController* mc, const juce::String& id, int voiceCount, Mode m, Processor* parent)
    : Modulation (m),
      EnvelopeModulator (mc, id, voiceCount, m),
      handler (std::make_unique<ModulatorChainHandler> (*this)),
      parentProcessor (parent)
{
    // The audio thread sets a bit per started voice: size the set for every voice now, so that
    // voices beyond the set's inline storage never allocate there.
    activeVoices.clear();

    if (voiceCount > 0)
    {
        activeVoices.setBit (voiceCount - 1);
        activeVoices.clearBit (voiceCount - 1);
    }

    setMode (m, juce::dontSendNotification);
    voiceConstants.fill (1.0f);

    if (id.isNotEmpty() && id.containsOnly (Processor::identifierCharacters))
        chainIdentifier = juce::Identifier (id);

    setEditorState (2, false);
}

ModulatorChain::~ModulatorChain()
{
    handler->clearAsync (this);

    timeVariantModulators.clear (true);
    envelopeModulators.clear (true);
    voiceStartModulators.clear (true);
    otherModulators.clear (true);
    handler.reset();
    factory.reset();
    postEventFunction = nullptr;
}

Processor* ModulatorChain::getParentProcessor()                         { return parentProcessor.get(); }
const Processor* ModulatorChain::getParentProcessor() const             { return parentProcessor.get(); }
Chain::Handler* ModulatorChain::getHandler()                            { return handler.get(); }
const Chain::Handler* ModulatorChain::getHandler() const                { return handler.get(); }

void ModulatorChain::setFactoryType (FactoryType* newFactoryType)
{
    if (newFactoryType != factory.get())
        factory.reset (newFactoryType);
}

juce::Colour ModulatorChain::getColour() const
{
    const auto c = Modulator::getColour();

    if (c.getARGB() != 0)
        return c;

    return juce::Colour (getMode() == GainMode ? gainChainColour : otherChainColour);
}

void ModulatorChain::prepareToPlay (double newSampleRate, int samplesPerBlock)
{
    Processor::prepareToPlay (newSampleRate, samplesPerBlock);
    prepareToModulate (newSampleRate, samplesPerBlock);
    switchOffIntensitySmoothing();

    for (auto* e : envelopeModulators)
        e->prepareToPlay (newSampleRate, samplesPerBlock);

    for (auto* t : timeVariantModulators)
        t->prepareToPlay (newSampleRate, samplesPerBlock);
}

void ModulatorChain::setMode (Mode newMode, juce::NotificationType n)
{
    installFactoryType (newMode);

    if (newMode == getMode())
        return;

    Modulation::setMode (newMode, n);

    for (auto* m : allModulators)
        m->setMode (newMode, n);
}

void ModulatorChain::setIsVoiceStartChain (bool shouldBe)
{
    voiceStartOnly = shouldBe;
    installFactoryType (getMode());
}

void ModulatorChain::installFactoryType (Mode m)
{
    // A voice-start chain keeps offering voice-start modulators only, whatever its mode.
    if (voiceStartOnly)
        setFactoryType (new VoiceStartModulatorFactoryType (getVoiceAmount(), m, parentProcessor.get()));
    else
        setFactoryType (new ModulatorChainFactoryType (getVoiceAmount(), m, parentProcessor.get()));
}

int ModulatorChain::getNumChildProcessors() const                       { return allModulators.size(); }
Processor* ModulatorChain::getChildProcessor (int index)                { return allModulators[index]; }
const Processor* ModulatorChain::getChildProcessor (int index) const    { return allModulators[index]; }

juce::ValueTree ModulatorChain::exportAsValueTree() const
{
    auto v = Processor::exportAsValueTree();
    v.setProperty (intensityId, (double) getIntensity(), nullptr);
    return v;
}

void ModulatorChain::restoreFromValueTree (const juce::ValueTree& v)
{
    Processor::restoreFromValueTree (v);
    setIntensity ((float) (double) v.getProperty (intensityId, 1.0));
}

void ModulatorChain::setPostEventFunction (std::function<void (Modulator*, const QuorEvent&)> f)
{
    postEventFunction = std::move (f);
}

void ModulatorChain::setTableValueConverter (std::function<juce::String (float)> converter)
{
    handler->tableValueConverter = std::move (converter);
}

float ModulatorChain::getVoiceConstant (int voiceIndex) const noexcept
{
    return juce::isPositiveAndBelow (voiceIndex, (int) voiceConstants.size()) ? voiceConstants[(size_t) voiceIndex] : 1.0f;
}

//==============================================================================
void ModulatorChain::handleQuorEvent (const QuorEvent& e)
{
    if (e.getType() == QuorEvent::Type::AllNotesOff)
        allNotesOff();

    const ActiveListsReader active (*this);

    for (auto* m : active->all)
    {
        m->handleQuorEvent (e);

        if (postEventFunction)
            postEventFunction (m, e);
    }
}

float ModulatorChain::getConstantVoiceValue (int voiceIndex) const noexcept
{
    const ActiveListsReader active (*this);
    const auto m = getMode();

    if (isBypassed() || ! active->hasActiveVoiceStartMods())
        return getNeutralValue (m);

    // Override values that do not replace are scaled like gain, at voice start too.
    if (m == GainMode || m == OverrideMode)
    {
        auto product = 1.0f;

        for (auto* mod : active->voiceStart)
        {
            const auto in = mod->getIntensity();
            product *= mod->getVoiceStartValue (voiceIndex) * in + (1.0f - in);
        }

        return product;
    }

    auto sum = 0.0f;

    for (auto* mod : active->voiceStart)
    {
        const auto v = mod->getVoiceStartValue (voiceIndex);
        sum += (mod->isBipolar() ? 2.0f * v - 1.0f : v) * mod->getIntensity();
    }

    return m == PanMode ? sum : std::exp2 (sum);
}

float ModulatorChain::startVoice (int voiceIndex)
{
    const ActiveListsReader active (*this);
    const auto m = getMode();

    activeVoices.setBit (voiceIndex);
    setLastStartedVoice (voiceIndex);

    for (auto* mod : active->voiceStart)
        mod->startVoice (voiceIndex);

    const auto constant = getConstantVoiceValue (voiceIndex);

    if (juce::isPositiveAndBelow (voiceIndex, (int) voiceConstants.size()))
        voiceConstants[(size_t) voiceIndex] = constant;

    setDisplayValue (1, constant);

    auto startEnvelope = [voiceIndex] (EnvelopeModulator* env)
    {
        const auto s = env->startVoice (voiceIndex);
        env->setLastStartedVoice (voiceIndex);
        return s;
    };

    if (m == GainMode || m == OverrideMode)
    {
        auto value = constant;

        for (auto* env : active->envelopes)
        {
            const auto in = env->getIntensity();
            value *= startEnvelope (env) * in + (1.0f - in);
        }

        monophonicStartValue = 1.0f;

        for (auto* env : active->monophonicEnvelopes)
        {
            const auto in = env->getIntensity();
            monophonicStartValue *= startEnvelope (env) * in + (1.0f - in);
        }

        return value;
    }

    auto offset = [&] (EnvelopeModulator* env)
    {
        const auto s = startEnvelope (env);
        return (env->isBipolar() ? 2.0f * s - 1.0f : s) * env->getIntensity();
    };

    auto sum = 0.0f;

    for (auto* env : active->envelopes)
        sum += offset (env);

    monophonicStartValue = 1.0f;

    for (auto* env : active->monophonicEnvelopes)
        monophonicStartValue += offset (env);

    return m == PanMode ? sum : std::exp2 (sum);
}

void ModulatorChain::stopVoice (int voiceIndex)
{
    const ActiveListsReader active (*this);

    activeVoices.clearBit (voiceIndex);

    for (auto* env : active->envelopes)
        env->stopVoice (voiceIndex);

    for (auto* env : active->monophonicEnvelopes)
        env->stopVoice (voiceIndex);
}

void ModulatorChain::reset (int voiceIndex)
{
    const ActiveListsReader active (*this);

    for (auto* env : active->envelopes)
        env->reset (voiceIndex);

    for (auto* env : active->monophonicEnvelopes)
        env->reset (voiceIndex);
}

void ModulatorChain::allNotesOff()
{
    bool anyVoiceModulators = false;

    {
        const ActiveListsReader active (*this);
        anyVoiceModulators = active->hasActiveVoiceStartMods() || active->hasActiveEnvelopes()
                             || active->hasActiveMonophonicEnvelopes();
    }

    if (! isBypassed() && anyVoiceModulators)
        for (int i = 0; i < getVoiceAmount(); ++i)
            stopVoice (i);
}

bool ModulatorChain::isPlaying (int voiceIndex) const
{
    if (isBypassed())
        return false;

    const ActiveListsReader active (*this);

    if (! active->hasActiveEnvelopes())
        return activeVoices[voiceIndex];

    for (auto* env : active->envelopes)
        if (! env->isPlaying (voiceIndex))
            return false;

    return true;
}

//==============================================================================
juce::String ModulatorChain::getGainValueText (float value)
{
    const auto db = value > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (value)) : -100.0f;
    return juce::String (db, 1) + " dB";
}

juce::String ModulatorChain::getPitchValueText (float value)
{
    return juce::String (value * 12.0f, 2) + " st";
}

//==============================================================================
ModulatorChain::ActiveListsReader::ActiveListsReader (const ModulatorChain& c) noexcept
    : handler (*c.handler)
{
    // Claim the published copy; when an edit published another one meanwhile, claim that.
    for (;;)
    {
        index = handler.current.load();
        handler.numReaders[index].fetch_add (1);

        if (handler.current.load() == index)
            break;

        handler.numReaders[index].fetch_sub (1);
    }

    lists = &handler.lists[index];
}

ModulatorChain::ActiveListsReader::~ActiveListsReader()
{
    handler.numReaders[index].fetch_sub (1);
}

//==============================================================================
ModulatorChain::ModulatorChainHandler::ModulatorChainHandler (ModulatorChain& c)
    : Processor::BypassListener (c.getMainController()->getRootDispatcher()),
      tableValueConverter (Table::getDefaultTextValue),
      chain (c)
{
}

ModulatorChain::ModulatorChainHandler::~ModulatorChainHandler() = default;

void ModulatorChain::ModulatorChainHandler::rebuildActiveLists()
{
    const auto next = 1 - current.load();

    // Wait for readers that claimed this copy before the last publish; they finish within one
    // evaluation.
    while (numReaders[next].load() > 0)
        juce::Thread::yield();

    auto& l = lists[next];
    l = ActiveLists();

    for (auto* m : chain.allModulators)
    {
        if (m->isBypassed())
            continue;

        if (l.all.num < (int) l.all.items.size())
            l.all.items[(size_t) l.all.num++] = m;

        auto append = [] (auto& list, auto* item)
        {
            if (list.num < (int) list.items.size())
                list.items[(size_t) list.num++] = item;
        };

        if (auto* vs = dynamic_cast<VoiceStartModulator*> (m))
            append (l.voiceStart, vs);
        else if (auto* tv = dynamic_cast<TimeVariantModulator*> (m))
            append (l.timeVariant, tv);
        else if (auto* env = dynamic_cast<EnvelopeModulator*> (m))
            append (env->isMonophonic() ? l.monophonicEnvelopes : l.envelopes, env);
    }

    current.store (next);

    // Once the readers of the previous copy are done, nothing refers to a modulator it alone
    // listed, and the caller may delete that modulator.
    while (numReaders[1 - next].load() > 0)
        juce::Thread::yield();
}

juce::Result ModulatorChain::ModulatorChainHandler::addModulator (Modulator* m, Processor* sibling)
{
    auto* mc = chain.getMainController();

    auto kindIsFull = [this] (Modulator* mod)
    {
        constexpr auto limit = ActiveLists::maxPerKind;

        if (dynamic_cast<VoiceStartModulator*> (mod) != nullptr)
            return chain.voiceStartModulators.size() >= limit;

        if (dynamic_cast<TimeVariantModulator*> (mod) != nullptr)
            return chain.timeVariantModulators.size() >= limit;

        if (dynamic_cast<EnvelopeModulator*> (mod) != nullptr)
            return chain.envelopeModulators.size() >= limit;

        return false;
    };

    if (kindIsFull (m))
        return juce::Result::fail (chain.getId() + ": a modulator chain holds at most "
                                   + juce::String (ActiveLists::maxPerKind) + " modulators of one kind");

    ScopedSuspender suspender (mc);

    m->setColour (chain.getColour());

    if (auto* f = chain.getFactoryType())
        setConstrainerRecursively (m, f->getConstrainer());

    getDispatchListener().addRegistration (*m->getDispatcher().getSlotSender (dispatch::library::Processor::bypassedSender),
                                           dispatch::EventKind::singleSlot, 0, 0, dispatch::DispatchType::synchronous);

    if (chain.isInitialized())
        m->prepareToPlay (chain.getSampleRate(), chain.getBlockSize());

    const auto siblingIndex = chain.allModulators.indexOf (dynamic_cast<Modulator*> (sibling));
    m->setParentProcessor (&chain);

    {
        const auto onAir = chain.isOnAir();
        LockHelpers::SafeLock iteratorLock (mc, LockHelpers::Type::IteratorLock, onAir);
        LockHelpers::SafeLock audioLock (mc, LockHelpers::Type::AudioLock, onAir);
        const juce::ScopedLock sl (writeLock);

        m->setIsOnAir (onAir);

        if (auto* vs = dynamic_cast<VoiceStartModulator*> (m))
            chain.voiceStartModulators.add (vs);
        else if (auto* tv = dynamic_cast<TimeVariantModulator*> (m))
            chain.timeVariantModulators.add (tv);
        else if (auto* env = dynamic_cast<EnvelopeModulator*> (m))
            chain.envelopeModulators.add (env);
        else
            chain.otherModulators.add (m);

        chain.allModulators.insert (siblingIndex, m);
        rebuildActiveLists();
    }

    if (auto* ltp = dynamic_cast<LookupTableProcessor*> (m))
    {
        const juce::WeakReference<Modulator> ref (m);
        const auto converter = tableValueConverter;
        const auto offsetMode = chain.getMode() == PitchMode || chain.getMode() == PanMode;

        ltp->setValueConverterFor ([ref, converter, offsetMode] (float v)
        {
            auto* mod = ref.get();

            if (mod == nullptr)
                return Table::getDefaultTextValue (v);

            const auto in = mod->getIntensity();

            if (offsetMode)
                return converter (mod->isBipolar() ? (2.0f * v - 1.0f) * in : v * in);

            return converter ((1.0f - in) + v * in);
        }, ltp);
    }

    chain.getDispatcher().getSlotSender (dispatch::library::Processor::otherChangeSender)
        ->sendChangeMessage (3, dispatch::DispatchType::asynchronous);

    suspender.resume();
    notifyListeners (Listener::Added, m);
    notifyAfterChangeListeners (Listener::Added, m);
    return juce::Result::ok();
}

void ModulatorChain::ModulatorChainHandler::add (Processor* newProcessor, Processor* sibling)
{
    auto* m = dynamic_cast<Modulator*> (newProcessor);

    if (m == nullptr)
    {
        delete newProcessor;
        return;
    }

    const auto result = addModulator (m, sibling);

    if (result.failed())
    {
        chain.getMainController()->getConsoleHandler().writeToConsole (result.getErrorMessage(), 1, &chain);
        delete m;
    }
}

void ModulatorChain::ModulatorChainHandler::remove (Processor* p, bool deleteProcessor)
{
    auto* m = dynamic_cast<Modulator*> (p);

    if (m == nullptr || ! chain.allModulators.contains (m))
        return;

    notifyListeners (Listener::Removed, m);

    auto* mc = chain.getMainController();

    {
        const auto onAir = chain.isOnAir();
        LockHelpers::SafeLock iteratorLock (mc, LockHelpers::Type::IteratorLock, onAir);
        LockHelpers::SafeLock audioLock (mc, LockHelpers::Type::AudioLock, onAir);
        const juce::ScopedLock sl (writeLock);

        m->setIsOnAir (false);
        getDispatchListener().removeListener (m->getDispatcher(), dispatch::DispatchType::allQueues);

        chain.allModulators.removeFirstMatchingValue (m);
        chain.voiceStartModulators.removeObject (dynamic_cast<VoiceStartModulator*> (m), false);
        chain.timeVariantModulators.removeObject (dynamic_cast<TimeVariantModulator*> (m), false);
        chain.envelopeModulators.removeObject (dynamic_cast<EnvelopeModulator*> (m), false);
        chain.otherModulators.removeObject (m, false);
        rebuildActiveLists();
    }

    if (deleteProcessor)
        delete m;

    notifyAfterChangeListeners (Listener::Removed, nullptr);
}

Processor* ModulatorChain::ModulatorChainHandler::getProcessor (int index)              { return chain.allModulators[index]; }
const Processor* ModulatorChain::ModulatorChainHandler::getProcessor (int index) const  { return chain.allModulators[index]; }
int ModulatorChain::ModulatorChainHandler::getNumProcessors() const                     { return chain.allModulators.size(); }

void ModulatorChain::ModulatorChainHandler::clear()
{
    notifyListeners (Listener::Cleared, nullptr);

    const juce::ScopedLock sl (writeLock);

    chain.allModulators.clear();
    rebuildActiveLists();

    for (int i = chain.envelopeModulators.size(); --i >= 0;)
        chain.envelopeModulators.remove (i, true);

    for (int i = chain.timeVariantModulators.size(); --i >= 0;)
        chain.timeVariantModulators.remove (i, true);

    for (int i = chain.voiceStartModulators.size(); --i >= 0;)
        chain.voiceStartModulators.remove (i, true);

    chain.otherModulators.clear (true);
}

void ModulatorChain::ModulatorChainHandler::bypassStateChanged (Processor* p, bool)
{
    {
        const juce::ScopedLock sl (writeLock);
        rebuildActiveLists();
    }

    notifyListeners (Listener::BypassChanged, p);
    notifyAfterChangeListeners (Listener::BypassChanged, p);
}

} // namespace quor
