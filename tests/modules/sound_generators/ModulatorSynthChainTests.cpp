#include "modules/sound_generators/ModulatorSynthChain.h"
#include "modules/sound_generators/SynthTestModules.h"

#include "core/effects/EffectTestModules.h"
#include "core/midi/MidiTestProcessors.h"
#include "resources/MidiControllerAutomationHandler.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "ThreadTestHelpers.h"

#include <gtest/gtest.h>

using namespace quor;
using namespace quor::test;

namespace
{

/** A controller whose root is a real synth chain, as the frontend builds it. Modules that a
    restore hands back are deleted at once, as while an instance is destroyed, so that no test
    depends on the message loop.
*/
struct RootFixture
{
    RootFixture()
    {
        mc.root = root.get();
        mc.setIsBeingDeleted();
    }

    ~RootFixture()
    {
        root.reset();
        mc.root = nullptr;
    }

    juce::AudioSampleBuffer render (const EventBuffer& events, int numSamples = 64, float level = 0.5f)
    {
        juce::AudioSampleBuffer b (2, numSamples);

        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (b.getWritePointer (c), level, numSamples);

        root->renderNextBlock (b, events);
        return b;
    }

    ModuleTestController mc;
    std::unique_ptr<ModulatorSynthChain> root = std::make_unique<ModulatorSynthChain> (&mc, "Master Chain", 256);
};

QuorEvent noteOnOnChannel (int eventId, int channel, int timestamp)
{
    return makeNoteOn (60, 100, timestamp, eventId, channel);
}

/** A script MIDI processor that counts the compilations it was asked for. */
struct CountingScript : public TestMidiProcessor,
                        public JavascriptProcessor
{
    CountingScript (MainController* mc, const juce::String& id) : TestMidiProcessor (mc, id) {}

    void compileScript (const std::function<void (const juce::Result&)>&) override   { ++numCompiles; }

    int numCompiles = 0;
};

} // namespace

//==============================================================================
TEST (ModulatorSynthChain, EffectsProcessTheBlockBeforeTheMidiChainAndGetItsEventsAfter)
{
    RootFixture f;
    std::vector<std::string> log;
    f.root->getEffectChain()->getHandler()->add (new TestMasterEffect (&f.mc, "fx", { [] (float x) { return 2.0f * x; } }, &log), nullptr);
    f.root->getMidiProcessorChain()->getHandler()->add (new TestMidiProcessor (&f.mc, "midi", &log), nullptr);
    f.root->prepareToPlay (44100.0, 64);

    const auto out = f.render (makeBuffer ({ "On1@4", "On2@10" }));

    EXPECT_EQ (log, (std::vector<std::string> { "fx:whole64", "midi:On1@4", "midi:On2@10", "fx:event1", "fx:event2" }));
    EXPECT_FLOAT_EQ (out.getSample (0, 0), 1.0f) << "the host's buffer is processed in place";
    EXPECT_FLOAT_EQ (out.getSample (1, 63), 1.0f);
}

TEST (ModulatorSynthChain, TheRootFiltersChannelsAndNestedContainersDoNot)
{
    RootFixture f;
    std::vector<std::string> log;
    f.root->getEffectChain()->getHandler()->add (new TestMasterEffect (&f.mc, "fx", {}, &log), nullptr);
    f.root->getMidiProcessorChain()->getHandler()->add (new TestMidiProcessor (&f.mc, "midi", &log), nullptr);
    f.root->prepareToPlay (44100.0, 64);

    EventBuffer events;
    events.addEvent (noteOnOnChannel (1, 1, 0));
    events.addEvent (noteOnOnChannel (2, 2, 0));
    events.addEvent (noteOnOnChannel (3, 0, 0));

    f.root->getMidiChannelFilter().restoreFromData (0x2);   // channel 1 only
    f.render (events);
    EXPECT_EQ (log, (std::vector<std::string> { "fx:whole64", "midi:On1@0", "midi:On3@0", "fx:event1", "fx:event3" }))
        << "channel 2 reaches neither the MIDI processors nor the effects; channel 0 is not filtered";

    log.clear();
    f.root->getMidiChannelFilter().setAllChannelsOn (true);
    f.render (events);
    EXPECT_EQ (log.size(), 7u) << "one block and three events for the processor and the effect";

    // A container that is not the root lets everything through.
    auto* nested = new ModulatorSynthChain (&f.mc, "Nested", 8);
    f.root->getHandler()->add (nested, nullptr);
    nested->getMidiProcessorChain()->getHandler()->add (new TestMidiProcessor (&f.mc, "inner", &log), nullptr);
    nested->getMidiChannelFilter().restoreFromData (0x2);
    nested->prepareToPlay (44100.0, 64);

    log.clear();
    juce::AudioSampleBuffer b (2, 64);
    b.clear();
    nested->renderNextBlock (b, events);
    EXPECT_EQ (log.size(), 3u);
}

TEST (ModulatorSynthChain, ASoftBypassedRootLeavesTheBlockAlone)
{
    RootFixture f;
    std::vector<std::string> log;
    f.root->getEffectChain()->getHandler()->add (new TestMasterEffect (&f.mc, "fx", { [] (float) { return 0.0f; } }, &log), nullptr);
    f.root->prepareToPlay (44100.0, 64);

    // Before the first block the deferred switch of the soft bypass runs at once.
    f.root->setBypassed (true, dispatch::DispatchType::notSpecified);
    ASSERT_TRUE (f.root->isSoftBypassed());

    const auto out = f.render (makeBuffer ({ "On1@0" }));

    EXPECT_TRUE (log.empty());
    EXPECT_FLOAT_EQ (out.getSample (0, 0), 0.5f);
    EXPECT_FALSE (f.root->isRenderingActive());
}

//==============================================================================
TEST (ModulatorSynthChain, OnlyTheRootWritesTheTreeWideSections)
{
    RootFixture f;
    f.root->setPackageName ("Tavoranth");
    auto* nested = new ModulatorSynthChain (&f.mc, "Nested", 8);
    f.root->getHandler()->add (nested, nullptr);

    const auto rootTree = f.root->exportAsValueTree();
    EXPECT_EQ (rootTree["packageName"].toString(), "Tavoranth");

    const auto macros = rootTree.getChildWithName ("macro_controls");
    ASSERT_EQ (macros.getNumChildren(), 8);
    EXPECT_EQ (macros.getChild (7)["name"].toString(), "Macro 8");
    EXPECT_EQ ((int) macros.getChild (0)["midi_cc"], -1);
    EXPECT_TRUE (rootTree.getChildWithName ("MidiAutomation").isValid());
    EXPECT_FALSE ((bool) rootTree.getChildWithName ("MPEData")["Enabled"]);

    const auto nestedTree = nested->exportAsValueTree();
    EXPECT_FALSE (nestedTree.hasProperty ("packageName"));

    for (auto* section : { "macro_controls", "MidiAutomation", "MPEData" })
        EXPECT_FALSE (nestedTree.getChildWithName (section).isValid()) << section;

    EXPECT_TRUE (nestedTree.getChildWithName ("RoutingMatrix").isValid());
}

TEST (ModulatorSynthChain, OnlyTheRootRestoresTheMpeData)
{
    RootFixture f;
    auto& mpe = f.mc.getMacroManagerAutomation().getMPEData();
    auto* nested = new ModulatorSynthChain (&f.mc, "Nested", 8);
    f.root->getHandler()->add (nested, nullptr);

    const auto nestedTree = nested->exportAsValueTree();
    auto rootTree = f.root->exportAsValueTree();

    // A nested container restored on its own keeps the instance's MPE mode.
    mpe.setMpeMode (true);
    nested->restoreFromValueTree (nestedTree);
    EXPECT_TRUE (mpe.isMpeEnabled());

    // The root's own section restores it...
    auto enabled = rootTree.getChildWithName ("MPEData");
    enabled.setProperty ("Enabled", true, nullptr);
    mpe.setMpeMode (false);
    f.root->restoreFromValueTree (rootTree);
    EXPECT_TRUE (mpe.isMpeEnabled());

    // ...and a root tree without it switches MPE off.
    rootTree.removeChild (enabled, nullptr);
    rootTree.setProperty ("packageName", "Restored", nullptr);
    f.root->restoreFromValueTree (rootTree);
    EXPECT_FALSE (mpe.isMpeEnabled());
    EXPECT_EQ (f.root->getPackageName(), "Restored");
}

//==============================================================================
TEST (ModulatorSynthChain, ChildrenFollowTheRootsChannelsAndPreparation)
{
    RootFixture f;

    struct Case
    {
        int rootSources, expectedDestinations;
    };

    for (const auto c : { Case { 6, 6 }, Case { 1, 1 }, Case { 2, 2 } })
    {
        f.root->getMatrix().setNumSourceChannels (c.rootSources);
        auto* child = new TestSoundGenerator (&f.mc, "Child" + juce::String (c.rootSources));
        f.root->getHandler()->add (child, nullptr);
        EXPECT_EQ (child->getMatrix().getNumDestinationChannels(), c.expectedDestinations) << c.rootSources;
    }

    // Changing the root's channels later reaches the children already there.
    f.root->getMatrix().setNumSourceChannels (4);

    for (int i = 0; i < f.root->getNumChildSynths(); ++i)
        EXPECT_EQ (f.root->getChildSynth (i)->getMatrix().getNumDestinationChannels(), 4);

    auto* child = f.root->getChildSynth (0);
    EXPECT_EQ (child->getSampleRate(), -1.0) << "a child added before the chain is prepared is not prepared by add";

    f.root->prepareToPlay (48000.0, 128);
    EXPECT_EQ (child->getSampleRate(), 48000.0);

    auto* late = new TestSoundGenerator (&f.mc, "Late");
    f.root->getHandler()->add (late, nullptr);
    EXPECT_EQ (late->getBlockSize(), 128);
}

TEST (ModulatorSynthChain, ChildGeneratorsComeAfterTheFourInternalChains)
{
    RootFixture f;

    for (auto* id : { "A", "B", "C" })
        f.root->getHandler()->add (new TestSoundGenerator (&f.mc, id), nullptr);

    f.root->getHandler()->add (new TestSoundGenerator (&f.mc, "First"), f.root->getChildSynth (0));

    EXPECT_EQ (f.root->getNumChildProcessors(), 8);
    EXPECT_EQ (f.root->getChildProcessor (3), f.root->getEffectChain());
    EXPECT_EQ (f.root->getChildProcessor (4)->getId(), "First");
    EXPECT_EQ (f.root->getChildProcessor (7)->getId(), "C");
    EXPECT_EQ (f.root->getChildProcessor (8), nullptr);
    EXPECT_EQ (f.root->getChildProcessor (4)->getParentProcessor(), f.root.get());

    EXPECT_EQ (f.root->getType().toString(), "SynthChain");
    EXPECT_EQ (f.root->getName(), "Container");
    EXPECT_EQ (f.root->getAttribute (ModulatorSynth::Gain), 1.0f);
    EXPECT_TRUE (f.root->getPitchChain()->isBypassed());
}

TEST (ModulatorSynthChain, ClearingANestedContainerDefersTheDeletion)
{
    ModuleTestController mc;
    auto root = std::make_unique<ModulatorSynthChain> (&mc, "Master Chain", 256);
    mc.root = root.get();

    auto* nested = new ModulatorSynthChain (&mc, "Nested", 8);
    root->getHandler()->add (nested, nullptr);
    juce::WeakReference<Processor> inner (new TestSoundGenerator (&mc, "Inner"));
    nested->getHandler()->add (inner.get(), nullptr);

    nested->getHandler()->clear();
    EXPECT_EQ (nested->getNumChildSynths(), 0);
    EXPECT_NE (inner.get(), nullptr) << "the module handler deletes it later on the message thread";
    EXPECT_TRUE (pumpMessagesUntil ([&] { return inner.get() == nullptr; }));

    // The root deletes its children at once.
    juce::WeakReference<Processor> direct (new TestSoundGenerator (&mc, "Direct"));
    root->getHandler()->add (direct.get(), nullptr);
    root->getHandler()->clear();
    EXPECT_EQ (direct.get(), nullptr);

    root.reset();
    mc.root = nullptr;
}

TEST (ModulatorSynthChain, TheUniformVoiceHandlerReachesEveryChild)
{
    RootFixture f;
    auto* a = new TestSoundGenerator (&f.mc, "A");
    auto* b = new TestSoundGenerator (&f.mc, "B");
    f.root->getHandler()->add (a, nullptr);
    f.root->getHandler()->add (b, nullptr);

    f.root->setUniformVoiceHandler (true, nullptr);
    auto* handler = f.root->getUniformVoiceHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (a->getUniformVoiceHandler(), handler);
    EXPECT_EQ (b->getUniformVoiceHandler(), handler);
    EXPECT_EQ (handler->getSynths(), (juce::Array<ModulatorSynth*> { a, b }));
    EXPECT_TRUE (f.mc.hasUnsavedChanges());

    f.root->setUniformVoiceHandler (false, nullptr);
    EXPECT_EQ (f.root->getUniformVoiceHandler(), nullptr);
    EXPECT_EQ (a->getUniformVoiceHandler(), nullptr);
}

TEST (ModulatorSynthChain, CompilesEveryScriptOfTheTreeWhileAllowed)
{
    RootFixture f;
    auto* script = new CountingScript (&f.mc, "Interface");
    f.root->getMidiProcessorChain()->getHandler()->add (script, nullptr);

    f.root->compileAllScripts();
    EXPECT_EQ (script->numCompiles, 1);

    f.mc.setEnableGlobalRecompile (false);
    f.root->compileAllScripts();
    EXPECT_EQ (script->numCompiles, 1);
}
