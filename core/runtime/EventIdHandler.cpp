#include "core/runtime/EventIdHandler.h"

namespace quor
{

EventIdHandler::EventIdHandler()
    : artificialEvents (static_cast<size_t> (numArtificialSlots), true)
{
}

EventIdHandler::~EventIdHandler() = default;

//==============================================================================
int EventIdHandler::lastIdIndexFor (const QuorEvent& e) noexcept
{
    // Channel 16 lands on row 0. The record can hold note numbers up to 255; those share the top
    // column rather than writing past the table.
    const auto row = e.getChannel() & (numChannelRows - 1);
    const auto column = juce::jmin (e.getNoteNumber(), numNotes - 1);
    return row * numNotes + column;
}

juce::uint16 EventIdHandler::registerArtificialNoteOn (QuorEvent& noteOn) noexcept
{
    const auto id = nextId;

    noteOn.setEventId (id);
    artificialEvents[slotIndexFor (id)] = noteOn;
    lastArtificialIds[lastIdIndexFor (noteOn)] = id;

    nextId = static_cast<juce::uint16> (id + 1);
    return id;
}

QuorEvent& EventIdHandler::artificialEventFor (juce::uint16 eventId) noexcept
{
    return artificialEvents[slotIndexFor (eventId)];
}

QuorEvent EventIdHandler::takeArtificialNoteOn (juce::uint16 eventId) noexcept
{
    auto& slot = artificialEvents[slotIndexFor (eventId)];
    const auto e = slot;
    slot = {};
    return e;
}

juce::uint16 EventIdHandler::noteOffEventId (const QuorEvent& noteOff) const noexcept
{
    if (! noteOff.isArtificial())
        return 0;

    if (const auto ownId = noteOff.getEventId(); ownId != 0)
        return static_cast<juce::uint16> (ownId);

    return lastArtificialIds[lastIdIndexFor (noteOff)];
}

//==============================================================================
void EventIdHandler::attachChokeListener (ChokeListener* listener)
{
    if (listener == nullptr)
        return;

    for (const auto& entry : chokeListeners)
        if (entry.get() == listener)
            return;

    chokeListeners.add (listener);
}

void EventIdHandler::detachChokeListener (ChokeListener* listener)
{
    // With nullptr this matches exactly the entries whose listener has gone.
    for (int i = chokeListeners.size(); --i >= 0;)
        if (chokeListeners.getReference (i).get() == listener)
            chokeListeners.remove (i);
}

void EventIdHandler::notifyChokeGroup (ChokeListener* sender, const QuorEvent& e) noexcept
{
    if (sender == nullptr || ! e.isNoteOn() || e.isIgnored())
        return;

    const auto group = sender->getChokeGroup();

    if (group == 0)
        return;

    for (int i = 0; i < chokeListeners.size(); ++i)
    {
        // Copying the entry keeps its shared pointer alive during the call; it only bumps a
        // reference count.
        const auto entry = chokeListeners.getReference (i);

        if (auto* listener = entry.get(); listener != nullptr && listener != sender
                                          && listener->getChokeGroup() == group)
        {
            listener->chokeMessageSent();
        }
    }
}

} // namespace quor
