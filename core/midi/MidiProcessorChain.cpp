#include "core/midi/MidiProcessorChain.h"

#include "core/controller/LockHelpers.h"

namespace quor
{

//==============================================================================
bool MidiProcessorChain::AttachmentTable::attachNote (int hostId, int attachedId) noexcept
{
    auto index = indexOf (hostId);

    if (index == -1)
    {
        if (numEntries >= maxEntries)
            return false;

        index = numEntries++;
        entries[index] = {};
        entries[index].hostId = static_cast<juce::uint16> (hostId);
    }

    for (auto& id : entries[index].attachedIds)
    {
        if (id == 0)
        {
            id = static_cast<juce::uint16> (attachedId);
            return true;
        }
    }

    return false;
}

int MidiProcessorChain::AttachmentTable::indexOf (int hostId) const noexcept
{
    for (int i = 0; i < numEntries; ++i)
        if (entries[i].hostId == static_cast<juce::uint16> (hostId))
            return i;

    return -1;
}

void MidiProcessorChain::AttachmentTable::removeEntry (int index) noexcept
{
    if (! juce::isPositiveAndBelow (index, numEntries))
        return;

    entries[index] = entries[--numEntries];
    entries[numEntries] = {};
}

//==============================================================================
void MidiProcessorChain::MidiProcessorChainHandler::add (Processor* newProcessor, Processor* siblingToInsertBefore)
{
    auto* p = dynamic_cast<MidiProcessor*> (newProcessor);

    if (p == nullptr)
    {
        jassertfalse;
        return;
    }

    auto& list = chain.processors;
    auto index = list.indexOf (dynamic_cast<MidiProcessor*> (siblingToInsertBefore));

    if (siblingToInsertBefore == nullptr || index == -1)
        index = list.size();

    p->prepareToPlay (chain.getSampleRate(), chain.getBlockSize());
    p->setParentProcessor (&chain);

    {
        auto* mc = chain.getMainController();
        const auto onAir = chain.isOnAir();
        LockHelpers::SafeLock iteratorLock (mc, LockHelpers::Type::IteratorLock, onAir);
        LockHelpers::SafeLock audioLock (mc, LockHelpers::Type::AudioLock, onAir);

        p->setIsOnAir (onAir);
        list.insert (index, p);

        if (p->isProcessingWholeBuffer())
        {
            // Passes every ordinary processor before it, keeping the order of the others.
            for (int i = 0; i < index; ++i)
            {
                if (! list.getUnchecked (i)->isProcessingWholeBuffer())
                {
                    list.move (index, i);
                    break;
                }
            }

            if (! chain.wholeBufferProcessors.contains (p))
                chain.wholeBufferProcessors.add (p);
        }
    }

    notifyListeners (Listener::Added, p);
}

void MidiProcessorChain::MidiProcessorChainHandler::remove (Processor* processorToBeRemoved, bool deleteProcessor)
{
    auto* p = dynamic_cast<MidiProcessor*> (processorToBeRemoved);

    if (p == nullptr)
        return;

    notifyListeners (Listener::Removed, p);

    {
        auto* mc = chain.getMainController();
        const auto onAir = chain.isOnAir();
        LockHelpers::SafeLock iteratorLock (mc, LockHelpers::Type::IteratorLock, onAir);
        LockHelpers::SafeLock audioLock (mc, LockHelpers::Type::AudioLock, onAir);

        p->setIsOnAir (false);

        if (p->isProcessingWholeBuffer())
            chain.wholeBufferProcessors.removeAllInstancesOf (p);

        chain.processors.removeObject (p, false);
    }

    if (deleteProcessor)
        delete p;
}

Processor* MidiProcessorChain::MidiProcessorChainHandler::getProcessor (int index)
{
    return chain.processors[index];
}

const Processor* MidiProcessorChain::MidiProcessorChainHandler::getProcessor (int index) const
{
    return chain.processors[index];
}

int MidiProcessorChain::MidiProcessorChainHandler::getNumProcessors() const
{
    return chain.processors.size();
}

void MidiProcessorChain::MidiProcessorChainHandler::clear()
{
    notifyListeners (Listener::Cleared, nullptr);

    // Deletes from the last to the first; the weak references of the whole-buffer list expire
    // with their processors.
    chain.processors.clear (true);
}

//==============================================================================
MidiProcessorChain::MidiProcessorChain (MainController* mc, const juce::String& id)
    : MidiProcessor (mc, id)
{
}

MidiProcessorChain::~MidiProcessorChain()
{
    handler.clearAsync (this);
    factory.reset();
    attachmentTable.reset();
}

Processor* MidiProcessorChain::getChildProcessor (int index)               { return processors[index]; }
const Processor* MidiProcessorChain::getChildProcessor (int index) const   { return processors[index]; }
int MidiProcessorChain::getNumChildProcessors() const                      { return processors.size(); }

void MidiProcessorChain::prepareToPlay (double newSampleRate, int newBlockSize)
{
    Processor::prepareToPlay (newSampleRate, newBlockSize);

    for (auto* p : processors)
        p->prepareToPlay (newSampleRate, newBlockSize);
}

void MidiProcessorChain::setFactoryType (FactoryType* newFactoryType)
{
    if (newFactoryType != factory.get())
        factory.reset (newFactoryType);
}

void MidiProcessorChain::setFixNoteOnAfterNoteOff (bool shouldBeOn)
{
    auto newTable = shouldBeOn ? std::make_unique<AttachmentTable>() : nullptr;

    {
        LockHelpers::SafeLock audioLock (getMainController(), LockHelpers::Type::AudioLock, isOnAir());
        fixNoteOnAfterNoteOff.store (shouldBeOn);
        attachmentTable.swap (newTable);
    }

    // The old table, if any, is deleted here, outside the audio lock.
}

//==============================================================================
void MidiProcessorChain::processQuorEvent (QuorEvent& e)
{
    const auto isTimerEvent = e.getType() == QuorEvent::Type::TimerEvent;

    if (isBypassed())
    {
        if (isTimerEvent)
            e.ignoreEvent (true);

        return;
    }

    for (int i = 0; i < processors.size(); ++i)
    {
        auto* p = processors.getUnchecked (i);

        if (p->isBypassed())
        {
            // Nobody else may receive the ticks of a bypassed processor's timer.
            if (isTimerEvent && e.getChannel() == p->getTimerIndex())
                e.ignoreEvent (true);

            continue;
        }

        if (! e.isIgnored())
            p->processQuorEvent (e);
    }
}

bool MidiProcessorChain::ignoreFutureNoteOn (int eventId, int timestamp) noexcept
{
    EventBuffer::Iterator it (futureEvents);

    while (auto* future = it.getNextEventPointer (true))
    {
        if (future->isNoteOn() && future->getEventId() == eventId && future->getTimestamp() > timestamp)
        {
            future->ignoreEvent (true);
            return true;
        }
    }

    return false;
}

void MidiProcessorChain::addArtificialEvent (const QuorEvent& e) noexcept
{
    if (fixNoteOnAfterNoteOff.load() && e.isNoteOff() && ignoreFutureNoteOn (e.getEventId(), e.getTimestamp()))
        return;

    futureEvents.addEvent (e);
}

void MidiProcessorChain::processEventBuffer (EventBuffer& buffer, int numSamples) noexcept
{
    insertAttachedNoteOffs (buffer);
    preprocessWholeBuffer (buffer, numSamples);

    if (buffer.getNumUsed() == 0 && futureEvents.getNumUsed() == 0)
        return;

    cancelDelayedNoteOns (buffer);

    {
        EventBuffer::Iterator it (buffer);

        while (auto* e = it.getNextEventPointer (true))
            processQuorEvent (*e);
    }

    buffer.sortByTimestamp();
    futureEvents.sortByTimestamp();

    futureEvents.moveEventsBelow (buffer, numSamples);
    buffer.moveEventsAtOrAfter (futureEvents, numSamples);
    futureEvents.subtractFromTimestamps (numSamples);
}

void MidiProcessorChain::insertAttachedNoteOffs (EventBuffer& buffer) noexcept
{
    auto* table = attachmentTable.get();

    if (table == nullptr || table->numEntries == 0)
        return;

    // Copies are inserted behind the note-off, so the count is read again on every step.
    for (int i = 0; i < buffer.getNumUsed(); ++i)
    {
        const auto e = buffer.getEvent (i);

        if (! e.isNoteOff() || e.isIgnored())
            continue;

        const auto entryIndex = table->indexOf (e.getEventId());

        if (entryIndex == -1)
            continue;

        for (auto attachedId : table->entries[entryIndex].attachedIds)
        {
            if (attachedId == 0)
                break;

            auto copy = e;
            copy.setEventId (attachedId);
            copy.setArtificial();
            buffer.addEvent (copy);
        }

        table->removeEntry (entryIndex);
    }
}

void MidiProcessorChain::preprocessWholeBuffer (EventBuffer& buffer, int numSamples) noexcept
{
    for (const auto& ref : wholeBufferProcessors)
    {
        auto* p = ref.get();

        if (p == nullptr)
            continue;

        p->preprocessBuffer (buffer, numSamples);

        // An event at the block's end belongs to the last sample; events further out belong to a
        // later block and are carried over with the rest.
        EventBuffer::Iterator it (buffer);

        while (auto* e = it.getNextEventPointer (false))
            if (e->getTimestamp() == numSamples)
                e->setTimestamp (juce::jmax (0, numSamples - 1));
    }
}

void MidiProcessorChain::cancelDelayedNoteOns (EventBuffer& buffer) noexcept
{
    if (! fixNoteOnAfterNoteOff.load() || futureEvents.getNumUsed() == 0)
        return;

    EventBuffer::Iterator it (buffer);

    while (auto* e = it.getNextEventPointer (true))
        if (e->isNoteOff() && ignoreFutureNoteOn (e->getEventId(), e->getTimestamp()))
            e->ignoreEvent (true);
}

} // namespace quor
