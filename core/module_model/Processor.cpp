#include "core/module_model/Processor.h"

#include "core/controller/CodeHandler.h"
#include "core/controller/KillStateHandler.h"
#include "core/controller/LockFreeDispatcher.h"
#include "core/controller/LockHelpers.h"
#include "core/module_model/Chain.h"
#include "core/module_model/FactoryType.h"
#include "modules/sound_generators/ModulatorSynthChain.h"

namespace quor
{

namespace
{
    constexpr int numBaseEditorStates = 4;
    constexpr int numMacroControls = 8;

    /** The "other" slot that the root chain sends when a module is destroyed. */
    constexpr uint8_t processorDestroyedSlot = 1;
}

//==============================================================================
Processor::Processor (MainController* mc, const juce::String& id, int numVoicesToUse)
    : ControlledObject (mc, false),
      dispatcher (mc->getProcessorHandler(), *this, makeDispatchId (id)),
      oldBroadcaster (std::make_unique<OldBroadcaster> (*this)),
      numVoices (numVoicesToUse)
{
    // The weak-reference holder exists from here on, so taking a weak reference later on any
    // thread neither allocates nor races with another thread doing the same.
    masterReference.getSharedPointer (this);

    idRecords.add (new IdRecord { id, {} });
    currentId = idRecords.getLast();

    for (auto s : { "Folded", "BodyShown", "Visible", "Solo" })
        editorStateIdentifiers.add (juce::Identifier (s));

    setEditorState (1, true);
    setEditorState (2, true);
    setEditorState (3, false);

    idRecords.getLast()->identifier = makeIdIdentifier (id);

    oldBroadcaster->attachToUpdater (mc->getGlobalUIUpdater());
}

namespace
{
    bool containsModule (const Chain::Handler& handler, const Processor* p)
    {
        for (int i = 0; i < handler.getNumProcessors(); ++i)
            if (handler.getProcessor (i) == p)
                return true;

        return false;
    }
}

Processor::~Processor()
{
    oldBroadcaster.reset();

    if (auto* root = getMainController()->getMacroChain(); root != nullptr && static_cast<Processor*> (root) != this)
    {
        for (int i = 0; i < numMacroControls; ++i)
            root->getMacroControlData (i)->removeAllParametersWithProcessor (this);

        static_cast<Processor*> (root)->getDispatcher().getSlotSender (dispatch::library::Processor::otherChangeSender)
            ->sendChangeMessage (processorDestroyedSlot, dispatch::DispatchType::asynchronous);
    }

    masterReference.clear();
}

//==============================================================================
juce::Identifier Processor::makeIdIdentifier (const juce::String& id)
{
    return juce::Identifier::isValidIdentifier (id) ? juce::Identifier (id) : juce::Identifier();
}

dispatch::HashedId Processor::makeDispatchId (const juce::String& id)
{
    return id.isEmpty() ? dispatch::HashedId() : dispatch::HashedId (juce::Identifier (id));
}

juce::String Processor::getId() const
{
    return currentId.load (std::memory_order_acquire)->id;
}

juce::Identifier Processor::getIdIdentifier() const
{
    return currentId.load (std::memory_order_acquire)->identifier;
}

void Processor::setId (const juce::String& newId)
{
    {
        const juce::ScopedLock sl (renameLock);
        idRecords.add (new IdRecord { newId, makeIdIdentifier (newId) });
        currentId.store (idRecords.getLast(), std::memory_order_release);
    }

    dispatcher.setDispatchId (makeDispatchId (newId));
    dispatcher.getSlotSender (dispatch::library::Processor::nameAndColourSender)
        ->sendChangeMessage (0, dispatch::DispatchType::synchronous);
}

//==============================================================================
float Processor::getDefaultValue (int) const                { return 1.0f; }
int Processor::getNumInternalChains() const                 { return 0; }
juce::Colour Processor::getColour() const                   { return juce::Colour (0xff808080); }
juce::String Processor::getName() const                     { return getType().toString(); }
juce::Path Processor::getSymbol() const                     { return {}; }
int Processor::getNumParameters() const                     { return parameterNames.size(); }

int Processor::getNumAttributes() const
{
    return parameterNames.size();
}

juce::Identifier Processor::getIdentifierForParameterIndex (int index) const
{
    return juce::isPositiveAndBelow (index, parameterNames.size()) ? parameterNames[index] : juce::Identifier();
}

int Processor::getParameterIndexForIdentifier (const juce::Identifier& id) const
{
    return parameterNames.indexOf (id);
}

void Processor::setBypassed (bool shouldBeBypassed, dispatch::DispatchType t)
{
    if (bypassed.exchange (shouldBeBypassed) == shouldBeBypassed)
        return;

    for (auto& v : displayValues)
        v.store (0.0f);

    dispatcher.setBypassed (shouldBeBypassed, t);
}

void Processor::prepareToPlay (double newSampleRate, int newBlockSize)
{
    sampleRate = newSampleRate;
    blockSize = newBlockSize;
}

void Processor::setAttribute (int index, float newValue, dispatch::DispatchType t)
{
    setInternalAttribute (index, newValue);

    using Source = dispatch::library::Processor;

    const auto attribute = (uint16_t) index;
    const auto block = (attribute >> 5) & 255;
    const auto slot = (uint8_t) (attribute & 31);

    if (block > dispatcher.getNumSlotSenders() - Source::numFixedSenders)
        return;

    if (auto* sender = dispatcher.getSlotSender ((uint8_t) (Source::attributeSender + block)))
        sender->sendChangeMessage (slot, t);
}

float Processor::getDisplayValue (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, 4) ? displayValues[index].load() : 0.0f;
}

void Processor::setDisplayValue (int index, float newValue) noexcept
{
    if (juce::isPositiveAndBelow (index, 4))
        displayValues[index].store (newValue);
}

//==============================================================================
void Processor::setEditorState (int index, bool newValue)
{
    if (juce::isPositiveAndBelow (index, editorStateIdentifiers.size()))
        editorStateValues.set (editorStateIdentifiers[index], newValue);
}

//==============================================================================
void Processor::setParentProcessor (Processor* newParent)
{
    parentProcessor = newParent;

    for (int i = 0; i < getNumChildProcessors(); ++i)
        if (auto* child = getChildProcessor (i))
            child->setParentProcessor (this);
}

void Processor::setIsOnAir (bool shouldBeOnAir)
{
    onAir = shouldBeOnAir;

    for (int i = 0; i < getNumChildProcessors(); ++i)
        if (auto* child = getChildProcessor (i))
            child->setIsOnAir (shouldBeOnAir);
}

void Processor::markPendingDeletion()
{
    pendingDeletion = true;

    for (int i = 0; i < getNumChildProcessors(); ++i)
        if (auto* child = getChildProcessor (i))
            child->markPendingDeletion();
}

//==============================================================================
void Processor::addDeleteListener (DeleteListener* l)
{
    for (const auto& entry : deleteListeners)
        if (entry.get() == l)
            return;

    deleteListeners.add (l);
}

void Processor::removeDeleteListener (DeleteListener* l)
{
    for (int i = deleteListeners.size(); --i >= 0;)
        if (deleteListeners.getReference (i).get() == l)
            deleteListeners.remove (i);
}

void Processor::sendDeleteMessage()
{
    for (int i = deleteListeners.size(); --i >= 0;)
        if (auto* l = deleteListeners.getReference (i).get())
            l->processorDeleted (this);
}

void Processor::sendRebuildMessage (bool forceUpdate)
{
    for (auto* p = this; p != nullptr; p = p->getParentProcessor())
        if (p->rebuildPending)
            return;

    rebuildPending = true;

    getMainController()->getLockFreeDispatcher().callOnMessageThread (this, [forceUpdate] (Dispatchable* d)
    {
        auto* start = dynamic_cast<Processor*> (d);

        if (start == nullptr)
            return Dispatchable::Status::Done;

        // The topmost ancestor with a pending rebuild is told instead of the module itself.
        auto* notified = start;

        for (auto* a = start->getParentProcessor(); a != nullptr; a = a->getParentProcessor())
            for (auto* above = a; above != nullptr; above = above->getParentProcessor())
                if (above->rebuildPending)
                {
                    notified = a;
                    break;
                }

        for (int i = 0; i < notified->deleteListeners.size(); ++i)
            if (auto* l = notified->deleteListeners.getReference (i).get())
                l->rebuildRequested (forceUpdate);

        for (auto* p = start; p != nullptr && p->rebuildPending; p = p->getParentProcessor())
            p->rebuildPending = false;

        return Dispatchable::Status::Done;
    });
}

void Processor::clearRebuildPending() noexcept
{
    rebuildPending = false;

    for (auto* p = getParentProcessor(); p != nullptr && p->rebuildPending; p = p->getParentProcessor())
        p->rebuildPending = false;
}

//==============================================================================
juce::ValueTree Processor::exportAsValueTree() const
{
    juce::ValueTree v ("Processor");

    v.setProperty ("Type", getType().toString(), nullptr);
    v.setProperty ("ID", getId(), nullptr);
    v.setProperty ("Bypassed", isBypassed(), nullptr);

    juce::XmlElement editorStates ("EditorStates");

    for (const auto& state : editorStateValues)
        editorStates.setAttribute (state.name, state.value.toString());

    v.addChild (juce::ValueTree::fromXml (editorStates), -1, nullptr);

    juce::ValueTree children ("ChildProcessors");

    for (int i = 0; i < getNumChildProcessors(); ++i)
        if (auto* child = getChildProcessor (i))
            children.addChild (child->exportAsValueTree(), i, nullptr);

    v.addChild (children, -1, nullptr);

    return v;
}

void Processor::restoreFromValueTree (const juce::ValueTree& v)
{
    auto* mc = getMainController();

    jassert (mc->getKillStateHandler().getCurrentThread() != ThreadRegistry::TargetThread::AudioThread);

    // Synchronously, so that an owning chain files the module under its new state before the
    // next block renders, even when no message loop runs (an offline render); listeners on the
    // asynchronous queue still hear of it with the next tick.
    setBypassed ((bool) v.getProperty ("Bypassed", false), dispatch::DispatchType::synchronous);

    const auto children = v.getChildWithName ("ChildProcessors");

    if (auto* chain = dynamic_cast<Chain*> (this))
    {
        auto* handler = chain->getHandler();
        const auto wasOnAir = isOnAir();

        handler->clearAsync (nullptr);

        if (isOnAir() != wasOnAir)
        {
            LockHelpers::SafeLock iteratorLock (mc, LockHelpers::Type::IteratorLock, true);
            LockHelpers::SafeLock audioLock (mc, LockHelpers::Type::AudioLock, true);

            setIsOnAir (wasOnAir);
        }

        // A child that cannot be created is skipped and reported; its siblings are created and
        // restored all the same.
        int numSkipped = 0;

        for (int i = 0; i < children.getNumChildren(); ++i)
        {
            const auto child = children.getChild (i);

            if (! child.hasType ("Processor") || i < getNumChildProcessors())
                continue;

            const auto type = child.getProperty ("Type").toString();
            const auto childId = child.getProperty ("ID").toString();

            Processor* created = nullptr;

            if (auto* factory = chain->getFactoryType(); factory != nullptr && type.isNotEmpty())
                created = factory->createProcessor (factory->getProcessorTypeIndex (juce::Identifier (type)), childId);

            if (created == nullptr)
            {
                ++numSkipped;
                mc->getConsoleHandler().writeToConsole ("The Processor (" + type + ") " + childId + "could not be generated. Skipping!",
                                                        1, this);
                continue;
            }

            juce::WeakReference<Processor> weakCreated (created);
            handler->add (created, nullptr);

            // A handler that refuses a module (a full group, a module of the wrong kind) leaves it
            // to the caller, unless it deleted it itself.
            if (weakCreated != nullptr && ! containsModule (*handler, created))
            {
                delete created;
                ++numSkipped;
            }
        }

        if (children.getNumChildren() - numSkipped != getNumChildProcessors())
            return;
    }

    for (int i = 0; i < getNumChildProcessors(); ++i)
    {
        auto* childModule = getChildProcessor (i);

        if (childModule == nullptr)
            continue;

        const auto childId = childModule->getId();

        for (const auto& childTree : children)
        {
            if (childTree.getProperty ("ID").toString() == childId)
            {
                childModule->restoreFromValueTree (childTree);
                break;
            }
        }
    }
}

//==============================================================================
void Processor::collectForIterator (Processor* root, WeakList& list, const Matcher& matches)
{
    if (root == nullptr)
        return;

    auto* mc = root->getMainController();

    jassert (mc->getKillStateHandler().getCurrentThread() != ThreadRegistry::TargetThread::AudioThread);

    LockHelpers::SafeLock iteratorLock (mc, LockHelpers::Type::IteratorLock, true);
    addProcessorsRecursively (root, list, matches);
}

void Processor::addProcessorsRecursively (Processor* p, WeakList& list, const Matcher& matches)
{
    if (p == nullptr)
        return;

    if (matches (p))
        list.add (p);

    for (int i = 0; i < p->getNumChildProcessors(); ++i)
        addProcessorsRecursively (p->getChildProcessor (i), list, matches);
}

//==============================================================================
Processor::DeleteListener::~DeleteListener()
{
    masterReference.clear();
}

//==============================================================================
Processor::BypassListener::BypassListener (dispatch::RootObject& root)
    : listener (root, [this] (dispatch::library::Processor* source, bool isBypassed)
      {
          if (auto* p = dynamic_cast<Processor*> (&source->getOwner()))
              bypassStateChanged (p, isBypassed);
      })
{
}

Processor::BypassListener::~BypassListener()
{
    masterReference.clear();
    listener.disconnectAllSignals();
}

//==============================================================================
Processor::OtherListener::OtherListener (Processor* p, int slotNumber)
    : module (p),
      slot (slotNumber),
      listener (p->getMainController()->getRootDispatcher(),
                [this] (dispatch::library::Processor* source)
                {
                    if (auto* changed = dynamic_cast<Processor*> (&source->getOwner()))
                        otherChangeReceived (changed);
                },
                slotNumber)
{
    listener.registerWithSource (p->getDispatcher());
}

Processor::OtherListener::~OtherListener()
{
    if (auto* p = module.get())
        listener.removeListener (p->getDispatcher(), dispatch::DispatchType::allQueues);
}

//==============================================================================
Processor::AttributeListener::AttributeListener (dispatch::RootObject& root, Callback callback)
    : listener (root, std::move (callback))
{
}

//==============================================================================
Processor::OldBroadcaster::OldBroadcaster (Processor& p)
    : SafeChangeBroadcaster (juce::String()),
      module (p)
{
}

} // namespace quor
