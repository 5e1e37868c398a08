#include "core/effects/EffectTestModules.h"

#include <gtest/gtest.h>

#include <vector>

using namespace quor;
using namespace quor::test;

TEST (EffectProcessor, IsSilentExaminesEveryChannelAgainstMinus90Decibels)
{
    const auto threshold = EffectProcessor::getSilenceThreshold();
    const auto below = 0.9f * threshold;
    const auto above = 1.1f * threshold;

    struct Signal
    {
        int channel, sample;
        float value;
    };

    struct Case
    {
        const char* name;
        int numChannels, numSamples;
        std::vector<Signal> signal;
        bool silent;
    };

    const Case cases[] = {
        { "an empty block",                          2, 0,   {}, true },
        { "a block without channels",                0, 64,  {}, true },
        { "zeros",                                   2, 64,  {}, true },
        { "one sample above, mono",                  1, 64,  { { 0, 63, above } }, false },
        { "one sample below, stereo",                2, 64,  { { 1, 10, -below } }, true },
        { "a negative sample above, right channel",  2, 64,  { { 1, 31, -above } }, false },
        { "four aligned samples summing above",      1, 64,  { { 0, 8, 0.3f * threshold }, { 0, 9, 0.3f * threshold },
                                                               { 0, 10, 0.3f * threshold }, { 0, 11, 0.3f * threshold } }, false },
        { "the last channel of three",               3, 64,  { { 2, 5, above } }, false },
        { "the last channel of five",                5, 37,  { { 4, 36, above } }, false },
        { "below everywhere, three channels",        3, 64,  { { 0, 1, below }, { 2, 3, below } }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::AudioSampleBuffer b (juce::jmax (1, c.numChannels), juce::jmax (1, c.numSamples));
        b.clear();

        for (const auto& s : c.signal)
            b.setSample (s.channel, s.sample, s.value);

        EXPECT_EQ (EffectProcessor::isSilent (b.getArrayOfReadPointers(), c.numChannels, c.numSamples), c.silent);
    }
}

TEST (EffectProcessor, IsSilentTestsUnalignedEdgesSampleBySample)
{
    // Starting one sample past an aligned address leaves three single positions in front, which
    // count one by one; the aligned run behind them counts by the sum of its four magnitudes.
    const auto threshold = EffectProcessor::getSilenceThreshold();
    juce::AudioSampleBuffer b (1, 68);
    b.clear();

    const auto* start = b.getReadPointer (0) + 1;
    ASSERT_EQ (reinterpret_cast<std::uintptr_t> (start + 3) % 16, 0u);

    for (int i = 1; i < 4; ++i)
        b.setSample (0, i, 0.4f * threshold);

    const float* channels[] = { start };
    EXPECT_TRUE (EffectProcessor::isSilent (channels, 1, 64));

    b.setSample (0, 4, 0.4f * threshold);
    b.setSample (0, 5, 0.4f * threshold);
    EXPECT_TRUE (EffectProcessor::isSilent (channels, 1, 64));

    b.setSample (0, 6, 0.4f * threshold);
    EXPECT_FALSE (EffectProcessor::isSilent (channels, 1, 64));
}

TEST (EffectProcessor, PrepareDerivesHalfASecondOfBlocks)
{
    struct Case
    {
        double sampleRate;
        int blockSize;
        int expected;
    };

    const Case cases[] = { { 44100.0, 256, 86 }, { 44100.0, 512, 43 }, { 48000.0, 64, 375 }, { 48000.0, 16, 500 } };

    ModuleTestController mc;

    for (const auto& c : cases)
    {
        TestMonoEffect e (&mc, "E");
        e.prepareToPlay (c.sampleRate, c.blockSize);
        EXPECT_EQ (e.getNumSilentCallbacksToWait(), c.expected) << c.sampleRate << " / " << c.blockSize;
    }
}

TEST (EffectProcessor, MonophonicEffectProcessesInPiecesOf64Samples)
{
    struct Case
    {
        int numSamples;
        std::vector<std::string> expected;
    };

    const Case cases[] = {
        { 150, { "E:piece64", "E:piece64", "E:piece22" } },
        { 128, { "E:piece64", "E:piece64" } },
        { 5,   { "E:piece5" } },
        { 0,   {} },
    };

    ModuleTestController mc;

    for (const auto& c : cases)
    {
        std::vector<std::string> log;
        EffectBehaviour doubling;
        doubling.process = [] (float x) { return 2.0f * x; };
        TestMonoEffect e (&mc, "E", doubling, &log);
        e.prepareToPlay (44100.0, 256);

        juce::AudioSampleBuffer b (2, 256);
        fill (b, 1.0f);
        e.renderNextBlock (b, 10, c.numSamples);

        EXPECT_EQ (log, c.expected) << c.numSamples;
        EXPECT_EQ (b.getSample (1, 9), 1.0f);
        EXPECT_EQ (b.getSample (1, 10 + c.numSamples), 1.0f);

        if (c.numSamples > 0)
        {
            EXPECT_EQ (b.getSample (1, 9 + c.numSamples), 2.0f);
        }
    }
}

TEST (EffectProcessor, EffectsInASendContainerKnowIt)
{
    ModuleTestController mc;
    SendContainer send (&mc, "Send");
    TestRoutableSynth synth (&mc, "Synth");

    EffectProcessorChain inSend (&mc, "FX", 1, &send);
    EffectProcessorChain inSynth (&mc, "FX", 1, &synth);
    auto* a = new TestMasterEffect (&mc, "A");
    auto* b = new TestMasterEffect (&mc, "B");
    inSend.getHandler()->add (a, nullptr);
    inSynth.getHandler()->add (b, nullptr);
    inSend.prepareToPlay (44100.0, 512);
    inSynth.prepareToPlay (44100.0, 512);

    EXPECT_TRUE (a->isInSendContainerNow());
    EXPECT_FALSE (b->isInSendContainerNow());

    inSend.getHandler()->clear();
    inSynth.getHandler()->clear();
}

TEST (EffectProcessor, VoiceEffectIsSuspendedUnlessAStartedVoiceIsNot)
{
    ModuleTestController mc;
    const auto noteOn = QuorEvent (QuorEvent::Type::NoteOn, 60, 100, 1);

    EffectBehaviour suspendable;
    suspendable.suspendable = true;
    TestVoiceEffect e (&mc, "V", suspendable);
    TestVoiceEffect plain (&mc, "P");

    EXPECT_TRUE (e.isCurrentlySuspended());
    e.startVoice (3, noteOn);
    EXPECT_FALSE (e.isCurrentlySuspended());
    EXPECT_TRUE (e.getVoiceState (3).active);
    e.reset (3);
    EXPECT_TRUE (e.isCurrentlySuspended());

    plain.startVoice (3, noteOn);
    EXPECT_FALSE (plain.isCurrentlySuspended());
    plain.reset (3);
    EXPECT_FALSE (plain.isCurrentlySuspended());
}

TEST (EffectProcessor, InternalChainsBelongToTheEffectAndTakeItsColourInAChain)
{
    ModuleTestController mc;
    TestRoutableSynth synth (&mc, "Synth");
    EffectProcessorChain chain (&mc, "FX", 8, &synth);

    EffectBehaviour withChains;
    withChains.numInternalChains = 2;
    auto* e = new TestMonoEffect (&mc, "E", withChains);

    ASSERT_EQ (e->getModChains().size(), 2);
    EXPECT_EQ (e->getModChains()[1].getChain()->getParentProcessor(), e);

    chain.getHandler()->add (e, nullptr);

    for (auto& r : e->getModChains())
        EXPECT_EQ (r.getChain()->getColour(), juce::Colour (0xff3a6666));

    chain.getHandler()->clear();
}
