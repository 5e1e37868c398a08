#include "core/controller/CodeHandler.h"
#include "core/controller/GlobalSettingManager.h"
#include "core/controller/KillStateHandler.h"
#include "core/controller/PluginBypassHandler.h"
#include "core/controller/SampleManager.h"
#include "core/module_model/NonRealtimeProcessor.h"
#include "core/effects/MasterEffectProcessor.h"
#include "core/module_model/TestModules.h"
#include "core/runtime/LambdaBroadcaster.h"
#include "modules/sound_generators/ModulatorSynthChain.h"
#include "core/effects/EffectTestModules.h"
#include "HostController.h"
#include "resources/TemporaryAppData.h"
#include "ThreadTestHelpers.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <thread>
#include <vector>

#if JUCE_INTEL
 #include <xmmintrin.h>
#endif

namespace
{
using quor::MainController;
using quor::MasterClock;
using State = MainController::KillStateHandler::State;

using HostController = quor::test::HostController;

struct FakePlayHead : public juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override          { return position; }

    juce::Optional<PositionInfo> position;
};

juce::AudioPlayHead::PositionInfo makePosition (double bpm, bool isPlaying, double ppq = 0.0, juce::int64 samples = 0)
{
    juce::AudioPlayHead::PositionInfo p;
    p.setBpm (bpm);
    p.setIsPlaying (isPlaying);
    p.setPpqPosition (ppq);
    p.setTimeInSamples (samples);
    p.setTimeInSeconds (0.0);
    p.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
    return p;
}

/** A master effect that runs a test function on the whole block. */
struct FunctionEffect : public quor::test::TypedMasterEffect
{
    using Function = std::function<void (juce::AudioSampleBuffer&, int numSamples)>;

    FunctionEffect (MainController* mc, Function f) : TypedMasterEffect (mc, "fx", "FunctionEffect"), function (std::move (f)) {}

    void applyEffect (juce::AudioSampleBuffer& buffer, int, int numSamples) override
    {
        ++numCalls;
        function (buffer, numSamples);
    }

    Function function;
    int numCalls = 0;
};

/** An effect that records the non-realtime switches it hears. */
struct OfflineAwareEffect : public FunctionEffect,
                            public quor::NonRealtimeProcessor
{
    explicit OfflineAwareEffect (MainController* mc) : FunctionEffect (mc, [] (juce::AudioSampleBuffer&, int) {}) {}

    void setNonRealtimeMode (bool isNonRealtime) override
    {
        heldAudioLock.push_back (getMainController()->getKillStateHandler().currentThreadHoldsLock (quor::LockHelpers::Type::AudioLock));
        switches.push_back (isNonRealtime);
    }

    std::vector<bool> switches, heldAudioLock;
};

struct CountingTempoListener : public quor::TempoListener
{
    void tempoChanged (double t) override                           { tempos.push_back (t); }
    void onTransportChange (bool, double) override                  { ++numTransportChanges; }
    void onSignatureChange (int, int) override                      { ++numSignatureChanges; }
    void onBeatChange (int beat, bool isNewBar) override            { beats.push_back (beat); newBars.push_back (isNewBar); }
    void onResync (double ppq) override                             { resyncs.push_back (ppq); }

    void onGridChange (int gridIndex, juce::uint16 timestamp, bool first) override
    {
        grids.push_back ({ gridIndex, (int) timestamp, first ? 1 : 0 });
    }

    void reset()
    {
        tempos.clear();
        beats.clear();
        newBars.clear();
        resyncs.clear();
        grids.clear();
        numTransportChanges = numSignatureChanges = 0;
    }

    std::vector<double> tempos;
    std::vector<int> beats;
    std::vector<bool> newBars;
    std::vector<double> resyncs;
    std::vector<std::array<int, 3>> grids;   // index, timestamp, first
    int numTransportChanges = 0, numSignatureChanges = 0;
};

struct BlockSizeRecorder
{
    std::vector<int> sizes;

    JUCE_DECLARE_WEAK_REFERENCEABLE (BlockSizeRecorder)
};

/** The host's controller with a real root chain, prepared at 44100 Hz and 512 samples. */
struct ControllerProcessingTest : public ::testing::Test
{
    ControllerProcessingTest()
    {
        mc.root = root.get();
        mc.setIsBeingDeleted();   // modules handed back are deleted at once, no message loop needed
        mc.setPlayHead (&playHead);
    }

    ~ControllerProcessingTest() override
    {
        root.reset();
        mc.root = nullptr;
    }

    FunctionEffect& addEffect (FunctionEffect::Function f)
    {
        auto* fx = new FunctionEffect (&mc, std::move (f));
        root->getEffectChain()->getHandler()->add (fx, nullptr);
        return *fx;
    }

    void prepare (int blockSize = 512)
    {
        mc.prepareToPlay (44100.0, blockSize);
    }

    static juce::AudioSampleBuffer ones (int numSamples, int numChannels = 2)
    {
        juce::AudioSampleBuffer b (numChannels, numSamples);

        for (int c = 0; c < numChannels; ++c)
            juce::FloatVectorOperations::fill (b.getWritePointer (c), 1.0f, numSamples);

        return b;
    }

    void processChunk (juce::AudioSampleBuffer& b)
    {
        juce::MidiBuffer midi;
        mc.processChunk (b, midi);
    }

    quor::test::TemporaryAppData appData;   // outlives the settings the controller writes at teardown
    HostController mc;
    FakePlayHead playHead;
    std::unique_ptr<quor::ModulatorSynthChain> root = std::make_unique<quor::ModulatorSynthChain> (&mc, "Master Chain", 256);
};

} // namespace

//==============================================================================
TEST_F (ControllerProcessingTest, RootEffectChainRendersTheHostBlockThroughTheChunker)
{
    std::vector<int> lengths;
    auto& fx = addEffect ([&] (juce::AudioSampleBuffer& b, int n) { lengths.push_back (n); b.applyGain (0.5f); });
    prepare();

    auto buffer = ones (1300);
    juce::MidiBuffer midi;
    mc.processBlock (buffer, midi);

    EXPECT_EQ (lengths, (std::vector<int> { 512, 512, 276 }));
    EXPECT_EQ (fx.numCalls, 3);
    EXPECT_EQ (buffer.findMinMax (0, 0, 1300), juce::Range<float> (0.5f, 0.5f));
    EXPECT_EQ (buffer.findMinMax (1, 0, 1300), juce::Range<float> (0.5f, 0.5f));
    EXPECT_NEAR (mc.getUptime(), 1300.0 / 44100.0, 1e-9);
}

TEST_F (ControllerProcessingTest, TempoInForceFollowsHostGlobalTempoAndTheLinkFlag)
{
    struct Case
    {
        double hostTempo;        // < 0: the play head reports no position
        double globalTempo;
        bool link;
        int syncMode;
        double expected;
    };

    const Case cases[] =
    {
        { 0.0,  -1.0,  false, MasterClock::Inactive,       120.0 },
        { 90.0, -1.0,  false, MasterClock::Inactive,       90.0 },
        { 90.0, 140.0, false, MasterClock::Inactive,       140.0 },
        { 90.0, 140.0, true,  MasterClock::Inactive,       90.0 },
        { 90.0, 140.0, true,  MasterClock::ExternalOnly,   90.0 },
        { 90.0, 140.0, true,  MasterClock::PreferExternal, 90.0 },
        { 90.0, 140.0, true,  MasterClock::InternalOnly,   140.0 },
        { 90.0, 140.0, true,  MasterClock::PreferInternal, 140.0 },
        { 90.0, 140.0, true,  MasterClock::SyncInternal,   140.0 },
        { -1.0, -1.0,  false, MasterClock::Inactive,       120.0 },
        { -1.0, 100.0, false, MasterClock::Inactive,       100.0 },
        { 0.0,  75.0,  false, MasterClock::Inactive,       75.0 },
    };

    prepare();
    CountingTempoListener listener;
    mc.addTempoListener (&listener);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "host " << c.hostTempo << ", global " << c.globalTempo
                                         << ", link " << c.link << ", mode " << c.syncMode);

        // Starts every case from a tempo that no case expects, so each one reports a change.
        playHead.position = makePosition (33.0, false);
        mc.setGlobalTempo (-1.0);
        mc.getMasterClock().setSyncMode (MasterClock::Inactive);
        mc.getMasterClock().setLinkBpmToSyncMode (false);
        auto b = ones (64);
        processChunk (b);
        ASSERT_EQ (mc.getBpm(), 33.0);

        if (c.hostTempo < 0.0)
            playHead.position = {};
        else
            playHead.position = makePosition (c.hostTempo, false);

        mc.setGlobalTempo (c.globalTempo);
        mc.getMasterClock().setLinkBpmToSyncMode (c.link);
        mc.getMasterClock().setSyncMode (c.syncMode);
        listener.tempos.clear();

        processChunk (b);

        EXPECT_EQ (mc.getBpm(), c.expected);
        EXPECT_EQ (mc.getMasterClock().getLastTempo(), c.expected);
        EXPECT_EQ (listener.tempos, std::vector<double> { c.expected });
    }

    mc.removeTempoListener (&listener);
}

TEST_F (ControllerProcessingTest, WithoutAHostPositionTheDefaultRecordIsStoredAndNoListenerHears)
{
    prepare();

    for (auto mode : { MasterClock::Inactive, MasterClock::ExternalOnly })
    {
        SCOPED_TRACE (mode);

        // A host position first, so that the default record is a change.
        auto host = makePosition (90.0, true, 8.0, 44100);
        host.setTimeSignature (juce::AudioPlayHead::TimeSignature { 3, 4 });
        playHead.position = host;
        mc.getMasterClock().setSyncMode (mode);
        auto b = ones (64);
        processChunk (b);
        ASSERT_TRUE (mc.isPlaying());
        ASSERT_EQ (mc.getLastPosInfo().timeSigNumerator, 3);

        CountingTempoListener listener;
        mc.addTempoListener (&listener);
        mc.addMusicalUpdateListener (&listener);
        listener.reset();   // whatever registration itself reported

        playHead.position = {};
        processChunk (b);

        const auto& p = mc.getLastPosInfo();
        const juce::AudioPlayHead::CurrentPositionInfo defaults;
        EXPECT_EQ (p.bpm, 120.0);
        EXPECT_EQ (p.timeSigNumerator, 4);
        EXPECT_EQ (p.timeSigDenominator, 4);
        EXPECT_FALSE (p.isPlaying);
        EXPECT_EQ (p.timeInSamples, 0);
        EXPECT_EQ (p.ppqPosition, 0.0);
        EXPECT_EQ (p.frameRate.getType(), defaults.frameRate.getType());
        EXPECT_FALSE (mc.isPlaying());

        EXPECT_EQ (listener.numTransportChanges, 0);
        EXPECT_EQ (listener.numSignatureChanges, 0);
        EXPECT_TRUE (listener.beats.empty());

        mc.removeTempoListener (&listener);
        mc.removeMusicalUpdateListener (&listener);
    }
}

TEST_F (ControllerProcessingTest, LaterChunksOfAHostBlockSeeThePositionMovedByTheirOffset)
{
    struct Seen { juce::int64 samples; double seconds, ppq; };
    std::vector<Seen> seen;
    addEffect ([&] (juce::AudioSampleBuffer&, int)
    {
        const auto& p = mc.getLastPosInfo();
        seen.push_back ({ p.timeInSamples, p.timeInSeconds, p.ppqPosition });
    });
    prepare();

    playHead.position = makePosition (120.0, true, 0.0, 1000);
    auto buffer = ones (1300);
    juce::MidiBuffer midi;
    mc.processBlock (buffer, midi);

    ASSERT_EQ (seen.size(), 3u);
    EXPECT_EQ (seen[0].samples, 1000);
    EXPECT_EQ (seen[1].samples, 1512);
    EXPECT_EQ (seen[2].samples, 2024);
    EXPECT_DOUBLE_EQ (seen[1].seconds, 512.0 / 44100.0);
    EXPECT_DOUBLE_EQ (seen[1].ppq, 512.0 / (0.5 * 44100.0));
    EXPECT_DOUBLE_EQ (seen[2].ppq, 1024.0 / (0.5 * 44100.0));
}

TEST_F (ControllerProcessingTest, BeatsOfThreeFourCountBarsByTheDenominator)
{
    prepare();
    CountingTempoListener listener;
    mc.addMusicalUpdateListener (&listener);

    auto b = ones (64);

    for (auto ppq : { 0.5, 1.0, 2.0, 3.0, 4.0, 4.5, 8.0 })
    {
        auto p = makePosition (120.0, true, ppq);
        p.setTimeSignature (juce::AudioPlayHead::TimeSignature { 3, 4 });
        playHead.position = p;
        processChunk (b);
    }

    EXPECT_EQ (listener.beats, (std::vector<int> { 1, 2, 3, 4, 8 }));
    EXPECT_EQ (listener.newBars, (std::vector<bool> { false, false, false, true, true }));
    mc.removeMusicalUpdateListener (&listener);
}

TEST_F (ControllerProcessingTest, OutputEventsAreSentInTheChunkTheyFallIn)
{
    prepare();

    auto queue = [this] (int timestamp, int note, bool ignored = false)
    {
        quor::QuorEvent e (quor::QuorEvent::Type::NoteOn, (juce::uint8) note, 100, 1);
        e.setTimestamp (timestamp);
        e.ignoreEvent (ignored);
        const quor::SimpleReadWriteLock::ScopedWriteLock sl (mc.getOutputEventLock());
        mc.getOutputEventBuffer().addEvent (e);
    };

    auto sent = [] (const juce::MidiBuffer& midi)
    {
        std::vector<std::pair<int, int>> out;

        for (const auto m : midi)
            out.emplace_back (m.samplePosition, m.getMessage().getNoteNumber());

        return out;
    };

    using Sent = std::vector<std::pair<int, int>>;

    queue (100, 60);
    queue (300, 61, true);
    queue (700, 62);

    auto b = ones (512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 1, 1.0f), 3);
    mc.processChunk (b, midi);
    EXPECT_EQ (sent (midi), (Sent { { 100, 60 } })) << "incoming MIDI is not echoed; ignored events are dropped";

    mc.processChunk (b, midi);
    EXPECT_EQ (sent (midi), (Sent { { 188, 62 } }));

    // Across the chunks of one host block the events land at their place in the block.
    queue (700, 63);
    auto big = ones (1300);
    midi.clear();
    mc.processBlock (big, midi);
    EXPECT_EQ (sent (midi), (Sent { { 700, 63 } }));
}

TEST_F (ControllerProcessingTest, AudioLockHeldElsewhereGivesASilentChunkWithNoLoad)
{
    auto& fx = addEffect ([] (juce::AudioSampleBuffer& b, int) { b.applyGain (0.5f); });
    prepare();

    quor::test::Gate locked, release;
    std::thread holder ([&]
    {
        const juce::ScopedLock sl (mc.getLock());
        locked.open();
        release.wait();
    });

    ASSERT_TRUE (locked.wait());

    const auto uptimeBefore = mc.getUptime();
    auto b = ones (512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 1, 1.0f), 3);
    mc.processChunk (b, midi);

    release.open();
    holder.join();

    EXPECT_EQ (b.getMagnitude (0, 512), 0.0f);
    EXPECT_TRUE (midi.isEmpty());
    EXPECT_EQ (mc.getCpuUsage(), 0.0f);
    EXPECT_EQ (fx.numCalls, 0);
    EXPECT_NEAR (mc.getUptime() - uptimeBefore, 512.0 / 44100.0, 1e-12) << "the running time goes on";
}

TEST_F (ControllerProcessingTest, KillFadesRampTheRenderedOutputAndSilenceSkipsTheTree)
{
    // An effect that adds a constant, like a tail: a fade of its input would leave it audible.
    auto& fx = addEffect ([] (juce::AudioSampleBuffer& b, int n)
    {
        for (int c = 0; c < b.getNumChannels(); ++c)
            juce::FloatVectorOperations::add (b.getWritePointer (c), 1.0f, n);
    });
    prepare();

    auto& handler = mc.getKillStateHandler();
    constexpr int n = 64;

    auto run = [&]
    {
        auto b = ones (n);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 1, 1.0f), 3);
        mc.processChunk (b, midi);
        return std::make_pair (b, midi.getNumEvents());
    };

    auto expectRamp = [&] (const juce::AudioSampleBuffer& b, std::function<float (int)> gain)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                ASSERT_FLOAT_EQ (b.getSample (c, i), 2.0f * gain (i)) << "channel " << c << ", sample " << i;
    };

    run();
    ASSERT_EQ (handler.getState(), State::Running);

    const auto ticket = handler.requestNewTicket();

    const auto fadingOut = run();
    EXPECT_EQ (handler.getState(), State::FadingOut);
    expectRamp (fadingOut.first, [] (int i) { return 1.0f - (float) i / (float) n; });

    const auto callsBefore = fx.numCalls;
    const auto killed = run();
    EXPECT_EQ (handler.getState(), State::VoicesKilled);
    EXPECT_EQ (killed.first.getMagnitude (0, n), 0.0f);
    EXPECT_EQ (fx.numCalls, callsBefore) << "the tree does not run while the voices are killed";
    EXPECT_EQ (killed.second, 1) << "the MIDI stays as it came";

    handler.freeTicket (ticket);

    const auto fadingIn = run();
    EXPECT_EQ (handler.getState(), State::FadingIn);
    expectRamp (fadingIn.first, [] (int i) { return (float) i / (float) n; });

    const auto running = run();
    EXPECT_EQ (handler.getState(), State::Running);
    expectRamp (running.first, [] (int) { return 1.0f; });
}

#if JUCE_INTEL
TEST_F (ControllerProcessingTest, DenormalsAreFlushedWhileRenderingAndTheControlWordIsRestored)
{
    constexpr unsigned int flushToZeroAndDenormalsAreZero = 0x8040;
    unsigned int whileRendering = 0;
    addEffect ([&] (juce::AudioSampleBuffer&, int) { whileRendering = _mm_getcsr(); });
    prepare();

    const auto saved = _mm_getcsr();
    const auto before = saved & ~flushToZeroAndDenormalsAreZero;
    _mm_setcsr (before);

    auto b = ones (64);
    processChunk (b);
    const auto after = _mm_getcsr();
    _mm_setcsr (saved);

    EXPECT_EQ (whileRendering & flushToZeroAndDenormalsAreZero, flushToZeroAndDenormalsAreZero);
    EXPECT_EQ (after, before);
}

TEST_F (ControllerProcessingTest, AThreadAlreadyFlushingKeepsItsModeEvenWhenTheRenderChangesIt)
{
    constexpr unsigned int flushToZeroAndDenormalsAreZero = 0x8040;
    constexpr unsigned int roundTowardZero = 0x6000;
    constexpr unsigned int exceptionFlags = 0x3f;

    struct Case
    {
        const char* what;
        bool renderChangesRounding;
    };

    const Case cases[] = { { "render leaves the mode alone", false }, { "render rounds toward zero", true } };

    auto changeRounding = false;
    unsigned int whileRendering = 0;

    addEffect ([&] (juce::AudioSampleBuffer&, int)
    {
        whileRendering = _mm_getcsr();

        if (changeRounding)
            _mm_setcsr (whileRendering | roundTowardZero);
    });
    prepare();

    const auto saved = _mm_getcsr();

    for (const auto& c : cases)
    {
        changeRounding = c.renderChangesRounding;
        const auto before = (saved | flushToZeroAndDenormalsAreZero) & ~roundTowardZero;
        _mm_setcsr (before);

        auto b = ones (64);
        processChunk (b);
        const auto after = _mm_getcsr();
        _mm_setcsr (saved);

        EXPECT_EQ (whileRendering & ~exceptionFlags, before & ~exceptionFlags) << c.what;
        EXPECT_EQ (after & ~exceptionFlags, before & ~exceptionFlags) << c.what;
    }
}
#endif

TEST_F (ControllerProcessingTest, BlockSizeChangesAreBroadcastOnceEach)
{
    prepare();

    BlockSizeRecorder owner;
    mc.getBlockSizeBroadcaster().addListener (owner, [] (BlockSizeRecorder& o, int n) { o.sizes.push_back (n); }, false);

    for (auto n : { 64, 64, 32, 0, 0, 64 })
    {
        auto b = ones (juce::jmax (1, n));
        b.setSize (2, n, true, false, true);
        processChunk (b);
    }

    EXPECT_EQ (owner.sizes, (std::vector<int> { 64, 32, 0, 64 })) << "a chunk of 0 samples runs all steps too";
}

TEST_F (ControllerProcessingTest, BlockSizeSendMeetingAListenerChangeIsRepeatedByThePooledTick)
{
    // The audio thread sends on the block-size broadcaster, so a send that meets a listener change
    // of another thread must be repeated by the pooled interface tick, never by a JUCE message.
    prepare();
    auto* pooledUpdater = mc.getGlobalUIUpdater();
    pooledUpdater->suspendTimer (true);

    auto& broadcaster = mc.getBlockSizeBroadcaster();
    BlockSizeRecorder owner, newcomer;
    broadcaster.addListener (owner, [] (BlockSizeRecorder& o, int n) { o.sizes.push_back (n); }, false);

    // Copied into the new item under the write side of the list, where it stalls.
    struct StallingFunction
    {
        StallingFunction (quor::test::Gate& i, quor::test::Gate& r) : inside (&i), released (&r), stall (true) {}

        StallingFunction (const StallingFunction& other) : inside (other.inside), released (other.released)
        {
            if (other.stall)
            {
                inside->open();
                EXPECT_TRUE (released->wait());
            }
        }

        void operator() (BlockSizeRecorder&, int) const {}

        quor::test::Gate* inside;
        quor::test::Gate* released;
        bool stall = false;
    };

    quor::test::Gate writerInside, writerReleased;
    std::thread writer ([&] { broadcaster.addListener (newcomer, StallingFunction (writerInside, writerReleased), false); });
    ASSERT_TRUE (writerInside.wait());

    auto b = ones (64);
    processChunk (b);

    writerReleased.open();
    writer.join();
    EXPECT_TRUE (owner.sizes.empty());

    quor::test::pumpMessagesFor (50);
    EXPECT_TRUE (owner.sizes.empty()) << "the repeated send went through JUCE's message queue";

    pooledUpdater->timerCallback();
    EXPECT_EQ (owner.sizes, std::vector<int> { 64 });
}

TEST_F (ControllerProcessingTest, PreparationIgnoresInvalidValuesAndAnnouncesChangesOnce)
{
    auto consoleLines = [this]
    {
        mc.getConsoleHandler().handleAsyncUpdate();
        juce::StringArray lines;

        for (const auto& l : juce::StringArray::fromLines (mc.getConsoleHandler().getConsoleData().getAllContent()))
            if (l.contains ("New Buffer Specifications"))
                lines.add (l);

        return lines;
    };

    mc.prepareToPlay (44100.0, 0);
    mc.prepareToPlay (0.0, 512);
    EXPECT_EQ (mc.getProcessingBlockSize(), -1);
    EXPECT_EQ (mc.getChunkLimit(), 0);

    prepare();
    prepare();
    mc.prepareToPlay (48000.0, 256);

    const auto lines = consoleLines();
    ASSERT_EQ (lines.size(), 2);
    EXPECT_TRUE (lines[0].endsWith ("New Buffer Specifications: Samplerate: 44100, Buffersize: 512")) << lines[0];
    EXPECT_TRUE (lines[1].endsWith ("New Buffer Specifications: Samplerate: 48000, Buffersize: 256")) << lines[1];

    mc.prepareToPlay (44100.5, 256);
    EXPECT_TRUE (consoleLines()[2].endsWith ("Samplerate: 44100.5, Buffersize: 256")) << "fractions are kept";
}

TEST_F (ControllerProcessingTest, MinimumProcessingRateChoosesThePowerOfTwoOversampling)
{
    struct Case { double minimumRate; double hostRate; int factor; };

    const Case cases[] =
    {
        { 100000.0, 44100.0, 2 },
        { 200000.0, 48000.0, 4 },
        { 44100.0,  44100.0, 1 },
        { 400000.0, 44100.0, 8 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.minimumRate);
        quor::test::TemporaryAppData appData;
        HostController host;
        quor::ModulatorSynthChain chain (&host, "Master Chain", 16);
        host.root = &chain;

        // Before any preparation the host rate is unknown: no oversampling.
        EXPECT_FALSE (host.setMinimumSamplerate (c.minimumRate));
        EXPECT_EQ (host.getOversamplingFactor(), 1);

        host.prepareToPlay (c.hostRate, 512);

        EXPECT_EQ (host.getOversamplingFactor(), c.factor);
        EXPECT_EQ (host.getProcessingBlockSize(), 512 * c.factor);
        EXPECT_EQ (host.getProcessingSampleRate(), c.hostRate * c.factor);
        EXPECT_EQ (host.getOriginalSamplerate(), c.hostRate) << "host values stay host values";
        EXPECT_EQ (host.getOriginalBufferSize(), 512);
        EXPECT_EQ (chain.getSampleRate(), c.hostRate * c.factor);
        EXPECT_EQ (host.getMasterClock().getSampleRate(), c.hostRate * c.factor);

        host.root = nullptr;
    }
}

TEST_F (ControllerProcessingTest, OversampledTreeRendersTwiceTheSamplesAtTheHostLevel)
{
    std::vector<int> lengths;
    addEffect ([&] (juce::AudioSampleBuffer& b, int n) { lengths.push_back (n); b.applyGain (0.5f); });

    mc.setMinimumSamplerate (88200.0);
    prepare();
    ASSERT_EQ (mc.getOversamplingFactor(), 2);

    // The filters need a few blocks to settle on a constant signal.
    juce::AudioSampleBuffer b;

    for (int i = 0; i < 8; ++i)
    {
        b = ones (512);
        juce::MidiBuffer midi;
        mc.processBlock (b, midi);
    }

    EXPECT_EQ (lengths.back(), 1024);
    EXPECT_NEAR (b.getSample (0, 511), 0.5f, 0.01f);
    EXPECT_NEAR (b.getSample (1, 511), 0.5f, 0.01f);
}

TEST_F (ControllerProcessingTest, MoreThanTwoSourceChannelsAreRoutedByTheRootMatrix)
{
    // Input channel c carries c + 1; the empty tree leaves the working buffer as it was copied.
    auto numbered = [] (int numChannels)
    {
        juce::AudioSampleBuffer b (numChannels, 512);

        for (int c = 0; c < numChannels; ++c)
            juce::FloatVectorOperations::fill (b.getWritePointer (c), (float) (c + 1), 512);

        return b;
    };

    prepare();
    ASSERT_EQ (mc.getMultiChannelBuffer().getNumChannels(), 2);

    root->getMatrix().setNumSourceChannels (4);
    ASSERT_EQ (mc.getMultiChannelBuffer().getNumChannels(), 4) << "the root tells the controller";
    ASSERT_EQ (mc.getMultiChannelBuffer().getNumSamples(), 512);

    ASSERT_TRUE (root->getMatrix().addConnection (2, 1));
    ASSERT_TRUE (root->getMatrix().addConnection (3, 3));

    auto quad = numbered (4);
    processChunk (quad);

    for (auto [channel, level] : { std::pair<int, float> { 0, 1.0f }, { 1, 5.0f }, { 2, 0.0f }, { 3, 4.0f } })
        EXPECT_EQ (quad.findMinMax (channel, 0, 512), juce::Range<float> (level, level)) << "output " << channel;

    // A stereo host buffer takes the first two sources only, and an output it lacks is skipped.
    ASSERT_TRUE (root->getMatrix().addConnection (1, 3));
    auto stereo = numbered (2);
    processChunk (stereo);

    EXPECT_EQ (stereo.findMinMax (0, 0, 512), juce::Range<float> (1.0f, 1.0f));
    EXPECT_EQ (stereo.findMinMax (1, 0, 512), juce::Range<float> (0.0f, 0.0f));
}

TEST_F (ControllerProcessingTest, HostSwitchToOfflineReachesTheModulesOncePerSwitch)
{
    auto* fx = new OfflineAwareEffect (&mc);
    root->getEffectChain()->getHandler()->add (fx, nullptr);
    prepare();

    auto& samples = mc.getSampleManager();
    auto b = ones (64);

    processChunk (b);
    EXPECT_TRUE (fx->switches.empty()) << "nothing to switch yet";

    samples.setWantsNonRealtime (true);
    processChunk (b);
    processChunk (b);
    samples.setWantsNonRealtime (false);
    processChunk (b);

    EXPECT_EQ (fx->switches, (std::vector<bool> { true, false }));
    EXPECT_EQ (fx->heldAudioLock, (std::vector<bool> { true, true }));
    EXPECT_FALSE (samples.isNonRealtimeApplied());
}

TEST_F (ControllerProcessingTest, ChunksStampTheBypassDetectorOnlyWhileSomeoneListens)
{
    prepare();
    auto& bypass = mc.getPluginBypassHandler();
    auto b = ones (64);

    processChunk (b);
    EXPECT_EQ (bypass.getLastBlockTime(), 0u) << "without listeners the audio thread does no bypass work";

    BlockSizeRecorder listener;
    bypass.getBypassBroadcaster().addListener (listener, [] (BlockSizeRecorder&, bool) {}, false);

    processChunk (b);
    EXPECT_NE (bypass.getLastBlockTime(), 0u);
    EXPECT_FALSE (bypass.isBypassed());
}

TEST_F (ControllerProcessingTest, ExternalClockFollowsTheHostsTransportGridAndJumps)
{
    prepare();
    auto& clock = mc.getMasterClock();
    clock.setSyncMode (MasterClock::ExternalOnly);
    clock.setEnableGrid (true, 5);   // a quarter note

    CountingTempoListener listener;
    mc.addTempoListener (&listener);
    mc.addMusicalUpdateListener (&listener);
    listener.reset();

    auto b = ones (512);

    // Starts between two steps: the next step inside the block is the first one.
    playHead.position = makePosition (120.0, true, 0.99);
    processChunk (b);

    EXPECT_EQ (clock.getCurrentPlayState(), MasterClock::PlayingWithHost);
    EXPECT_EQ (listener.numTransportChanges, 1);
    EXPECT_EQ (listener.grids, (std::vector<std::array<int, 3>> { { 1, 220, 1 } }));
    EXPECT_EQ (listener.resyncs, std::vector<double> { 0.99 }) << "the clock's count jumps from 0 to the host's place";

    // The host jumps ahead by far more than a few blocks.
    playHead.position = makePosition (120.0, true, 1.5);
    processChunk (b);
    EXPECT_EQ (listener.resyncs, (std::vector<double> { 0.99, 1.5 }));
    EXPECT_EQ (listener.grids.size(), 1u) << "no step falls inside this block";

    playHead.position = makePosition (120.0, false, 1.6);
    processChunk (b);
    EXPECT_EQ (clock.getCurrentPlayState(), MasterClock::Stopped);
    EXPECT_EQ (listener.numTransportChanges, 2);
    EXPECT_FALSE (mc.isPlaying());

    mc.removeTempoListener (&listener);
    mc.removeMusicalUpdateListener (&listener);
}
