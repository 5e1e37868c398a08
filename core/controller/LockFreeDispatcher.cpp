#include "core/controller/LockFreeDispatcher.h"

#include "core/controller/KillStateHandler.h"

namespace quor
{

using ReturnStatus = MultithreadedQueueHelpers::ReturnStatus;

MainController::LockFreeDispatcher::PresetLoadListener::~PresetLoadListener()
{
    masterReference.clear();
}

//==============================================================================
MainController::LockFreeDispatcher::Job::Job (Dispatchable* o, Dispatchable::Function f)
    : object (o),
      function (std::move (f))
{
}

ReturnStatus MainController::LockFreeDispatcher::Job::run()
{
    if (status == Dispatchable::Status::Cancelled)
        return ReturnStatus::ContinueDraining;

    // A reference that was given an object and now reads null means the object has died; one
    // that was never given an object runs its function with null.
    if (object.wasObjectDeleted())
    {
        status = Dispatchable::Status::Done;
        return ReturnStatus::ContinueDraining;
    }

    try
    {
        status = function (object.get());
    }
    catch (const AbortSignal&)
    {
        status = Dispatchable::Status::Abort;
    }

    return status == Dispatchable::Status::Abort ? ReturnStatus::AbortDraining
                                                 : ReturnStatus::ContinueDraining;
}

//==============================================================================
MainController::LockFreeDispatcher::LockFreeDispatcher (MainController* mainController)
    : mc (mainController)
{
    startTimer (timerIntervalMs);
}

MainController::LockFreeDispatcher::~LockFreeDispatcher()
{
    clearQueueWithoutCalling();
    stopTimer();
    masterReference.clear();
}

bool MainController::LockFreeDispatcher::mayRunNow() const noexcept
{
    const auto& killState = mc->getKillStateHandler();
    return ! killState.hasStarted() || killState.isRenderingNormally();
}

void MainController::LockFreeDispatcher::callOnMessageThread (Dispatchable* object, Dispatchable::Function f)
{
    if (mayRunNow() && juce::MessageManager::existsAndIsCurrentThread())
    {
        try
        {
            if (f (object) == Dispatchable::Status::Done)
                return;
        }
        catch (const AbortSignal&)
        {
        }
    }

    jobs.push (Job (object, std::move (f)));
}

void MainController::LockFreeDispatcher::timerCallback()
{
    if (! mayRunNow())
        return;

    jobs.callForEveryElementInQueue ([] (Job& j) { return j.run(); });
}

void MainController::LockFreeDispatcher::clearQueueWithoutCalling()
{
    jobs.callForEveryElementInQueue ([] (Job& j)
    {
        j.status = Dispatchable::Status::Cancelled;
        return ReturnStatus::ContinueDraining;
    });
}

void MainController::LockFreeDispatcher::addPresetLoadListener (PresetLoadListener* l)
{
    // A dead entry compares equal to null, so a null listener is only added to a list in which
    // every entry is alive.
    bool present = false;

    for (const auto& entry : presetLoadListeners)
        present = present || entry.get() == l;

    if (! present)
        presetLoadListeners.add (l);

    if (l != nullptr)
        l->newPresetLoaded();
}

void MainController::LockFreeDispatcher::removePresetLoadListener (PresetLoadListener* l)
{
    for (int i = presetLoadListeners.size(); --i >= 0;)
        if (presetLoadListeners.getReference (i).get() == l)
            presetLoadListeners.remove (i);
}

} // namespace quor
