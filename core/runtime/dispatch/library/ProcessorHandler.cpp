#include "core/runtime/dispatch/library/ProcessorHandler.h"

namespace quor::dispatch::library
{

namespace
{
    Processor* getModuleSource (const ListenerQueue::EventData& e)
    {
        jassert (dynamic_cast<Processor*> (e.source) != nullptr);
        return static_cast<Processor*> (e.source);
    }
}

ProcessorHandler::ProcessorHandler (RootObject& root)
    : SourceManager (root, HashedId ("modules"))
{
}

//==============================================================================
ProcessorHandler::BypassListener::BypassListener (RootObject& root, Callback callbackToUse)
    : Listener (root), callback (std::move (callbackToUse))
{
}

ProcessorHandler::BypassListener::~BypassListener()
{
    disconnectAllSignals();
}

void ProcessorHandler::BypassListener::slotChanged (const ListenerQueue::EventData& e)
{
    if (auto* source = getModuleSource (e); source != nullptr && callback)
        callback (source, source->isBypassed());
}

//==============================================================================
ProcessorHandler::AttributeListener::AttributeListener (RootObject& root, Callback callbackToUse)
    : Listener (root), callback (std::move (callbackToUse))
{
}

ProcessorHandler::AttributeListener::~AttributeListener()
{
    disconnectAllSignals();
}

void ProcessorHandler::AttributeListener::slotChanged (const ListenerQueue::EventData& e)
{
    auto* source = getModuleSource (e);

    if (source == nullptr || ! callback)
        return;

    const auto firstAttribute = (e.senderIndex - Processor::attributeSender) * Processor::numAttributesPerSender;

    if (e.kind == EventKind::singleSlot)
    {
        callback (source, (uint16_t) (firstAttribute + e.slotIndex));
    }
    else if (e.kind == EventKind::slotSet && ! e.isEmpty)
    {
        for (int i = 0; i < Processor::numAttributesPerSender; ++i)
            if ((e.changedSlots & ((uint32_t) 1 << i)) != 0)
                callback (source, (uint16_t) (firstAttribute + i));
    }
}

//==============================================================================
ProcessorHandler::OtherChangeListener::OtherChangeListener (RootObject& root, Callback callbackToUse, int slotFilterToUse)
    : Listener (root), callback (std::move (callbackToUse)), slotFilter (slotFilterToUse)
{
}

ProcessorHandler::OtherChangeListener::~OtherChangeListener()
{
    disconnectAllSignals();
}

void ProcessorHandler::OtherChangeListener::registerWithSource (Processor& source)
{
    auto& sender = *source.getSlotSender (Processor::otherChangeSender);

    if (slotFilter == 0)
        addRegistration (sender, EventKind::wholeSender, 0, 0, DispatchType::asynchronous);
    else
        addRegistration (sender, EventKind::singleSlot, (uint8_t) slotFilter, 0, DispatchType::asynchronous);
}

void ProcessorHandler::OtherChangeListener::slotChanged (const ListenerQueue::EventData& e)
{
    if (e.senderIndex != Processor::otherChangeSender)
        return;

    if (slotFilter != 0 && e.slotIndex != slotFilter)
        return;

    if (auto* source = getModuleSource (e); source != nullptr && callback)
        callback (source);
}

} // namespace quor::dispatch::library
