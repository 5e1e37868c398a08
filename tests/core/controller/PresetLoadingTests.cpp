#include "core/controller/CustomKeyboardState.h"
#include "core/controller/GlobalSettingManager.h"
#include "core/controller/KillStateHandler.h"
#include "core/controller/ProcessorChangeHandler.h"
#include "core/controller/SampleManager.h"
#include "core/effects/EffectProcessorChain.h"
#include "core/effects/EffectProcessorChainFactoryType.h"
#include "core/effects/MasterEffectProcessor.h"
#include "core/modulation/ModulatorChain.h"
#include "core/module_model/ProcessorHelpers.h"
#include "core/module_model/TestModules.h"
#include "core/runtime/MasterClock.h"
#include "dsp_graph/core/FactoryBase.h"
#include "dsp_graph/core/OpaqueNode.h"
#include "dsp_graph/routing/GlobalRoutingManager.h"
#include "modules/effects/HardcodedEffects.h"
#include "modules/modulators/VoiceStartModulators.h"
#include "modules/sound_generators/AudioLooper.h"
#include "modules/sound_generators/GlobalModulatorContainer.h"
#include "modules/sound_generators/ModulatorSynthChain.h"
#include "sampler/ModulatorSampler.h"
#include "core/effects/EffectTestModules.h"
#include "HostController.h"
#include "resources/TemporaryAppData.h"
#include "ThreadTestHelpers.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
using quor::MainController;
using ChangeType = MainController::ProcessorChangeHandler::EventType;

using HostController = quor::test::HostController;

/** Texts seen by the loading thread, each change once. */
struct ProgressLog
{
    void record (const juce::String& text)
    {
        const std::lock_guard<std::mutex> sl (mutex);

        if (texts.isEmpty() || texts.strings.getLast() != text)
            texts.add (text);
    }

    void clear()
    {
        const std::lock_guard<std::mutex> sl (mutex);
        texts.clear();
    }

    juce::StringArray get()
    {
        const std::lock_guard<std::mutex> sl (mutex);
        return texts;
    }

    std::mutex mutex;
    juce::StringArray texts;
};

/** A master effect that halves the host signal, so that a rendered tree is audible, and notes
    the progress text and the audio lock whenever it is prepared.
*/
struct HalfGainEffect : public quor::test::TypedMasterEffect
{
    HalfGainEffect (MainController* mc, const juce::String& id, ProgressLog& l)
        : TypedMasterEffect (mc, id, "HalfGain"), log (l)
    {
    }

    void prepareToPlay (double rate, int blockSize) override
    {
        MasterEffectProcessor::prepareToPlay (rate, blockSize);
        preparedRate.store (rate);
        log.record (getMainController()->getSampleManager().getPreloadMessage());
    }

    void applyEffect (juce::AudioSampleBuffer& buffer, int startSample, int numSamples) override
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            buffer.applyGain (c, startSample, numSamples, 0.5f);
    }

    ProgressLog& log;
    std::atomic<double> preparedRate { 0.0 };
};

/** The effect factory of the product with the half-gain effect added at the end. */
struct EffectFactoryWithHalfGain : public quor::EffectProcessorChainFactoryType
{
    EffectFactoryWithHalfGain (quor::Processor* chain, ProgressLog& l)
        : EffectProcessorChainFactoryType (256, chain), log (l), owner (chain)
    {
        types = EffectProcessorChainFactoryType::getTypeNames();
        types.add ({ "HalfGain", "Half Gain" });
    }

    quor::Processor* createProcessor (int typeIndex, const juce::String& id) override
    {
        if (typeIndex == types.size() - 1)
        {
            auto* fx = new HalfGainEffect (owner->getMainController(), id, log);
            created.store (fx);
            return fx;
        }

        return EffectProcessorChainFactoryType::createProcessor (typeIndex, id);
    }

    const juce::Array<ProcessorEntry>& getTypeNames() const override    { return types; }

    juce::Array<ProcessorEntry> types;
    ProgressLog& log;
    quor::Processor* owner;
    std::atomic<HalfGainEffect*> created { nullptr };
};

/** Notes the progress text whenever the root's child generators change. */
struct ChildListener : public quor::Chain::Handler::Listener
{
    ChildListener (MainController& m, ProgressLog& l) : mc (m), log (l) {}

    void processorChanged (EventType, quor::Processor*) override
    {
        log.record (mc.getSampleManager().getPreloadMessage());
    }

    MainController& mc;
    ProgressLog& log;
};

struct ChangeRecorder : public MainController::ProcessorChangeHandler::Listener
{
    void processorListChanged (quor::Processor*, ChangeType type) override    { types.push_back ((int) type); }

    std::vector<int> types;
};

/** Stands in for the host's audio callback: a block of ones every millisecond, recording the
    level that comes back.
*/
struct HostAudioThread
{
    explicit HostAudioThread (HostController& c) : mc (c), thread ([this] { run(); }) {}

    ~HostAudioThread()
    {
        quit = true;
        thread.join();
    }

    void run()
    {
        juce::AudioSampleBuffer buffer (2, 512);
        juce::MidiBuffer midi;

        while (! quit)
        {
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 1.0f, 512);

            mc.processBlock (buffer, midi);
            lastLevel.store (buffer.getMagnitude (0, 512));

            // The pace of a host callback.
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    }

    HostController& mc;
    std::atomic<bool> quit { false };
    std::atomic<float> lastLevel { -1.0f };
    std::thread thread;
};

/** What a node library saw when a compiled node came back to it. */
struct NodeReleaseLog
{
    std::atomic<int> count { 0 };
    std::atomic<const dravix::OpaqueNode*> node { nullptr };
    std::atomic<juce::Thread::ThreadID> thread { nullptr };
    std::atomic<MainController::KillStateHandler::TargetThread> target { MainController::KillStateHandler::TargetThread::Free };
};

/** A node library that only notes where its nodes are released. */
struct RecordingNodeFactory : public dravix::dll::FactoryBase
{
    RecordingNodeFactory (MainController& m, NodeReleaseLog& l) : mc (m), log (l) {}

    void deinitOpaqueNode (dravix::OpaqueNode* n) override
    {
        log.node = n;
        log.thread = juce::Thread::getCurrentThreadId();
        log.target = mc.getKillStateHandler().getCurrentThread();
        ++log.count;
    }

    MainController& mc;
    NodeReleaseLog& log;
};

/** A compiled-network master effect that starts with a node from the recording library. */
struct NetworkMasterFX : public quor::HardcodedMasterFX
{
    NetworkMasterFX (MainController* mc, const juce::String& id, NodeReleaseLog& log)
        : HardcodedMasterFX (mc, id)
    {
        setNetworkFactory (std::make_unique<RecordingNodeFactory> (*mc, log));
        setNetwork (std::make_unique<dravix::OpaqueNode>());
    }
};

/** The first tree below `v`, itself included, whose "ID" is `id`. */
juce::ValueTree findModuleTree (const juce::ValueTree& v, const juce::String& id)
{
    if (v.getProperty ("ID").toString() == id)
        return v;

    for (const auto& child : v)
        if (auto found = findModuleTree (child, id); found.isValid())
            return found;

    return {};
}

/** The host's controller with a real root chain whose effect chain also knows the half-gain
    effect, prepared at 44100 Hz and 512 samples.
*/
struct PresetLoadingTest : public ::testing::Test
{
    PresetLoadingTest()
    {
        mc.root = root.get();

        auto* effectChain = root->getEffectChain();
        factory = new EffectFactoryWithHalfGain (effectChain, progress);
        effectChain->setFactoryType (factory);
    }

    ~PresetLoadingTest() override
    {
        // Modules handed to the asynchronous module handler are deleted at once from here on.
        mc.setIsBeingDeleted();
        quor::test::pumpMessagesFor (50);
        root.reset();
        mc.root = nullptr;
    }

    /** The product's module tree: two audio loop players with an envelope each, and a gain
        effect on the root's effect chain.
    */
    juce::ValueTree makeProductTree()
    {
        root->setId ("tavoranth");

        for (auto name : { "Audio Loop Player1", "Audio Loop Player2" })
        {
            auto* looper = new quor::AudioLooper (&mc, name, 256);
            looper->addDefaultGainEnvelope();
            root->getHandler()->add (looper, nullptr);
        }

        root->getEffectChain()->getHandler()->add (factory->createProcessor (factory->types.size() - 1, "Simple Gain1"), nullptr);

        auto tree = root->exportAsValueTree();
        mc.clearPreset();
        EXPECT_TRUE (quor::test::pumpMessagesUntil ([this] { return root->getNumChildSynths() == 0; }));
        return tree;
    }

    quor::test::TemporaryAppData appData;   // outlives the settings the controller writes at teardown
    HostController mc;
    ProgressLog progress;
    std::unique_ptr<quor::ModulatorSynthChain> root = std::make_unique<quor::ModulatorSynthChain> (&mc, "Master Chain", 256);
    EffectFactoryWithHalfGain* factory = nullptr;
};

} // namespace

//==============================================================================
TEST_F (PresetLoadingTest, ProductTreeLoadsOnTheSampleThreadWithItsProgressTextsThenRendersAndClears)
{
    mc.prepareToPlay (44100.0, 512);
    const auto tree = makeProductTree();

    // The tree in place when the load starts; its removal shows the first progress text.
    root->getHandler()->add (new quor::AudioLooper (&mc, "Old Looper", 256), nullptr);

    ChildListener childListener (mc, progress);
    root->getHandler()->addListener (&childListener);

    std::atomic<int> timeouts { 0 };
    mc.getKillStateHandler().setKillTimeoutReporter ([&] (auto, int) { ++timeouts; });

    HostAudioThread audio (mc);
    ASSERT_TRUE (quor::test::waitUntil ([&] { return audio.lastLevel.load() == 1.0f; }));

    progress.clear();
    mc.loadModuleTreePreset (tree);

    ASSERT_TRUE (quor::test::pumpMessagesUntil ([&]
    {
        return ! mc.getSampleManager().isPreloading() && audio.lastLevel.load() == 0.5f;
    }, 10000));

    EXPECT_EQ (progress.get().joinIntoString ("|"), "Closing...|Building modules...|Initialising audio...");
    EXPECT_EQ (root->getId(), "tavoranth");
    ASSERT_EQ (root->getNumChildSynths(), 2);
    EXPECT_EQ (root->getChildSynth (0)->getId(), "Audio Loop Player1");
    EXPECT_EQ (root->getChildSynth (1)->getId(), "Audio Loop Player2");
    EXPECT_EQ (root->getChildSynth (1)->getGainChain()->getHandler()->getNumProcessors(), 1);
    EXPECT_TRUE (mc.getSampleManager().isPreloadDeferred());

    // The audio thread fell silent in time: nothing in the load waited in vain.
    EXPECT_EQ (timeouts.load(), 0);
    auto* fx = factory->created.load();
    ASSERT_NE (fx, nullptr);
    EXPECT_EQ (fx->preparedRate.load(), 44100.0);

    mc.clearPreset();

    // The tree belongs to the sample loading thread until the preload flag falls.
    EXPECT_TRUE (quor::test::pumpMessagesUntil ([&]
    {
        return ! mc.getSampleManager().isPreloading() && root->getNumChildSynths() == 0
                 && audio.lastLevel.load() == 1.0f;
    }, 10000));
}

TEST_F (PresetLoadingTest, ClearingTwiceTellsAboutToClearThenClearedEachTimeAndResetsPresetState)
{
    mc.prepareToPlay (44100.0, 512);

    ChangeRecorder recorder;
    mc.getProcessorChangeHandler().addProcessorChangeListener (&recorder);

    auto& keys = mc.getKeyboardState();
    keys.setColourForSingleKey (0, juce::Colours::red);
    keys.setColourForSingleKey (126, juce::Colours::blue);
    keys.setLowestKeyToDisplay (24);
    mc.getMasterClock().setSyncMode (quor::MasterClock::InternalOnly);
    mc.getMasterClock().setEnableGrid (true, 5);
    mc.getGlobalVariableObject()->setProperty ("x", 1);
    mc.setUnsavedChanges (true);

    mc.clearPreset();
    ASSERT_TRUE (quor::test::pumpMessagesUntil ([&] { return recorder.types.size() == 2; }));
    mc.clearPreset();
    ASSERT_TRUE (quor::test::pumpMessagesUntil ([&] { return recorder.types.size() == 4; }));

    EXPECT_EQ (recorder.types, (std::vector<int> { 3, 2, 3, 2 }));

    for (int key = 0; key < quor::CustomKeyboardState::numColouredKeys; ++key)
        EXPECT_EQ (keys.getColourForSingleKey (key).getARGB(), 0u) << key;

    EXPECT_EQ (keys.getLowestKeyToDisplay(), 24);
    EXPECT_EQ (mc.getMasterClock().getSyncMode(), quor::MasterClock::Inactive);
    EXPECT_FALSE (mc.getMasterClock().isGridEnabled());
    EXPECT_EQ (mc.getMasterClock().getGridTempoIndex(), 19);
    EXPECT_EQ (mc.getGlobalVariableObject()->getProperties().size(), 0);
    EXPECT_FALSE (mc.hasUnsavedChanges());
}

TEST_F (PresetLoadingTest, OnlyModuleTreeContainersAreLoaded)
{
    struct Case
    {
        const char* name;
        juce::ValueTree tree;
        int expectedChildren;
        const char* expectedId;
    };

    juce::ValueTree sampler ("Processor");
    sampler.setProperty ("Type", "StreamingSampler", nullptr);

    juce::ValueTree withoutId ("Processor");
    withoutId.setProperty ("Type", "SynthChain", nullptr);

    const Case cases[] =
    {
        { "invalid tree",                 juce::ValueTree(),                      1, "kept" },
        { "another module type",          sampler,                                1, "kept" },
        { "snippet without module tree",  juce::ValueTree ("extended_snippet"),   0, "MainSynthChain" },
        { "module tree without an id",    withoutId,                              0, "MainSynthChain" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        if (root->getNumChildSynths() == 0)
            root->getHandler()->add (new quor::AudioLooper (&mc, "Looper", 256), nullptr);

        root->setId ("kept");

        // Before the first block the load runs at once on the calling thread.
        mc.loadModuleTreePreset (c.tree);

        EXPECT_EQ (root->getNumChildSynths(), c.expectedChildren);
        EXPECT_EQ (root->getId(), c.expectedId);
    }

    // Not prepared yet: the load neither prepared the tree nor left the preload running.
    EXPECT_FALSE (mc.getSampleManager().isPreloading());
    EXPECT_LT (mc.getProcessingSampleRate(), 0.0);
}

TEST_F (PresetLoadingTest, LoadPreparesAtTheHostRateWhenOversampling)
{
    mc.setMinimumSamplerate (88200.0);
    mc.prepareToPlay (44100.0, 512);
    ASSERT_EQ (mc.getProcessingSampleRate(), 88200.0);

    const auto tree = makeProductTree();
    mc.loadModuleTreePreset (tree);

    auto* fx = factory->created.load();
    ASSERT_NE (fx, nullptr);
    EXPECT_EQ (mc.getProcessingSampleRate(), 88200.0);
    EXPECT_EQ (fx->preparedRate.load(), 88200.0);
    EXPECT_EQ (mc.getOriginalSamplerate(), 44100.0);
}

TEST_F (PresetLoadingTest, KillTimeoutStillLoadsAndIsReported)
{
    mc.prepareToPlay (44100.0, 512);
    const auto tree = makeProductTree();

    std::atomic<int> timeouts { 0 };
    mc.getKillStateHandler().setKillTimeoutReporter ([&] (auto, int) { ++timeouts; });

    // One block starts the kill-state machine; then the host stops calling, so the voices are
    // never reported silent.
    juce::AudioSampleBuffer buffer (2, 512);
    juce::MidiBuffer midi;
    quor::test::runOnNewThread ([&] { mc.processBlock (buffer, midi); });

    mc.loadModuleTreePreset (tree);

    // The tree belongs to the sample loading thread until the preload flag falls.
    ASSERT_TRUE (quor::test::pumpMessagesUntil ([&]
    {
        return ! mc.getSampleManager().isPreloading() && root->getNumChildSynths() == 2;
    }, 15000));

    EXPECT_GE (timeouts.load(), 1);
    EXPECT_EQ (root->getId(), "tavoranth");
}

TEST_F (PresetLoadingTest, PreloadEverythingRunsThePendingPreloadsOnceAfterALoad)
{
    auto* sampler = new quor::ModulatorSampler (&mc, "Sampler", 256);
    root->getHandler()->add (sampler, nullptr);

    sampler->markPreloadSizesForRefresh();
    mc.getSampleManager().setPreloadDeferred (true);

    mc.getSampleManager().preloadEverything();

    EXPECT_FALSE (sampler->isPreloadRefreshPending());
    EXPECT_FALSE (mc.getSampleManager().isPreloadDeferred());

    sampler->markPreloadSizesForRefresh();
    mc.getSampleManager().preloadEverything();

    EXPECT_TRUE (sampler->isPreloadRefreshPending());
}

TEST_F (PresetLoadingTest, GlobalModulatorsConnectAfterTheLoadWhileAMissingTargetStaysPending)
{
    using Mode = quor::Modulation::Mode;

    // The looper comes before the container, so its modulators are restored while their
    // source does not exist yet.
    auto* looper = new quor::AudioLooper (&mc, "Looper", 256);
    root->getHandler()->add (looper, nullptr);
    looper->getGainChain()->getHandler()->add (new quor::GlobalVoiceStartModulator (&mc, "Linked", 256, Mode::GainMode), nullptr);
    looper->getGainChain()->getHandler()->add (new quor::GlobalVoiceStartModulator (&mc, "Dangling", 256, Mode::GainMode), nullptr);

    auto* container = new quor::GlobalModulatorContainer (&mc, "Global Modulator Container1", 256);
    root->getHandler()->add (container, nullptr);
    container->getGainChain()->getHandler()->add (new quor::VelocityModulator (&mc, "Velocity1", 256, Mode::GainMode), nullptr);

    auto tree = root->exportAsValueTree();
    findModuleTree (tree, "Linked").setProperty ("Connection", "Global Modulator Container1:Velocity1", nullptr);
    findModuleTree (tree, "Dangling").setProperty ("Connection", "Global Modulator Container1:Missing", nullptr);

    // Before the first block the load runs at once on this thread.
    mc.loadModuleTreePreset (tree);

    auto* linked = dynamic_cast<quor::GlobalModulator*> (quor::ProcessorHelpers::getFirstProcessorWithName (root.get(), "Linked"));
    auto* dangling = dynamic_cast<quor::GlobalModulator*> (quor::ProcessorHelpers::getFirstProcessorWithName (root.get(), "Dangling"));
    ASSERT_NE (linked, nullptr);
    ASSERT_NE (dangling, nullptr);

    EXPECT_TRUE (linked->isConnected());
    ASSERT_NE (linked->getOriginalModulator(), nullptr);
    EXPECT_EQ (linked->getOriginalModulator()->getId(), "Velocity1");
    EXPECT_EQ (linked->getConnectedContainer()->getId(), "Global Modulator Container1");
    EXPECT_TRUE (linked->getPendingConnection().isEmpty());

    EXPECT_FALSE (dangling->isConnected());
    EXPECT_EQ (dangling->getPendingConnection(), "Global Modulator Container1:Missing");

    // A text that names nothing fails and leaves an existing connection as it was.
    for (auto text : { "Global Modulator Container1:Missing", "Nowhere:Velocity1", "Global Modulator Container1" })
    {
        SCOPED_TRACE (text);
        EXPECT_FALSE (linked->connectToGlobalModulator (text));
        EXPECT_EQ (linked->getOriginalModulator()->getId(), "Velocity1");
    }

    // An empty text has nothing to connect and keeps the connection.
    EXPECT_TRUE (linked->connectToGlobalModulator ({}));
    EXPECT_TRUE (linked->isConnected());
}

TEST_F (PresetLoadingTest, RoutingManagerLivesFromItsFirstRequestUntilThePresetReset)
{
    using dravix::routing::GlobalRoutingManager;

    ChangeRecorder recorder;
    mc.getProcessorChangeHandler().addProcessorChangeListener (&recorder);

    juce::WeakReference<GlobalRoutingManager> weak;

    {
        auto manager = GlobalRoutingManager::getOrCreate (&mc);
        weak = manager.get();
        EXPECT_EQ (GlobalRoutingManager::getOrCreate (&mc), manager);
    }

    EXPECT_NE (weak.get(), nullptr);
    ASSERT_TRUE (quor::test::pumpMessagesUntil ([&] { return ! recorder.types.empty(); }));
    quor::test::pumpMessagesFor (20);
    EXPECT_EQ (recorder.types, (std::vector<int> { 2 }));

    // A holder outside the controller keeps it beyond the reset; the controller does not.
    GlobalRoutingManager::Ptr holder (weak.get());
    mc.clearPreset();
    EXPECT_EQ (mc.getGlobalRoutingManager(), nullptr);
    EXPECT_NE (weak.get(), nullptr);

    holder = nullptr;
    EXPECT_EQ (weak.get(), nullptr);

    auto fresh = GlobalRoutingManager::getOrCreate (&mc);
    EXPECT_EQ (mc.getGlobalRoutingManager(), fresh.get());
}

TEST_F (PresetLoadingTest, CompiledNodesAreReleasedThroughTheirFactoryOnTheSampleThreadWhileSilenced)
{
    mc.prepareToPlay (44100.0, 512);

    NodeReleaseLog log;
    auto* fx = new NetworkMasterFX (&mc, "Network1", log);
    const auto* node = fx->getNetwork();
    ASSERT_NE (node, nullptr);
    root->getEffectChain()->getHandler()->add (fx, nullptr);

    HostAudioThread audio (mc);
    ASSERT_TRUE (quor::test::waitUntil ([&] { return audio.lastLevel.load() == 1.0f; }));

    mc.clearPreset();

    // The tree belongs to the sample loading thread until the preload flag falls.
    ASSERT_TRUE (quor::test::pumpMessagesUntil ([&]
    {
        return ! mc.getSampleManager().isPreloading() && log.count.load() == 1
                 && root->getEffectChain()->getHandler()->getNumProcessors() == 0;
    }, 10000));

    EXPECT_EQ (log.node.load(), node);
    EXPECT_NE (log.thread.load(), juce::Thread::getCurrentThreadId());
    EXPECT_EQ (log.target.load(), MainController::KillStateHandler::TargetThread::SampleLoadingThread);

    // The module's own deletion afterwards has no node left to release.
    quor::test::pumpMessagesFor (50);
    EXPECT_EQ (log.count.load(), 1);
}

TEST_F (PresetLoadingTest, LoadRestoresTheMacroControlsStoredInThePreset)
{
    auto tree = makeProductTree();
    auto macros = tree.getChildWithName ("macro_controls");
    ASSERT_EQ (macros.getNumChildren(), quor::MacroControlBroadcaster::numMacroControls);

    macros.getChild (0).setProperty ("name", "Cutoff", nullptr);
    macros.getChild (0).setProperty ("value", 64.0, nullptr);
    macros.getChild (0).setProperty ("midi_cc", 74, nullptr);
    macros.getChild (7).setProperty ("name", "Space", nullptr);

    mc.loadModuleTreePreset (tree);

    auto* first = root->getMacroControlData (0);
    EXPECT_EQ (first->getMacroName(), "Cutoff");
    EXPECT_EQ (first->getCurrentValue(), 64.0);
    EXPECT_EQ (first->getMidiController(), 74);
    EXPECT_EQ (root->getMacroControlData (7)->getMacroName(), "Space");
    EXPECT_EQ (root->getMacroControlData (3)->getMacroName(), "Macro 4");
}

TEST_F (PresetLoadingTest, ClearingDropsPendingRebuildMarksSoTheNewTreeQueuesItsOwn)
{
    auto* old = new quor::AudioLooper (&mc, "Old", 256);
    root->getHandler()->add (old, nullptr);

    // Off the message thread the rebuild waits for the message loop, and covers the children.
    quor::test::runOnNewThread ([&]
    {
        root->sendRebuildMessage (true);
        old->sendRebuildMessage (true);
    });

    ASSERT_TRUE (root->isRebuildPending());
    ASSERT_FALSE (old->isRebuildPending());

    mc.clearPreset();
    EXPECT_FALSE (root->isRebuildPending());

    auto* fresh = new quor::AudioLooper (&mc, "Fresh", 256);
    root->getHandler()->add (fresh, nullptr);
    quor::test::runOnNewThread ([&] { fresh->sendRebuildMessage (true); });
    EXPECT_TRUE (fresh->isRebuildPending());
}
