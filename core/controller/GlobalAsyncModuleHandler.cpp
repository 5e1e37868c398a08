#include "core/controller/GlobalAsyncModuleHandler.h"

#include "core/controller/LockFreeDispatcher.h"
#include "core/module_model/Processor.h"

#include <juce_events/juce_events.h>

namespace quor
{

namespace
{
    /** Tells the delete listeners, asks the parent for a rebuild and deletes the module. */
    void deleteModule (Processor* p)
    {
        const juce::WeakReference<Processor> parent (p->getParentProcessor());

        p->sendDeleteMessage();

        if (auto* parentProcessor = parent.get())
            parentProcessor->sendRebuildMessage (true);

        delete p;
    }
}

void MainController::GlobalAsyncModuleHandler::removeAsync (Processor* p, const SafeFunctionCall::Function& removeFunction)
{
    jassert (! removeFunction);
    juce::ignoreUnused (removeFunction);

    if (p == nullptr)
        return;

    if (mc->isBeingDeleted())
    {
        deleteModule (p);
        return;
    }

    p->markPendingDeletion();

    // The dispatcher runs a function at once when it is handed over on the message thread; the
    // first call is turned down so that the module is never deleted on the path that removed it
    // (a restore or a chain being torn down may still be walking its siblings).
    const auto onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
    auto holdBack = std::make_shared<bool> (onMessageThread);

    mc->getLockFreeDispatcher().callOnMessageThread (p, [holdBack] (Dispatchable* d)
    {
        if (*holdBack)
            return Dispatchable::Status::NotDoneYet;

        if (auto* module = dynamic_cast<Processor*> (d))
            deleteModule (module);

        return Dispatchable::Status::Done;
    });

    if (onMessageThread)
        *holdBack = false;
}

} // namespace quor
