#include "core/effects/EffectTestModules.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace quor;
using namespace quor::test;

namespace
{

struct ChainFixture
{
    explicit ChainFixture (double sampleRate = 44100.0, int blockSizeToUse = 256)
        : blockSize (blockSizeToUse)
    {
        chain.prepareToPlay (sampleRate, blockSize);
    }

    ~ChainFixture()
    {
        chain.getHandler()->clear();
    }

    template <class Effect>
    Effect* add (const juce::String& id, EffectBehaviour b = {}, Processor* sibling = nullptr)
    {
        auto* e = new Effect (&mc, id, std::move (b), &log);
        chain.getHandler()->add (e, sibling);
        return e;
    }

    std::vector<std::string> children() const
    {
        std::vector<std::string> ids;

        for (int i = 0; i < chain.getNumChildProcessors(); ++i)
            ids.push_back (chain.getChildProcessor (i)->getId().toStdString());

        return ids;
    }

    std::vector<std::string> masterOrder() const
    {
        std::vector<std::string> ids;

        for (int i = 0; i < chain.getNumMasterEffects(); ++i)
            ids.push_back (chain.getMasterEffect (i)->getId().toStdString());

        return ids;
    }

    std::vector<std::string> additionOrder() const
    {
        std::vector<std::string> ids;

        for (auto* e : chain.getAllEffects())
            ids.push_back (e->getId().toStdString());

        return ids;
    }

    ModuleTestController mc;
    const int blockSize;
    TestRoutableSynth synth { &mc, "Synth" };
    EffectProcessorChain chain { &mc, "FX", 8, &synth };
    std::vector<std::string> log;
};

EffectBehaviour withProcess (std::function<float (float)> f, bool tail = false)
{
    EffectBehaviour b;
    b.process = std::move (f);
    b.tail = tail;
    return b;
}

} // namespace

//==============================================================================
TEST (EffectProcessorChain, ListsChildrenByKindWhateverTheOrderOfAddition)
{
    ChainFixture f;
    auto* master = f.add<TestMasterEffect> ("Master");
    f.add<TestVoiceEffect> ("Voice");
    auto* mono = f.add<TestMonoEffect> ("Mono");

    // Before a sibling of another kind: appended to its own list.
    f.add<TestMasterEffect> ("Master2", {}, mono);

    // Before a sibling of its own kind: inserted there.
    f.add<TestMasterEffect> ("Master0", {}, master);

    EXPECT_EQ (f.children(), (std::vector<std::string> { "Voice", "Mono", "Master0", "Master", "Master2" }));
    EXPECT_EQ (f.additionOrder(), (std::vector<std::string> { "Master", "Voice", "Mono", "Master2", "Master0" }));

    const auto tree = f.chain.exportAsValueTree().getChildWithName ("ChildProcessors");
    ASSERT_EQ (tree.getNumChildren(), 5);
    EXPECT_EQ (tree.getChild (0).getProperty ("ID").toString(), "Voice");
    EXPECT_EQ (tree.getChild (1).getProperty ("ID").toString(), "Mono");
    EXPECT_EQ (tree.getChild (4).getProperty ("ID").toString(), "Master2");

    // Master effects share the chain's dry buffer and read their generator's events.
    EXPECT_EQ (master->getEventBuffer(), &f.synth.getEventBuffer());
    EXPECT_EQ (master->getParentProcessor(), &f.chain);

    f.chain.getHandler()->remove (mono);
    EXPECT_EQ (f.children(), (std::vector<std::string> { "Voice", "Master0", "Master", "Master2" }));
    EXPECT_EQ (f.chain.getNumMonoEffects(), 0);
}

TEST (EffectProcessorChain, MovesOnlyMasterEffectsAndKeepsBothOrdersInStep)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> additions;   // "M..." master, "V..." voice
        std::string moved;
        int delta;
        std::vector<std::string> masters, all;
    };

    const Case cases[] = {
        { "first by -1 stays",        { "A", "B", "C" }, "A", -1, { "A", "B", "C" }, { "A", "B", "C" } },
        { "first by +1 swaps",        { "A", "B", "C" }, "A", 1,  { "B", "A", "C" }, { "B", "A", "C" } },
        { "last by +1 stays",         { "A", "B", "C" }, "C", 1,  { "A", "B", "C" }, { "A", "B", "C" } },
        { "by +2 swaps two apart",    { "A", "B", "C" }, "A", 2,  { "C", "B", "A" }, { "C", "B", "A" } },
        { "a voice effect stays",     { "A", "VB", "C" }, "VB", 1, { "A", "C" }, { "A", "VB", "C" } },
        { "another kind in between",  { "A", "VB", "C" }, "A", 1,  { "C", "A" }, { "C", "VB", "A" } },
        { "last with a later voice",  { "A", "C", "VB" }, "C", 1,  { "A", "C" }, { "A", "C", "VB" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ChainFixture f;
        std::map<std::string, Processor*> byId;

        for (const auto& id : c.additions)
        {
            if (id[0] == 'V')
                byId[id] = f.add<TestVoiceEffect> (id);
            else
                byId[id] = f.add<TestMasterEffect> (id);
        }

        f.chain.getHandler()->moveProcessor (byId[c.moved], c.delta);

        EXPECT_EQ (f.masterOrder(), c.masters);
        EXPECT_EQ (f.additionOrder(), c.all);
    }
}

TEST (EffectProcessorChain, RendersVoiceThenMonophonicThenMasterEffectsInSeries)
{
    ChainFixture f (44100.0, 150);
    auto* voice = f.add<TestVoiceEffect> ("V", withProcess ([] (float x) { return x + 1.0f; }));
    f.add<TestMasterEffect> ("M1", withProcess ([] (float x) { return x + 3.0f; }));
    f.add<TestMonoEffect> ("O", withProcess ([] (float x) { return x * 2.0f; }));
    f.add<TestMasterEffect> ("M2", withProcess ([] (float x) { return x * 0.5f; }));

    const auto noteOn = QuorEvent (QuorEvent::Type::NoteOn, 60, 100, 1);
    f.chain.startVoice (0, noteOn);

    juce::AudioSampleBuffer voiceBuffer (2, 150), output (2, 150);
    fill (voiceBuffer, 1.0f);
    output.clear();

    f.chain.preRenderCallback (0, 150);
    f.chain.renderVoice (0, voiceBuffer, 0, 150);

    for (int c = 0; c < 2; ++c)
        output.addFrom (c, 0, voiceBuffer, c, 0, 150);

    f.chain.renderNextBlock (output, 0, 150);
    f.chain.renderMasterEffects (output);

    // ((1 + 1) * 2 + 3) * 0.5
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 150; ++i)
            ASSERT_FLOAT_EQ (output.getSample (c, i), 3.5f) << c << ":" << i;

    EXPECT_EQ (f.log, (std::vector<std::string> {
        "V:preRender", "V:voice0piece64", "V:voice0piece64", "V:voice0piece22",
        "V:range150", "O:piece64", "O:piece64", "O:piece22",
        "M1:whole150", "M2:whole150" }));
    EXPECT_EQ (voice->numApplyCalls, 3);
}

TEST (EffectProcessorChain, BypassedChainRendersNothingButVoiceEffectsStillPrepare)
{
    ChainFixture f;
    f.add<TestVoiceEffect> ("V");
    f.add<TestMonoEffect> ("O", withProcess ([] (float x) { return x * 2.0f; }));
    f.add<TestMasterEffect> ("M", withProcess ([] (float x) { return x * 2.0f; }));
    f.chain.setBypassed (true, dispatch::DispatchType::synchronous);

    juce::AudioSampleBuffer b (2, 256);
    fill (b, 1.0f);
    auto e = QuorEvent (QuorEvent::Type::NoteOn, 60, 100, 1);
    e.setEventId (7);

    f.chain.handleQuorEvent (e);
    f.chain.preRenderCallback (0, 256);
    f.chain.renderVoice (0, b, 0, 256);
    f.chain.renderNextBlock (b, 0, 256);
    f.chain.renderMasterEffects (b);

    EXPECT_EQ (f.log, (std::vector<std::string> { "V:preRender" }));
    EXPECT_EQ (b.getSample (0, 100), 1.0f);

    f.chain.setBypassed (false, dispatch::DispatchType::synchronous);
    f.log.clear();
    f.chain.handleQuorEvent (e);
    EXPECT_EQ (f.log, (std::vector<std::string> { "V:event7", "O:event7", "M:event7" }));
}

TEST (EffectProcessorChain, TailFadesMasterEffectsAndRestoresThemAfter120Milliseconds)
{
    ChainFixture f (48000.0, 64);
    auto* reverb = f.add<TestMasterEffect> ("Reverb", withProcess ([] (float x) { return x; }, true));
    auto* dry = f.add<TestMasterEffect> ("Dry");

    ASSERT_EQ (f.chain.getTailLength(), 5760);

    f.chain.killMasterEffects();
    EXPECT_TRUE (f.chain.hasTailingMasterEffects());
    EXPECT_TRUE (reverb->isFadingOut());
    EXPECT_TRUE (dry->isFadingOut());

    juce::AudioSampleBuffer b (2, 64);

    // The fade lasts floor (48000 / 64 * 0.1) = 75 blocks; its end kills the voices once.
    for (int block = 1; block <= 89; ++block)
    {
        fill (b, 1.0f);
        f.chain.renderMasterEffects (b);
        EXPECT_TRUE (f.chain.hasTailingMasterEffects()) << block;
        EXPECT_EQ (reverb->numVoicesKilled, block < 75 ? 0 : 1) << block;
    }

    EXPECT_EQ (reverb->getSoftBypassState(), MasterEffectProcessor::SoftBypassState::SoftBypassed);

    // A second kill while the tail runs changes nothing.
    f.chain.killMasterEffects();
    EXPECT_EQ (f.chain.getTailCountdown(), 5760 - 89 * 64);

    fill (b, 1.0f);
    f.chain.renderMasterEffects (b);

    EXPECT_FALSE (f.chain.hasTailingMasterEffects());
    EXPECT_EQ (f.chain.getTailCountdown(), -1);
    EXPECT_EQ (reverb->numVoicesKilled, 2);
    EXPECT_EQ (dry->numVoicesKilled, 1);
    EXPECT_EQ (reverb->getSoftBypassState(), MasterEffectProcessor::SoftBypassState::Ramping);
    EXPECT_FALSE (reverb->isFadingOut());
}

TEST (EffectProcessorChain, KillStartsATailOnlyForAnActiveEffectWithATail)
{
    struct Case
    {
        const char* name;
        bool tail, effectBypassed, chainBypassed, expectTail;
    };

    const Case cases[] = {
        { "an effect with a tail",              true,  false, false, true },
        { "no effect with a tail",              false, false, false, false },
        { "the effect with a tail is bypassed", true,  true,  false, false },
        { "the chain is bypassed",              true,  false, true,  false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ChainFixture f (48000.0, 64);
        auto* e = f.add<TestMasterEffect> ("E", withProcess ([] (float x) { return x; }, c.tail));
        e->setBypassed (c.effectBypassed, dispatch::DispatchType::synchronous);
        f.chain.setBypassed (c.chainBypassed, dispatch::DispatchType::synchronous);

        juce::AudioSampleBuffer b (2, 64);
        fill (b, 1.0f);
        f.chain.renderMasterEffects (b);
        const auto stateBefore = e->getSoftBypassState();

        f.chain.killMasterEffects();

        EXPECT_EQ (f.chain.hasTailingMasterEffects(), c.expectTail);

        if (! c.expectTail)
        {
            EXPECT_EQ (e->getSoftBypassState(), stateBefore);
        }
    }
}

TEST (EffectProcessorChain, MasterEffectsOfferTheGeneratorsChannels)
{
    ChainFixture f;
    f.synth.getMatrix().setNumSourceChannels (4);

    auto* e = f.add<TestMasterEffect> ("M");

    EXPECT_EQ (e->getMatrix().getNumSourceChannels(), 4);
    EXPECT_EQ (e->getMatrix().getNumDestinationChannels(), 4);
}
