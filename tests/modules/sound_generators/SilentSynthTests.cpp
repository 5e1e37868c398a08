#include "modules/sound_generators/SilentSynth.h"
#include "modules/sound_generators/SynthTestModules.h"

#include "core/effects/EffectTestModules.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace quor;
using namespace quor::test;

namespace
{

constexpr int blockSize = 256;

struct GeneratorTestController : public SettingsTestController
{
    GeneratorTestController()   { setIsBeingDeleted(); }
};

/** A voice effect that adds 1 to every sample and reports a tail while the test says so. */
class TailingVoiceEffect : public TestVoiceEffect
{
public:
    TailingVoiceEffect (MainController* mc)
        : TestVoiceEffect (mc, "Tail", tailBehaviour())
    {
    }

    void setTailing (bool shouldTail)                           { isTailing.store (shouldTail); }

private:
    static EffectBehaviour tailBehaviour()
    {
        EffectBehaviour b;
        b.process = [] (float x) { return x + 1.0f; };
        b.tail = true;
        return b;
    }
};

/** A prepared silent generator (no envelope anywhere) and its output block. */
struct SilentRig
{
    SilentRig()
    {
        synth.setInternalAttribute (ModulatorSynth::Gain, 1.0f);
    }

    void prepare()
    {
        synth.prepareToPlay (44100.0, blockSize);
        startAudio (mc);
    }

    void render (std::initializer_list<QuorEvent> events = {})
    {
        EventBuffer b;

        for (const auto& e : events)
            b.addEvent (e);

        out.clear();
        synth.renderNextBlock (out, b);
    }

    /** True when every sample of every output channel equals the value. */
    bool outputIs (float value) const
    {
        for (int c = 0; c < out.getNumChannels(); ++c)
            for (int i = 0; i < out.getNumSamples(); ++i)
                if (out.getSample (c, i) != value)
                    return false;

        return true;
    }

    GeneratorTestController mc;
    SilentSynth synth { &mc, "Silent", 4 };
    juce::AudioSampleBuffer out { 2, blockSize };
};

} // namespace

//==============================================================================
TEST (SilentSynth, RendersExactZerosAndFreesEachVoiceAfterItsFirstBlock)
{
    SilentRig rig;
    auto* effect = new TestVoiceEffect (&rig.mc, "Identity");
    rig.synth.getEffectChain()->getHandler()->add (effect, nullptr);
    rig.prepare();

    // Voices start without any envelope in the (bypassed) gain chain.
    rig.render ({ makeNoteOn (60, 100, 0, 1) });
    EXPECT_TRUE (rig.outputIs (0.0f));
    EXPECT_GT (effect->numApplyCalls, 0);
    EXPECT_EQ (rig.synth.getNumActiveVoices(), 0);

    // The key is still held, yet nothing renders any more.
    const auto callsAfterFirstBlock = effect->numApplyCalls;
    rig.render();
    EXPECT_EQ (effect->numApplyCalls, callsAfterFirstBlock);
    EXPECT_TRUE (rig.outputIs (0.0f));
}

TEST (SilentSynth, VoiceEffectsGetAClearedBufferInEveryRangeWhileTheirTailLasts)
{
    SilentRig rig;
    auto* effect = new TailingVoiceEffect (&rig.mc);
    rig.synth.getEffectChain()->getHandler()->add (effect, nullptr);
    rig.prepare();

    effect->setTailing (true);
    rig.render ({ makeNoteOn (60, 100, 0, 1) });
    EXPECT_TRUE (rig.outputIs (1.0f));
    EXPECT_EQ (rig.synth.getNumActiveVoices(), 1);

    // A second note in the middle splits the block into two ranges; each is cleared before the
    // effect adds its 1, so the first voice never sums up its own earlier output.
    rig.render ({ makeNoteOn (62, 100, 100, 2) });

    for (int i = 0; i < blockSize; ++i)
    {
        ASSERT_EQ (rig.out.getSample (0, i), i < 100 ? 1.0f : 2.0f) << "sample " << i;
        ASSERT_EQ (rig.out.getSample (1, i), i < 100 ? 1.0f : 2.0f) << "sample " << i;
    }

    rig.render();
    EXPECT_TRUE (rig.outputIs (2.0f));

    effect->setTailing (false);
    rig.render();
    EXPECT_EQ (rig.synth.getNumActiveVoices(), 0);
}

TEST (SilentSynth, GivesVoicesAndEffectsTheSourceChannelCountOfItsMatrix)
{
    SilentRig rig;
    auto* master = new TestMasterEffect (&rig.mc, "Master");
    rig.synth.getEffectChain()->getHandler()->add (master, nullptr);
    rig.prepare();

    for (const auto numChannels : { 4, 1, 16 })
    {
        SCOPED_TRACE (numChannels);
        rig.synth.getMatrix().setNumSourceChannels (numChannels);

        for (int v = 0; v < rig.synth.getNumVoices(); ++v)
        {
            const auto& buffer = rig.synth.getVoice (v)->getVoiceBuffer();
            EXPECT_EQ (buffer.getNumChannels(), numChannels);
            EXPECT_GE (buffer.getNumSamples(), blockSize);
        }

        EXPECT_EQ (rig.synth.getInternalBuffer().getNumChannels(), numChannels);
        EXPECT_EQ (master->getMatrix().getNumSourceChannels(), numChannels);
        EXPECT_EQ (master->getMatrix().getNumDestinationChannels(), numChannels);
    }

    // Still renders a note with the new buffers.
    rig.render ({ makeNoteOn (60, 100, 0, 1) });
    EXPECT_TRUE (rig.outputIs (0.0f));
}

TEST (SilentSynth, ChannelCountChangeWaitsForTheAudioLock)
{
    SilentRig rig;
    rig.prepare();

    std::atomic<bool> changed { false };
    std::thread editor;

    {
        // Held as the audio callback holds it while the voices render.
        const juce::ScopedLock audioLock (rig.mc.getLock());

        editor = std::thread ([&]
        {
            rig.synth.getMatrix().setNumSourceChannels (4);
            changed.store (true);
        });

        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (100);

        while (! changed.load() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();

        EXPECT_FALSE (changed.load());
        EXPECT_EQ (rig.synth.getVoice (0)->getVoiceBuffer().getNumChannels(), 2);
    }

    editor.join();
    EXPECT_TRUE (changed.load());
    EXPECT_EQ (rig.synth.getVoice (0)->getVoiceBuffer().getNumChannels(), 4);
}
