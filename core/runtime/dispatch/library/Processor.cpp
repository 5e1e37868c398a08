#include "core/runtime/dispatch/library/Processor.h"
#include "core/globals/SharedGlobals.h"
#include "core/runtime/dispatch/Listener.h"
#include "core/runtime/dispatch/library/ProcessorHandler.h"

#include <algorithm>

namespace quor::dispatch::library
{

Processor::Processor (ProcessorHandler& handler, SourceOwner& o, const HashedId& moduleId)
    : Source (handler, o, moduleId),
      fixedSenders { { *this, nameAndColourSender, HashedId (DispatchIds::namecolour) },
                     { *this, bypassedSender, HashedId (DispatchIds::bypassed) },
                     { *this, otherChangeSender, HashedId (DispatchIds::other) },
                     { *this, attributeSender, HashedId (DispatchIds::attribute) } }
{
    dispatchIds.push_back (std::make_unique<HashedId> (moduleId));
    currentDispatchId = dispatchIds.back().get();

    fixedSenders[nameAndColourSender].setNumSlots (2);
    fixedSenders[bypassedSender].setNumSlots (1);
    fixedSenders[otherChangeSender].setNumSlots (5);

    addToManager();
}

Processor::~Processor()
{
    removeFromManager();

    for (auto index : { attributeSender, bypassedSender, nameAndColourSender, otherChangeSender })
        fixedSenders[index].shutdown();

    numExtraSenders = 0;
    extraSenderTable = nullptr;
    extraSenders.clear();
    extraSenderTables.clear();
}

HashedId Processor::getDispatchId() const
{
    return *currentDispatchId.load (std::memory_order_acquire);
}

bool Processor::matchesPath (const HashedPath& path) const
{
    auto* m = getManager();
    return m != nullptr && m->matchesPath (path) && path[HashedPath::sourceLevel].matches (getDispatchId());
}

void Processor::setDispatchId (const HashedId& newId)
{
    const juce::ScopedLock sl (renameLock);
    dispatchIds.push_back (std::make_unique<HashedId> (newId));
    currentDispatchId.store (dispatchIds.back().get(), std::memory_order_release);
}

int Processor::getNumSlotSenders() const
{
    return numFixedSenders + numExtraSenders.load();
}

SlotSender* Processor::getSlotSender (uint8_t index)
{
    if (index < numFixedSenders)
        return &fixedSenders[index];

    return getExtraSender (index - numFixedSenders);
}

SlotSender* Processor::getExtraSender (int extraIndex) const noexcept
{
    // The count is published after the table that holds that many senders.
    if (extraIndex < 0 || extraIndex >= numExtraSenders.load (std::memory_order_acquire))
        return nullptr;

    return extraSenderTable.load (std::memory_order_acquire)[extraIndex];
}

void Processor::setBypassed (bool shouldBeBypassed, DispatchType t)
{
    if (bypassed.exchange (shouldBeBypassed) == shouldBeBypassed)
        return;

    fixedSenders[bypassedSender].sendChangeMessage (0, t);
}

void Processor::setNumAttributes (uint16_t numAttributes)
{
    if (numAttributes < numAttributesPerSender)
    {
        fixedSenders[attributeSender].setNumSlots (numAttributes);
        return;
    }

    fixedSenders[attributeSender].setNumSlots (numAttributesPerSender);

    const auto numNeeded = (int) numAttributes / numAttributesPerSender;
    const auto numToHave = juce::jmin (numNeeded, maxNumExtraSenders);

    if ((int) extraSenders.size() < numToHave)
    {
        while ((int) extraSenders.size() < numToHave)
            extraSenders.push_back (std::make_unique<SlotSender> (*this,
                                                                  (uint8_t) (numFixedSenders + extraSenders.size()),
                                                                  HashedId (DispatchIds::attribute)));

        auto table = std::make_unique<SlotSender*[]> (extraSenders.size());

        for (size_t i = 0; i < extraSenders.size(); ++i)
            table[i] = extraSenders[i].get();

        extraSenderTable.store (table.get(), std::memory_order_release);
        numExtraSenders.store ((int) extraSenders.size(), std::memory_order_release);
        extraSenderTables.push_back (std::move (table));
    }

    for (int i = 0; i < numToHave; ++i)
    {
        const auto isLast = i == numNeeded - 1;
        extraSenders[(size_t) i]->setNumSlots (isLast ? (size_t) (numAttributes % numAttributesPerSender)
                                                      : (size_t) numAttributesPerSender);
    }
}

void Processor::addAttributeListener (Listener* listener, const uint16_t* attributeIndexes,
                                      size_t numAttributeIndexes, DispatchType t)
{
    if (listener == nullptr || numAttributeIndexes == 0)
        return;

    auto senderFor = [this] (uint16_t attribute) -> SlotSender*
    {
        const auto senderIndex = attribute / numAttributesPerSender + attributeSender;
        return senderIndex <= 255 ? getSlotSender ((uint8_t) senderIndex) : nullptr;
    };

    auto slotFor = [] (uint16_t attribute) { return (uint8_t) (attribute % numAttributesPerSender); };

    if (numAttributeIndexes == 1)
    {
        const auto a = attributeIndexes[0];

        if (auto* sender = senderFor (a))
            listener->addRegistration (*sender, EventKind::singleSlot, slotFor (a), 0, t);

        return;
    }

    std::vector<uint16_t> sorted (attributeIndexes, attributeIndexes + numAttributeIndexes);
    std::sort (sorted.begin(), sorted.end());

    for (size_t groupStart = 0; groupStart < sorted.size();)
    {
        const auto senderOfGroup = sorted[groupStart] / numAttributesPerSender;
        auto groupEnd = groupStart;
        uint32_t bits = 0;

        while (groupEnd < sorted.size() && sorted[groupEnd] / numAttributesPerSender == senderOfGroup)
            bits |= (uint32_t) 1 << slotFor (sorted[groupEnd++]);

        const auto first = sorted[groupStart];

        if (auto* sender = senderFor (first))
        {
            if (groupEnd - groupStart == 1)
                listener->addRegistration (*sender, EventKind::singleSlot, slotFor (first), 0, t);
            else
                listener->addRegistration (*sender, EventKind::slotSet, 0, bits, t);
        }

        groupStart = groupEnd;
    }
}

} // namespace quor::dispatch::library
