#include "core/controller/CodeHandler.h"

#include "core/controller/KillStateHandler.h"
#include "core/module_model/Processor.h"

namespace quor
{

MainController::CodeHandler::CodeHandler (MainController* mainController)
    : mc (mainController)
{
    consoleData.getUndoManager().setMaxNumberOfStoredUnits (0, 0);
}

MainController::CodeHandler::~CodeHandler()
{
    cancelPendingUpdate();
}

void MainController::CodeHandler::writeToConsole (const juce::String& text, int level, Processor* p)
{
    if (mc->getKillStateHandler().getCurrentThread() == KillStateHandler::TargetThread::AudioThread)
    {
        numDropped.fetch_add (1);
        return;
    }

    // Reserve a slot first: the count never falls below the number of queued messages, so the
    // queue never holds more than its reserved capacity.
    if (numPending.fetch_add (1) >= queueCapacity)
    {
        numPending.fetch_sub (1);
        numDropped.fetch_add (1);
        return;
    }

    consoleQueue.push ({ level, p, text });
    triggerAsyncUpdate();
}

void MainController::CodeHandler::handleAsyncUpdate()
{
    juce::MemoryOutputStream lines;
    bool anyMessage = false;

    consoleQueue.callForEveryElementInQueue ([&] (ConsoleMessage& m)
    {
        numPending.fetch_sub (1);
        anyMessage = true;
        lines << m.text << "\n";
        return MultithreadedQueueHelpers::ReturnStatus::ContinueDraining;
    });

    if (! anyMessage)
        return;

    const juce::ScopedLock sl (lock);
    consoleData.insertText (consoleData.getNumCharacters(), lines.toString());

    // The console is not editable; keeping undo steps of it would only grow memory.
    consoleData.clearUndoHistory();
}

} // namespace quor
