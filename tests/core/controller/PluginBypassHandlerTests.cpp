#include "core/controller/PluginBypassHandler.h"
#include "TestController.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

using quor::MainController;

namespace
{
/** The clock the handler reads, driven by the tests. */
std::atomic<juce::uint32> fakeNow { 0 };

juce::uint32 readFakeNow() noexcept
{
    return fakeNow.load();
}

struct StateRecorder
{
    std::vector<bool> states;

    JUCE_DECLARE_WEAK_REFERENCEABLE (StateRecorder)
};

/** A controller prepared at 44100 Hz and 512 samples (ten blocks: 116 ms) with a listener. */
struct PluginBypassHandlerTest : public ::testing::Test
{
    PluginBypassHandlerTest()
    {
        bypass.setMillisecondCounter (&readFakeNow);
        mc.prepareToPlay (44100.0, 512);
        bypass.getBypassBroadcaster().addListener (recorder, [] (StateRecorder& r, bool b) { r.states.push_back (b); }, false);
    }

    ~PluginBypassHandlerTest() override
    {
        bypass.setMillisecondCounter (&juce::Time::getApproximateMillisecondCounter);
    }

    void stampAt (juce::uint32 ms)
    {
        fakeNow = ms;
        bypass.stampBlock();
    }

    void tickAt (juce::uint32 ms)
    {
        fakeNow = ms;
        bypass.timerCallback();
    }

    quor::test::TestController mc;
    MainController::PluginBypassHandler& bypass = mc.getPluginBypassHandler();
    StateRecorder recorder;
};
} // namespace

TEST_F (PluginBypassHandlerTest, ReportsABypassAfterTenSilentBlockLengths)
{
    EXPECT_EQ (bypass.getThresholdMs(), 116);

    stampAt (1000);
    tickAt (1000 + 116);
    EXPECT_TRUE (recorder.states.empty()) << "a pause of ten block lengths is still rendering";

    tickAt (1000 + 117);
    EXPECT_EQ (recorder.states, std::vector<bool> { true });
    EXPECT_TRUE (bypass.isBypassed());

    tickAt (1000 + 500);
    EXPECT_EQ (recorder.states.size(), 1u) << "an unchanged state is not sent again";
}

TEST_F (PluginBypassHandlerTest, ReportsResumedRenderingExactlyOnce)
{
    stampAt (1000);
    tickAt (2000);
    ASSERT_EQ (recorder.states, std::vector<bool> { true });

    stampAt (2010);
    EXPECT_FALSE (bypass.isBypassed()) << "the audio thread clears the state at once";
    EXPECT_TRUE (bypass.isReactivated());

    tickAt (2020);
    tickAt (2040);
    EXPECT_EQ (recorder.states, (std::vector<bool> { true, false }));
    EXPECT_FALSE (bypass.isReactivated());
}

TEST_F (PluginBypassHandlerTest, AWrapOfTheMillisecondCounterIsNoBypass)
{
    const juce::uint32 justBeforeWrap = 0xffffffffu - 20u;

    stampAt (justBeforeWrap);
    tickAt (justBeforeWrap + 50u);   // wraps to 29
    EXPECT_TRUE (recorder.states.empty());

    tickAt (justBeforeWrap + 117u);
    EXPECT_EQ (recorder.states, std::vector<bool> { true }) << "the pause is measured across the wrap";
}

TEST (PluginBypassHandler, StaysPassiveWithoutListenersOrPreparation)
{
    quor::test::TestController mc;
    auto& bypass = mc.getPluginBypassHandler();
    bypass.setMillisecondCounter (&readFakeNow);

    fakeNow = 5000;
    bypass.stampBlock();
    EXPECT_EQ (bypass.getLastBlockTime(), 0u) << "no listener: the audio thread does nothing";

    StateRecorder recorder;
    bypass.getBypassBroadcaster().addListener (recorder, [] (StateRecorder& r, bool b) { r.states.push_back (b); }, false);

    fakeNow = 100000;
    bypass.timerCallback();
    EXPECT_TRUE (recorder.states.empty()) << "before preparation there is no block length";
    EXPECT_EQ (bypass.getThresholdMs(), 0);

    bypass.setMillisecondCounter (&juce::Time::getApproximateMillisecondCounter);
}
