#include "core/controller/MainController.h"

#include "core/controller/AutoSaver.h"
#include "core/controller/BlockChunker.h"
#include "core/controller/CodeHandler.h"
#include "core/controller/ControlledObject.h"
#include "core/controller/CustomKeyboardState.h"
#include "core/controller/DebugLogger.h"
#include "core/controller/GlobalAsyncModuleHandler.h"
#include "core/controller/KillStateHandler.h"
#include "core/controller/LockFreeDispatcher.h"
#include "core/controller/PluginBypassHandler.h"
#include "core/controller/ProcessorChangeHandler.h"
#include "core/controller/SampleManager.h"
#include "core/controller/ThreadPriority.h"
#include "core/runtime/EventIdHandler.h"
#include "core/runtime/LambdaBroadcaster.h"
#include "core/runtime/MasterClock.h"
#include "core/runtime/PooledUIUpdater.h"
#include "core/runtime/dispatch/RootObject.h"
#include "core/runtime/dispatch/library/CustomAutomationSourceManager.h"
#include "core/runtime/dispatch/library/ProcessorHandler.h"
#include "resources/ExpansionHandler.h"
#include "resources/MidiControllerAutomationHandler.h"
#include "resources/ModuleStateManager.h"
#include "resources/UserPresetHandler.h"
#include "sampler/SampleThreadPool.h"
#include "scripting/processors/JavascriptThreadPool.h"
#include "ui/look_and_feel/GlobalQuorLookAndFeel.h"
#include "ui/widgets/QuorRLottieManager.h"

#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace quor
{

namespace
{
    // Written by controllers built and destroyed on any thread, read by dialogs.
    std::atomic<MainController*> mostRecentController { nullptr };

    constexpr int scriptThreadPriority = 8;
    constexpr int undoTransactionIntervalMs = 500;
    constexpr float globalFontHeight = 13.0f;
    constexpr int sampleThreadStopTimeoutMs = 5000;
}

MainController* MainController::getMostRecentController() noexcept
{
    return mostRecentController.load();
}

MainController::MainController()
    : masterClock (std::make_unique<MasterClock>()),
      xyzPool (new MultiChannelAudioBuffer::XYZPool()),
      globalUIUpdater (std::make_unique<PooledUIUpdater>()),
      rootDispatcher (std::make_unique<dispatch::RootObject> (globalUIUpdater.get())),
      processorHandler (std::make_unique<dispatch::library::ProcessorHandler> (*rootDispatcher)),
      customAutomationSourceManager (std::make_unique<dispatch::library::CustomAutomationSourceManager> (*rootDispatcher)),
      bypassHandler (std::make_unique<PluginBypassHandler> (this, globalUIUpdater.get())),
      specBroadcaster (std::make_unique<LambdaBroadcaster<double, int>>()),
      blockSizeBroadcaster (std::make_unique<LambdaBroadcaster<int>>()),
      controlUndoManager (std::make_unique<juce::UndoManager> (30000, 30)),
      javascriptThreadPool (std::make_unique<JavascriptThreadPool> (this)),
      blockChunker (std::make_unique<BlockChunker> (this)),
      codeHandler (std::make_unique<CodeHandler> (this)),
      eventIdHandler (std::make_unique<EventIdHandler>()),
      lockFreeDispatcher (std::make_unique<LockFreeDispatcher> (this)),
      moduleStateManager (std::make_unique<ModuleStateManager> (this)),
      userPresetHandler (std::make_unique<UserPresetHandler> (this)),
      processorChangeHandler (std::make_unique<ProcessorChangeHandler> (this)),
      asyncModuleHandler (std::make_unique<GlobalAsyncModuleHandler> (this)),
      keyboardState (std::make_unique<CustomKeyboardState>()),
      defaultFont { nullptr, juce::Identifier ("Oxygen") },
      sampleManager (std::make_unique<SampleManager> (this)),
      expansionHandler (std::make_unique<ExpansionHandler> (this)),
      midiAutomationHandler (std::make_unique<MidiControllerAutomationHandler> (this)),
      killStateHandler (std::make_unique<KillStateHandler> (this)),
      commandManager (std::make_unique<juce::ApplicationCommandManager>()),
      mainLookAndFeel (std::make_unique<GlobalQuorLookAndFeel>()),
      autoSaver (std::make_unique<AutoSaver> (this)),
      debugLogger (std::make_unique<DebugLogger> (this)),
      neuralNetworks (std::make_unique<NeuralNetwork::Factory>())
{
    mostRecentController = this;
    createdExpansionHandler = expansionHandler.get();

    // The audio thread sends on it: a send that meets a listener change is repeated through the
    // pooled tick, never through JUCE's message queue.
    blockSizeBroadcaster->enableLockFreeUpdate (globalUIUpdater.get());

    userPresetHandler->addStateManager (midiAutomationHandler.get());
    userPresetHandler->addStateManager (&midiAutomationHandler->getMPEData());
    userPresetHandler->addStateManager (moduleStateManager.get());

    globalFont = juce::Font (globalFontHeight);

    globalVariableObject = new juce::DynamicObject();
    playHeadObject = new juce::DynamicObject();

    startTimer (undoTransactionIntervalMs);

    killStateHandler->setKillTimeoutReporter ([this] (KillStateHandler::TargetThread, int millisecondsWaited)
    {
        debugLogger->logMessage ("The voices were not killed within " + juce::String (millisecondsWaited)
                                   + " ms; the work ran under the audio lock");
    });

    javascriptThreadPool->start (scriptThreadPriority);
    killStateHandler->setScriptingThread (javascriptThreadPool->getThreadId());
}

MainController::~MainController()
{
    mostRecentController = nullptr;

    stopTimer();

    notifyShutdown();

    javascriptThreadPool->shutdown();

    sampleManager->getPreloadJob().requestStop();
    sampleManager->getSampleThreadPool().stop (sampleThreadStopTimeoutMs);

    masterReference.clear();
    customTypefaces.clear();

    sampleManager.reset();
    javascriptThreadPool.reset();
}

void MainController::registerControlledObject (ControlledObject* object)
{
    const juce::ScopedLock sl (registeredObjectsLock);
    registeredObjects.add (object);
}

void MainController::unregisterControlledObject (ControlledObject* object)
{
    // Made before the lock is taken: creating the holder needs no lock of ours.
    const juce::WeakReference<ControlledObject> target (object);

    const juce::ScopedLock sl (registeredObjectsLock);

    for (int i = registeredObjects.size(); --i >= 0;)
        if (registeredObjects.getReference (i).get() == target.get())
            registeredObjects.remove (i);
}

void MainController::notifyShutdown()
{
    juce::Array<juce::WeakReference<ControlledObject>> objects;

    {
        // The calls below run without the lock: an object may register or unregister others
        // (or itself) while it shuts down.
        const juce::ScopedLock sl (registeredObjectsLock);
        objects.swapWith (registeredObjects);
    }

    for (const auto& r : objects)
    {
        // Holding the reference keeps the object's weak-reference holder alive for the call.
        const juce::WeakReference<ControlledObject> object (r);

        if (auto* o = object.get())
        {
            o->onControllerShutdown();
            o->registered.store (false);
        }
    }
}

void MainController::addTempoListener (TempoListener* listener)
{
    if (listener == nullptr)
        return;

    // Made before the lock: the audio thread waits for it, so nothing may allocate under it.
    const juce::WeakReference<TempoListener> ref (listener);
    juce::AudioPlayHead::CurrentPositionInfo position;

    {
        const juce::ScopedLock sl (processLock);

        if (! tempoListeners.contains (ref))
            tempoListeners.add (ref);

        position = lastPosInfo;
    }

    const auto tempo = bpm.load();
    listener->tempoChanged (tempo > 0.0 ? tempo : 120.0);
    listener->onSignatureChange (position.timeSigNumerator, position.timeSigDenominator);
    listener->onTransportChange (position.isPlaying, position.ppqPosition);
}

void MainController::removeTempoListener (TempoListener* listener)
{
    const juce::ScopedLock sl (processLock);

    for (int i = tempoListeners.size(); --i >= 0;)
    {
        auto* registered = tempoListeners.getReference (i).get();

        if (listener != nullptr ? registered == listener : registered == nullptr)
            tempoListeners.remove (i);
    }
}

bool MainController::isTempoListenerRegistered (TempoListener* listener) const
{
    const juce::ScopedLock sl (processLock);
    return listener != nullptr && tempoListeners.contains (listener);
}

void MainController::addMusicalUpdateListener (TempoListener* listener)
{
    if (listener == nullptr)
        return;

    const juce::ScopedLock sl (processLock);

    if (! musicalUpdateListeners.contains (listener))
        musicalUpdateListeners.add (listener);
}

void MainController::removeMusicalUpdateListener (TempoListener* listener)
{
    const juce::ScopedLock sl (processLock);

    for (int i = musicalUpdateListeners.size(); --i >= 0;)
    {
        auto* registered = musicalUpdateListeners.getReference (i).get();

        if (listener != nullptr ? registered == listener : registered == nullptr)
            musicalUpdateListeners.remove (i);
    }
}

void MainController::timerCallback()
{
    controlUndoManager->beginNewTransaction();
}

} // namespace quor
