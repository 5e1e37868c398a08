#include "modules/sound_generators/UniformVoiceHandler.h"

#include "core/module_model/ProcessorIterator.h"
#include "modules/sound_generators/ModulatorSynthChain.h"
#include "modules/sound_generators/SendContainer.h"

namespace quor
{

UniformVoiceHandler::UniformVoiceHandler (ModulatorSynthChain* rootChain)
    : root (rootChain)
{
    rebuildSynthList();
}

UniformVoiceHandler::~UniformVoiceHandler() = default;

void UniformVoiceHandler::rebuildSynthList()
{
    juce::Array<SynthEntry> newList;

    if (auto* r = root.get())
    {
        Processor::Iterator<ModulatorSynth> iter (r);

        while (auto* s = iter.getNextProcessor())
        {
            if (s->getGroup() != nullptr
                || dynamic_cast<ModulatorSynthChain*> (s) != nullptr
                || dynamic_cast<SendContainer*> (s) != nullptr)
                continue;

            SynthEntry entry;
            entry.synth = s;
            newList.add (entry);
        }
    }

    SimpleReadWriteLock::ScopedWriteLock sl (lock);
    synths.swapWith (newList);
}

void UniformVoiceHandler::clearFinishedSlots() noexcept
{
    SimpleReadWriteLock::ScopedTryReadLock sl (lock);

    for (int i = 0; i < numSlots; ++i)
    {
        auto& slot = slots[(size_t) i];

        if (slot.event.getType() == QuorEvent::Type::Empty || slot.userCount != 0)
            continue;

        slot.event = {};

        if (! sl)
            continue;

        for (auto& entry : synths)
        {
            entry.voicesInUse.reset ((size_t) i);
            entry.empty = entry.voicesInUse.none();
        }
    }
}

std::optional<int> UniformVoiceHandler::findVoiceSlot (const QuorEvent& e) noexcept
{
    int firstFree = -1;

    for (int i = 0; i < numSlots; ++i)
    {
        const auto& slotEvent = slots[(size_t) i].event;

        if (slotEvent == e)
            return i;

        if (firstFree == -1 && slotEvent.getType() == QuorEvent::Type::Empty && slots[(size_t) i].userCount == 0)
            firstFree = i;
    }

    if (firstFree == -1)
        return std::nullopt;

    slots[(size_t) firstFree].event = e;
    return firstFree;
}

void UniformVoiceHandler::addSlotUser (ModulatorSynth* synth, int voiceIndex) noexcept
{
    if (! juce::isPositiveAndBelow (voiceIndex, numSlots))
        return;

    if (SimpleReadWriteLock::ScopedTryReadLock sl (lock); sl)
    {
        if (auto* entry = findEntry (synth))
        {
            entry->voicesInUse.set ((size_t) voiceIndex);
            entry->empty = false;
        }
    }

    auto& count = slots[(size_t) voiceIndex].userCount;

    if (count < 255)
        ++count;
}

UniformVoiceHandler::SynthEntry* UniformVoiceHandler::findEntry (const ModulatorSynth* synth) noexcept
{
    for (auto& entry : synths)
        if (entry.synth.get() == static_cast<const Processor*> (synth))
            return &entry;

    return nullptr;
}

void UniformVoiceHandler::releaseSlotUser (ModulatorSynth* synth, int voiceIndex) noexcept
{
    if (! juce::isPositiveAndBelow (voiceIndex, numSlots))
        return;

    if (SimpleReadWriteLock::ScopedTryReadLock sl (lock); sl)
    {
        if (auto* entry = findEntry (synth))
        {
            entry->voicesInUse.reset ((size_t) voiceIndex);
            entry->empty = entry->voicesInUse.none();
        }
    }

    auto& count = slots[(size_t) voiceIndex].userCount;

    if (count > 0)
        --count;
}

int UniformVoiceHandler::getNumSlotUsers (int voiceIndex) const noexcept
{
    return juce::isPositiveAndBelow (voiceIndex, numSlots) ? slots[(size_t) voiceIndex].userCount : 0;
}

QuorEvent UniformVoiceHandler::getSlotEvent (int voiceIndex) const noexcept
{
    return juce::isPositiveAndBelow (voiceIndex, numSlots) ? slots[(size_t) voiceIndex].event : QuorEvent();
}

juce::Array<ModulatorSynth*> UniformVoiceHandler::getSynths() const
{
    juce::Array<ModulatorSynth*> result;
    SimpleReadWriteLock::ScopedReadLock sl (lock);

    for (const auto& entry : synths)
        if (auto* s = dynamic_cast<ModulatorSynth*> (entry.synth.get()))
            result.add (s);

    return result;
}

bool UniformVoiceHandler::isVoiceInUse (const ModulatorSynth* synth, int voiceIndex) const
{
    if (! juce::isPositiveAndBelow (voiceIndex, numSlots))
        return false;

    SimpleReadWriteLock::ScopedReadLock sl (lock);

    for (const auto& entry : synths)
        if (entry.synth.get() == static_cast<const Processor*> (synth))
            return entry.voicesInUse.test ((size_t) voiceIndex);

    return false;
}

} // namespace quor
