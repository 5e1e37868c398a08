#include "core/controller/KillStateHandler.h"

#include "core/controller/SampleManager.h"
#include "core/module_model/Processor.h"
#include "modules/sound_generators/ModulatorSynthChain.h"
#include "sampler/SampleThreadPool.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "scripting/processors/JavascriptThreadPool.h"

namespace quor
{

MainController::KillStateHandler::KillStateHandler (MainController* mainController)
    : mc (mainController)
{
    threads.setSampleLoadingThread (mc->getSampleManager().getSampleThreadPool().getThreadId());
}

MainController::KillStateHandler::~KillStateHandler()
{
    pendingTickets.fill (0);
}

//==============================================================================
void MainController::KillStateHandler::advanceBlockState() noexcept
{
    if (! started.load())
    {
        auto expected = (int) State::Starting;
        state.compare_exchange_strong (expected, (int) State::Running);
        started = true;
    }

    const auto current = (State) state.load();

    // The usual block: nothing pending, nothing to change. The count alone decides, so the block
    // need not register as a reader; a ticket taken meanwhile is seen by the next block, and the
    // thread that took it waits for the silence anyway.
    if (current == State::Running)
    {
        if (numPendingTickets.load() != 0)
            state.exchange ((int) State::FadingOut);

        return;
    }

    // Registering as a reader keeps a writer from taking a ticket between the look at the list
    // and the state change that releases the voices; failing to register keeps them silent,
    // because `allTicketsFree` then answers false.
    SimpleReadWriteLock::ScopedTryReadLock sl (ticketLock);

    switch (current)
    {
        case State::FadingOut:
            state.exchange ((int) State::VoicesKilled);
            break;

        case State::VoicesKilled:
            if (allTicketsFree())
                state.exchange ((int) State::FadingIn);
            break;

        case State::FadingIn:
            state.exchange ((int) State::Running);
            break;

        case State::Running:
        case State::Starting:
        default:
            break;
    }
}

bool MainController::KillStateHandler::isRenderingNormally() const noexcept
{
    if (! hasStarted())
        return false;

    const auto s = getState();
    return s == State::Running || s == State::FadingOut || s == State::FadingIn;
}

bool MainController::KillStateHandler::voicesCanBeStarted() const noexcept
{
    return getState() == State::Running || threads.getNumAudioThreads() > 0;
}

//==============================================================================
std::uint16_t MainController::KillStateHandler::requestNewTicket() noexcept
{
    SimpleReadWriteLock::ScopedWriteLock sl (ticketLock);

    auto ticket = (std::uint16_t) (ticketCounter + 1);

    if (ticket == 0)
        ticket = 1;

    ticketCounter = ticket;

    const auto numPending = numPendingTickets.load();
    pendingTickets[(size_t) numPending] = ticket;
    numPendingTickets = juce::jmin (numPending + 1, numTicketSlots - 1);

    return ticket;
}

bool MainController::KillStateHandler::freeTicket (std::uint16_t ticket) noexcept
{
    SimpleReadWriteLock::ScopedWriteLock sl (ticketLock);

    const auto numPending = numPendingTickets.load();

    for (int i = 0; i < numPending; ++i)
    {
        if (pendingTickets[(size_t) i] == ticket)
        {
            const auto last = numPending - 1;
            pendingTickets[(size_t) i] = pendingTickets[(size_t) last];
            pendingTickets[(size_t) last] = 0;
            numPendingTickets = last;
            return true;
        }
    }

    return false;
}

bool MainController::KillStateHandler::allTicketsFree() const noexcept
{
    SimpleReadWriteLock::ScopedTryReadLock sl (ticketLock);
    return sl.ok() && numPendingTickets == 0;
}

//==============================================================================
bool MainController::KillStateHandler::waitForKilledVoices (int* timeoutMilliseconds)
{
    const auto maxSteps = timeoutMilliseconds != nullptr ? *timeoutMilliseconds / waitStepMilliseconds + 10
                                                         : defaultWaitSteps;
    int waited = 0;

    if (! waitForKilledVoices (maxSteps, waited))
        return false;

    if (timeoutMilliseconds != nullptr)
        *timeoutMilliseconds = waited;

    return true;
}

bool MainController::KillStateHandler::waitForKilledVoices (int maxSteps, int& millisecondsWaited)
{
    millisecondsWaited = 0;

    const auto thisThread = getCurrentThread();

    if (thisThread != TargetThread::SampleLoadingThread && thisThread != TargetThread::ScriptingThread)
        return false;

    if (getState() == State::VoicesKilled)
        return true;

    int numSteps = 0;

    while (isRenderingNormally() && numSteps < maxSteps)
    {
        juce::Thread::sleep (waitStepMilliseconds);
        ++numSteps;
    }

    millisecondsWaited = numSteps * waitStepMilliseconds;
    return ! isRenderingNormally();
}

void MainController::KillStateHandler::reportKillTimeout (int millisecondsWaited) const
{
    if (killTimeoutReporter)
        killTimeoutReporter (getCurrentThread(), millisecondsWaited);
}

//==============================================================================
bool MainController::KillStateHandler::deferToThread (Processor* module,
                                                       const SafeFunctionCall::Function& f,
                                                       TargetThread target)
{
    if (! hasStarted())
    {
        f (module);
        return true;
    }

    const auto current = getCurrentThread();

    if (current == target)
    {
        // Voices that are already silenced (or fell silent since the first look) need no
        // ticket: the work runs now.
        if (! isRenderingNormally())
        {
            f (module);
            return true;
        }

        const auto ticket = requestNewTicket();
        callWithVoicesKilled ([&] { f (module); });
        freeTicket (ticket);
        return true;
    }

    if (target == TargetThread::ScriptingThread)
    {
        auto* scriptProcessor = dynamic_cast<JavascriptProcessor*> (module);

        mc->getJavascriptThreadPool().addJob (JavascriptThreadPool::Task::Compilation, scriptProcessor,
                                              [f] (JavascriptProcessor& jp)
                                              {
                                                  f (dynamic_cast<Processor*> (&jp));
                                                  return jp.getLastResult();
                                              });
        return false;
    }

    if (target == TargetThread::SampleLoadingThread)
        mc->getSampleManager().killVoicesAndCall (module, f);

    return false;
}

//==============================================================================
bool MainController::KillStateHandler::isAudioRunning() const
{
    const auto* root = mc->getMainSynthChain();
    return root != nullptr && root->isOnAir() && threads.getNumAudioThreads() > 0;
}

void MainController::KillStateHandler::onIllegalOperation (int operationType)
{
    if (warnOnIllegalOperation)
    {
        const auto message = "Illegal call in audio thread detected: \n" + getOperationName (operationType);
        juce::ignoreUnused (message);
    }
}

juce::String MainController::KillStateHandler::getOperationName (int operationType) const
{
    switch (operationType)
    {
        case 7:  return "Processor insertion";
        case 8:  return "Processor destructor";
        case 9:  return "ValueTree operation";
        case 10: return "Sample creation";
        case 11: return "Sample deletion";
        case 12: return "Iterator creation";
        case 13: return "Script compilation";
        default: return {};
    }
}

} // namespace quor
