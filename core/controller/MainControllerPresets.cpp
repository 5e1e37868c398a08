#include "core/controller/MainController.h"

#include "core/controller/CodeHandler.h"
#include "core/controller/CustomKeyboardState.h"
#include "core/controller/GlobalAsyncModuleHandler.h"
#include "core/controller/KillStateHandler.h"
#include "core/controller/LockHelpers.h"
#include "core/controller/ProcessorChangeHandler.h"
#include "core/controller/SampleManager.h"
#include "core/effects/EffectProcessorChain.h"
#include "core/midi/MidiProcessorChain.h"
#include "core/modulation/ModulatorChain.h"
#include "core/module_model/Processor.h"
#include "core/module_model/ProcessorIterator.h"
#include "core/runtime/MasterClock.h"
#include "core/runtime/dispatch/RootObject.h"
#include "modules/effects/HardcodedSwappableEffect.h"
#include "modules/modulators/GlobalModulator.h"
#include "modules/sound_generators/ModulatorSynthChain.h"
#include "resources/MidiControllerAutomationHandler.h"

namespace quor
{

namespace
{
    using Status = SafeFunctionCall::Status;
    using ChangeType = MainController::ProcessorChangeHandler::EventType;

    const juce::Identifier processorType ("Processor");
    const juce::Identifier snippetType ("extended_snippet");
    const juce::Identifier typeProperty ("Type");
    const juce::Identifier idProperty ("ID");
    const juce::Identifier midiAutomationType ("MidiAutomation");

    /** The module tree of a preset: the tree itself, or the first "Processor" child of a
        snippet container (invalid when it has none).
    */
    juce::ValueTree getModuleTree (const juce::ValueTree& preset)
    {
        if (preset.hasType (processorType))
            return preset;

        return preset.getChildWithName (processorType);
    }

    /** Empties the root chain for a new preset: its MIDI-processor, gain and effect chains and
        its child generators go to the asynchronous module handler, and its routing, voice
        handling and attributes return to their defaults. The pitch chain keeps its modules.
        Runs with the voices killed.
    */
    void resetRootChain (MainController& mc, ModulatorSynthChain& root)
    {
        root.getMidiProcessorChain()->getHandler()->clearAsync (nullptr);
        root.getGainChain()->getHandler()->clearAsync (nullptr);
        root.getEffectChain()->getHandler()->clearAsync (nullptr);

        for (int i = root.getNumChildSynths(); --i >= 0;)
        {
            auto* child = root.getChildSynth (i);
            root.getHandler()->remove (child, false);
            mc.getGlobalAsyncModuleHandler().removeAsync (child, {});
        }

        root.getMatrix().resetToDefault();
        root.setUniformVoiceHandler (false, nullptr);

        for (int i = 0; i < root.getNumParameters(); ++i)
            root.setAttribute (i, root.getDefaultValue (i), dispatch::DispatchType::asynchronous);
    }

    /** Retries the connections that global modulators could not make while they were restored,
        typically because their container came later in the tree. A failed one stays pending.
    */
    void connectPendingGlobalModulators (ModulatorSynthChain& root)
    {
        Processor::Iterator<GlobalModulator> it (&root);

        while (auto* gm = it.getNextProcessor())
        {
            const auto pending = gm->getPendingConnection();

            if (pending.isNotEmpty() && gm->connectToGlobalModulator (pending))
                gm->clearPendingConnection();
        }
    }

    /** Hands every compiled node of the tree back to its factory. Runs inside the deferred
        reset, with the audio thread silenced, because a master effect may be rendering its node
        right up to the moment the voices are killed.
    */
    void releaseCompiledNodes (ModulatorSynthChain& root)
    {
        Processor::Iterator<HardcodedSwappableEffect> it (&root);

        while (auto* fx = it.getNextProcessor())
            fx->releaseNetwork();
    }
}

//==============================================================================
void MainController::loadModuleTreePreset (const juce::ValueTree& v)
{
    if (! v.isValid())
    {
        codeHandler->writeToConsole ("No valid container: This preset is not a container file", 1, nullptr);
        return;
    }

    const bool isSnippet = v.hasType (snippetType);
    const bool isModuleTree = v.hasType (processorType) && v.getProperty (typeProperty).toString() == "SynthChain";

    if (isSnippet || isModuleTree)
        loadPresetInternal (v);
}

void MainController::loadPresetInternal (const juce::ValueTree& v)
{
    auto* root = getMainSynthChain();

    if (root == nullptr)
        return;

    // The caller may change its tree while the load waits for the voices to fall silent.
    auto preset = v.createCopy();

    killStateHandler->deferToThread (root, [this, preset] (Processor*)
    {
        auto& sm = *sampleManager;
        auto* chain = getMainSynthChain();

        killStateHandler->checkThreadAccess();

        sm.setPreloadActive (true);

        sm.setPreloadMessage ("Closing...");
        clearPreset();
        sm.setPreloadDeferred (true);

        const auto moduleTree = getModuleTree (preset);
        chain->setId (moduleTree.getProperty (idProperty, "MainSynthChain").toString());

        setLoadingPreset (true);
        sm.setPreloadMessage ("Building modules...");
        chain->restoreFromValueTree (moduleTree);

        connectPendingGlobalModulators (*chain);

        setLoadingPreset (false);
        sm.setPreloadMessage ("Compiling scripts...");

        // The root skips this section while a preset loads: it is restored once the tree is
        // prepared, so that the automation finds its targets ready.
        const auto pendingAutomation = moduleTree.getChildWithName (midiAutomationType);

        chain->compileAllScripts();

        if (processingSampleRate.load() > 0.0)
        {
            sm.setPreloadMessage ("Initialising audio...");

            // The host's own values: the processing values already include the oversampling.
            prepareToPlay (hostSampleRate.load(), hostBlockSize.load());
        }

        if (pendingAutomation.isValid())
            midiAutomationHandler->restoreFromValueTree (pendingAutomation);

        chain->loadMacrosFromValueTree (moduleTree, true);

        // Before the first block no preload job runs this function, so none ends the preload.
        if (! killStateHandler->hasStarted())
            sm.setPreloadActive (false);

        allNotesOff (true);

        return Status::OK;
    }, KillStateHandler::TargetThread::SampleLoadingThread);
}

void MainController::clearPreset()
{
    auto* root = getMainSynthChain();

    if (root == nullptr)
        return;

    juce::Array<juce::WeakReference<Processor>> modules;

    {
        Processor::Iterator<Processor> it (root);

        while (auto* p = it.getNextProcessor())
            modules.add (p);
    }

    processorChangeHandler->sendProcessorChangeMessage (root, ChangeType::TreeAboutToBeCleared, true);

    // A rebuild mark left on a module that is about to go would swallow the rebuilds that the
    // new tree asks for.
    for (auto& m : modules)
        if (auto* p = m.get())
            p->clearRebuildPending();

    if (isBeingDeleted())
    {
        resetPresetState();
        return;
    }

    killStateHandler->deferToThread (root, [this] (Processor*)
    {
        resetPresetState();
        return Status::OK;
    }, KillStateHandler::TargetThread::SampleLoadingThread);
}

void MainController::resetPresetState()
{
    auto* root = getMainSynthChain();

    if (root == nullptr)
        return;

    // Modules torn down here must not send their changes one by one.
    dispatch::RootObject::ScopedGlobalSuspender suspender (*rootDispatcher, "reset main controller");

    killStateHandler->checkThreadAccess();

    midiAutomationHandler->getMPEData().clear();

    controlUndoManager->clearUndoHistory();
    mainUndoManager.clearUndoHistory();

    masterClock->reset();

    releaseCompiledNodes (*root);

    setGlobalRoutingManager (nullptr);

    resetRootChain (*this, *root);

    globalVariableObject->clear();

    for (int key = 0; key < CustomKeyboardState::numColouredKeys; ++key)
        keyboardState->setColourForSingleKey (key, juce::Colour (0u));

    setCurrentScriptLookAndFeel (nullptr);
    setUnsavedChanges (false);

    // The host's own values, as the last preparation received them.
    prepareToPlay (hostSampleRate.load(), hostBlockSize.load());

    processorChangeHandler->sendProcessorChangeMessage (root, ChangeType::ProcessorsRebuilt, false);
}

void MainController::allNotesOff (bool immediately)
{
    juce::ignoreUnused (immediately);

    auto* root = getMainSynthChain();

    if (root == nullptr)
        return;

    killStateHandler->deferToThread (root, [] (Processor* p)
    {
        if (auto* chain = dynamic_cast<ModulatorSynthChain*> (p))
            chain->killAllVoices();

        return Status::OK;
    }, KillStateHandler::TargetThread::SampleLoadingThread);
}

} // namespace quor
