#include "modules/sound_generators/SynthTestModules.h"

#include "core/modulation/ModulationTestModules.h"
#include "modules/sound_generators/SendContainer.h"
#include "modules/sound_generators/UniformVoiceHandler.h"

#include <gtest/gtest.h>

using namespace quor;
using namespace quor::test;

namespace
{

/** A root chain that generators are added to; the handler is made by each test once the tree is
    built, as the root chain makes it when the feature is switched on.
*/
struct UniformTree
{
    UniformTree()
    {
        mc.root = &root;
    }

    ~UniformTree()
    {
        mc.root = nullptr;
        mc.setIsBeingDeleted();
    }

    template <class Generator = TestSoundGenerator>
    Generator* add (const juce::String& id, Chain* parent = nullptr)
    {
        auto* g = new Generator (&mc, id);
        (parent != nullptr ? parent : &root)->getHandler()->add (g, nullptr);
        return g;
    }

    /** A generator whose voices stay active, taking part in the handler's shared voices. */
    TestSoundGenerator* addPlaying (const juce::String& id, UniformVoiceHandler& handler)
    {
        auto* g = add (id);
        g->getGainChain()->getHandler()->add (new TestEnvelope (&mc, "Env", Modulation::GainMode), nullptr);
        g->prepareToPlay (44100.0, 64);
        g->setUniformVoiceHandler (true, &handler);
        return g;
    }

    static void play (ModulatorSynth& g, const QuorEvent& e)
    {
        EventBuffer events;
        events.addEvent (e);

        juce::AudioSampleBuffer out (2, 64);
        out.clear();
        g.renderNextBlock (out, events);
    }

    SettingsTestController mc;
    TestRootChain root { &mc, "Root" };
};

juce::StringArray ids (const juce::Array<ModulatorSynth*>& synths)
{
    juce::StringArray result;

    for (auto* s : synths)
        result.add (s->getId());

    return result;
}

} // namespace

//==============================================================================
TEST (UniformVoiceHandler, TakesPartOnlyPlainGeneratorsOutsideGroups)
{
    UniformTree tree;
    auto* plain = tree.add ("Plain");
    auto* nested = tree.add<TestRootChain> ("Nested");
    tree.add ("Inner", nested);
    tree.add<SendContainer> ("Send");
    auto* member = tree.add ("Member");
    member->setGroup (plain);

    UniformVoiceHandler handler (&tree.root);

    EXPECT_EQ (ids (handler.getSynths()), juce::StringArray ({ "Plain", "Inner" }));

    tree.add ("Late");
    EXPECT_EQ (ids (handler.getSynths()), juce::StringArray ({ "Plain", "Inner" }));

    handler.rebuildSynthList();
    EXPECT_EQ (ids (handler.getSynths()), juce::StringArray ({ "Plain", "Inner", "Late" }));
}

TEST (UniformVoiceHandler, GeneratorsStartTheSameNoteOnTheSameVoiceIndex)
{
    UniformTree tree;
    UniformVoiceHandler handler (&tree.root);
    auto* a = tree.addPlaying ("A", handler);
    auto* b = tree.addPlaying ("B", handler);
    handler.rebuildSynthList();
    startAudio (tree.mc);

    // A note only A plays takes slot 0, so the shared note lands on index 1 in both, although
    // B's voice 0 is free.
    UniformTree::play (*a, makeNoteOn (50, 100, 0, 1));
    const auto shared = makeNoteOn (60, 100, 0, 2);
    UniformTree::play (*a, shared);
    UniformTree::play (*b, shared);

    EXPECT_TRUE (a->getVoice (0)->isActive());
    EXPECT_TRUE (a->getVoice (1)->isActive());
    EXPECT_FALSE (b->getVoice (0)->isActive());
    ASSERT_TRUE (b->getVoice (1)->isActive());
    EXPECT_EQ (b->getVoice (1)->getCurrentlyPlayingNote(), 60);

    EXPECT_EQ (handler.getNumSlotUsers (0), 1);
    EXPECT_EQ (handler.getNumSlotUsers (1), 2);
    EXPECT_EQ (handler.getSlotEvent (1).getEventId(), 2);
    EXPECT_TRUE (handler.isVoiceInUse (a, 1));
    EXPECT_TRUE (handler.isVoiceInUse (b, 1));
    EXPECT_FALSE (handler.isVoiceInUse (b, 0));

    // A reset voice gives up its use; the slot is freed only at the end of a block with no user.
    a->getVoice (1)->resetVoice();
    EXPECT_EQ (handler.getNumSlotUsers (1), 1);
    EXPECT_FALSE (handler.isVoiceInUse (a, 1));
    EXPECT_TRUE (handler.isVoiceInUse (b, 1));

    handler.clearFinishedSlots();
    EXPECT_EQ (handler.getSlotEvent (1), shared);

    b->getVoice (1)->resetVoice();
    EXPECT_EQ (handler.getNumSlotUsers (1), 0);
    EXPECT_EQ (handler.getSlotEvent (1), shared);

    handler.clearFinishedSlots();
    EXPECT_EQ (handler.getSlotEvent (1).getType(), QuorEvent::Type::Empty);
    EXPECT_EQ (handler.getSlotEvent (0).getEventId(), 1);
    EXPECT_TRUE (handler.isVoiceInUse (a, 0));

    // The freed index is the next one a new note gets.
    UniformTree::play (*b, makeNoteOn (62, 100, 0, 3));
    EXPECT_TRUE (b->getVoice (1)->isActive());
    EXPECT_EQ (b->getVoice (1)->getCurrentlyPlayingNote(), 62);
}

TEST (UniformVoiceHandler, FreedSlotIsDroppedFromEverySynth)
{
    UniformTree tree;
    auto* a = tree.add ("A");
    auto* b = tree.add ("B");
    UniformVoiceHandler handler (&tree.root);

    const auto e = makeNoteOn (60, 100, 0, 7);
    ASSERT_EQ (handler.findVoiceSlot (e), std::optional<int> (0));
    handler.addSlotUser (a, 0);
    handler.addSlotUser (b, 0);

    // Two releases by A bring the count to 0 while B's entry still holds the index.
    handler.releaseSlotUser (a, 0);
    handler.releaseSlotUser (a, 0);
    ASSERT_EQ (handler.getNumSlotUsers (0), 0);
    ASSERT_TRUE (handler.isVoiceInUse (b, 0));

    handler.clearFinishedSlots();

    EXPECT_FALSE (handler.isVoiceInUse (a, 0));
    EXPECT_FALSE (handler.isVoiceInUse (b, 0));
    EXPECT_EQ (handler.getSlotEvent (0).getType(), QuorEvent::Type::Empty);
}

TEST (UniformVoiceHandler, ReleasingAnUnusedSlotKeepsItsCountAtZero)
{
    UniformTree tree;
    auto* a = tree.add ("A");
    UniformVoiceHandler handler (&tree.root);

    handler.releaseSlotUser (a, 5);
    EXPECT_EQ (handler.getNumSlotUsers (5), 0);

    // A wrapped count would stay at its maximum here.
    handler.addSlotUser (a, 5);
    EXPECT_EQ (handler.getNumSlotUsers (5), 1);

    for (auto outside : { -1, 256 })
    {
        handler.addSlotUser (a, outside);
        handler.releaseSlotUser (a, outside);
        EXPECT_EQ (handler.getNumSlotUsers (outside), 0);
    }
}

TEST (UniformVoiceHandler, FindsTheSlotOfTheIdenticalEventAndClaimsTheFirstFreeOne)
{
    UniformTree tree;
    auto* a = tree.add ("A");
    UniformVoiceHandler handler (&tree.root);

    const auto first = makeNoteOn (60, 100, 0, 1);
    auto sameButLater = first;
    sameButLater.setTimestamp (1);

    EXPECT_EQ (handler.findVoiceSlot (first), std::optional<int> (0));
    EXPECT_EQ (handler.findVoiceSlot (first), std::optional<int> (0));
    EXPECT_EQ (handler.getSlotEvent (0), first);
    EXPECT_EQ (handler.findVoiceSlot (sameButLater), std::optional<int> (1));

    for (int i = 2; i < UniformVoiceHandler::numSlots; ++i)
        ASSERT_EQ (handler.findVoiceSlot (makeNoteOn (60, 100, 0, 100 + i)), std::optional<int> (i));

    const auto oneTooMany = makeNoteOn (61, 100, 0, 1000);
    EXPECT_EQ (handler.findVoiceSlot (oneTooMany), std::nullopt);
    EXPECT_EQ (handler.findVoiceSlot (sameButLater), std::optional<int> (1));

    // Every slot in use but one: a new event gets exactly that one.
    for (int i = 0; i < UniformVoiceHandler::numSlots; ++i)
        handler.addSlotUser (a, i);

    handler.releaseSlotUser (a, 37);
    handler.clearFinishedSlots();

    EXPECT_EQ (handler.findVoiceSlot (oneTooMany), std::optional<int> (37));
    EXPECT_EQ (handler.getSlotEvent (37), oneTooMany);
}

TEST (UniformVoiceHandler, OnlyVoicesThatTookASlotGiveItBack)
{
    UniformTree tree;
    UniformVoiceHandler handler (&tree.root);
    auto* a = tree.addPlaying ("A", handler);
    auto* b = tree.addPlaying ("B", handler);
    handler.rebuildSynthList();
    startAudio (tree.mc);

    UniformTree::play (*a, makeNoteOn (60, 100, 0, 1));
    ASSERT_EQ (handler.getNumSlotUsers (0), 1);

    // B never played on slot 0: resetting its idle voices must not free A's slot.
    b->resetAllVoices();
    EXPECT_EQ (handler.getNumSlotUsers (0), 1);

    a->resetAllVoices();
    EXPECT_EQ (handler.getNumSlotUsers (0), 0);
}

TEST (UniformVoiceHandler, ANoteWhoseSlotIsBeyondTheGeneratorsVoicesIsNotStarted)
{
    UniformTree tree;
    UniformVoiceHandler handler (&tree.root);
    auto* a = tree.addPlaying ("A", handler);
    handler.rebuildSynthList();
    startAudio (tree.mc);

    // The first eight slots are taken by notes of other generators.
    for (int i = 0; i < a->getNumVoices(); ++i)
        handler.addSlotUser (nullptr, *handler.findVoiceSlot (makeNoteOn (40 + i, 100, 0, 100 + i)));

    UniformTree::play (*a, makeNoteOn (60, 100, 0, 1));

    EXPECT_EQ (a->getNumActiveVoices(), 0);
    EXPECT_EQ (handler.getNumSlotUsers (a->getNumVoices()), 0);
}
