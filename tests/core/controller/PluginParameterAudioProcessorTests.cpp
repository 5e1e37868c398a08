#include "core/controller/PluginParameterAudioProcessor.h"
#include "core/controller/SampleManager.h"
#include "TestController.h"

#include <gtest/gtest.h>

namespace
{
/** The shape of the frontend processor: the processor base beside the controller. */
struct TestProcessor : public quor::PluginParameterAudioProcessor,
                       public quor::test::TestController
{
    TestProcessor() : PluginParameterAudioProcessor ("Tavoranth") {}

    void prepareToPlay (double, int) override                        {}
    void releaseResources() override                                 {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override                     { return 0.0; }
    bool acceptsMidi() const override                                { return false; }
    bool producesMidi() const override                               { return false; }
    juce::AudioProcessorEditor* createEditor() override              { return nullptr; }
    bool hasEditor() const override                                  { return false; }
    void getStateInformation (juce::MemoryBlock&) override           {}
    void setStateInformation (const void*, int) override             {}
};

juce::AudioProcessor::BusesLayout makeLayout (juce::Array<juce::AudioChannelSet> ins, juce::Array<juce::AudioChannelSet> outs)
{
    juce::AudioProcessor::BusesLayout l;
    l.inputBuses = ins;
    l.outputBuses = outs;
    return l;
}
} // namespace

TEST (PluginParameterAudioProcessor, AcceptsEqualMainBusesOfOneOrTwoChannels)
{
    TestProcessor p;
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();

    struct Case
    {
        const char* name;
        juce::AudioProcessor::BusesLayout layout;
        bool supported;
    };

    const Case cases[] = {
        { "mono/mono", makeLayout ({ mono }, { mono }), true },
        { "stereo/stereo", makeLayout ({ stereo }, { stereo }), true },
        { "mono/stereo", makeLayout ({ mono }, { stereo }), false },
        { "stereo/mono", makeLayout ({ stereo }, { mono }), false },
        { "no input/stereo", makeLayout ({}, { stereo }), false },
        { "no buses", makeLayout ({}, {}), false },
        { "5.1/5.1", makeLayout ({ juce::AudioChannelSet::create5point1() }, { juce::AudioChannelSet::create5point1() }), false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (p.isBusesLayoutSupported (c.layout), c.supported) << c.name;
}

TEST (PluginParameterAudioProcessor, GivesTheHostTheFrameworksFixedAnswers)
{
    TestProcessor p;

    EXPECT_EQ (p.getName(), "Tavoranth");
    EXPECT_EQ (p.getBusCount (true), 1);
    EXPECT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getTotalNumInputChannels(), 2);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);

    for (const auto index : { 0, 2, 7 })
    {
        EXPECT_EQ (p.getInputChannelName (index), "Left") << index;
        EXPECT_EQ (p.getOutputChannelName (index), "Left") << index;
    }

    EXPECT_EQ (p.getInputChannelName (1), "Right");
    EXPECT_EQ (p.getOutputChannelName (1), "Right");
    EXPECT_TRUE (p.isInputChannelStereoPair (3));
    EXPECT_TRUE (p.isOutputChannelStereoPair (0));

    EXPECT_EQ (p.getNumPrograms(), 1);
    p.setCurrentProgram (3);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    p.changeProgramName (0, "Renamed");
    EXPECT_EQ (p.getProgramName (0), "Default");
    EXPECT_EQ (p.getProgramName (5), "Default");
}

TEST (PluginParameterAudioProcessor, PassesTheNonRealtimeSwitchToTheBlockProcessing)
{
    TestProcessor p;
    auto& samples = p.getSampleManager();

    p.setNonRealtime (true);
    EXPECT_TRUE (samples.isNonRealtimeWanted());
    EXPECT_TRUE (p.isNonRealtime());

    p.setNonRealtime (false);
    EXPECT_FALSE (samples.isNonRealtimeWanted());
    EXPECT_FALSE (p.isNonRealtime());
}
