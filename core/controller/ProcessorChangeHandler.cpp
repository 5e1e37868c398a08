#include "core/controller/ProcessorChangeHandler.h"

#include "core/runtime/dispatch/RootObject.h"

namespace quor
{

MainController::ProcessorChangeHandler::Listener::~Listener()
{
    masterReference.clear();
}

MainController::ProcessorChangeHandler::~ProcessorChangeHandler()
{
    cancelPendingUpdate();
}

void MainController::ProcessorChangeHandler::sendProcessorChangeMessage (Processor* module, EventType type, bool synchronous)
{
    {
        const juce::SpinLock::ScopedLockType sl (pendingLock);
        pendingModule = module;
        pendingType = type;
        ++numSends;
    }

    if (synchronous && juce::MessageManager::getInstance()->isThisTheMessageThread())
        handleAsyncUpdate();
    else
        triggerAsyncUpdate();
}

void MainController::ProcessorChangeHandler::addProcessorChangeListener (Listener* l)
{
    const juce::ScopedLock sl (listenerLock);

    for (const auto& existing : listeners)
        if (existing.get() == l)
            return;

    listeners.add (l);
}

void MainController::ProcessorChangeHandler::removeProcessorChangeListener (Listener* l)
{
    const juce::ScopedLock sl (listenerLock);

    for (int i = listeners.size(); --i >= 0;)
        if (listeners.getReference (i).get() == l)
            listeners.remove (i);
}

void MainController::ProcessorChangeHandler::handleAsyncUpdate()
{
    // Listeners rebuild panels; the changes they cause must not go out one by one meanwhile.
    dispatch::RootObject::ScopedGlobalSuspender suspender (mc->getRootDispatcher(), "processor added / removed");

    Processor* module = nullptr;
    auto type = EventType::Nothing;
    juce::uint32 sendsSeen = 0;

    {
        const juce::SpinLock::ScopedLockType sl (pendingLock);
        module = pendingModule;
        type = pendingType;
        sendsSeen = numSends;
    }

    if (module == nullptr)
        return;

    {
        const juce::ScopedLock sl (listenerLock);

        // The count is read again each time: a listener may add or remove listeners.
        for (int i = 0; i < listeners.size(); ++i)
        {
            if (auto* l = listeners.getReference (i).get())
            {
                l->processorListChanged (module, type);
            }
            else
            {
                listeners.remove (i);
                --i;
            }
        }
    }

    const juce::SpinLock::ScopedLockType sl (pendingLock);

    // A change sent meanwhile stays pending for the update it triggered.
    if (numSends == sendsSeen)
    {
        pendingModule = nullptr;
        pendingType = EventType::Nothing;
    }
}

} // namespace quor
