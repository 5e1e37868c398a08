#include "modules/sound_generators/AudioLooper.h"
#include "modules/sound_generators/SynthTestModules.h"

#include "core/controller/MainController.h"
#include "core/modulation/ModulationTestModules.h"
#include "resources/FrontendHandler.h"
#include "resources/TemporaryAppData.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <thread>

using namespace quor;
using namespace quor::test;

namespace
{

/** The value of a ramp file at a sample index: exact in a 32-bit float file. */
float rampValue (int channel, int index)
{
    return (channel == 0 ? 1.0f : -1.0f) * (float) (index + 1) / 4096.0f;
}

/** Writes a 32-bit float WAV file with `numChannels` channels made by `valueAt`. */
void writeWav (const juce::File& file, double sampleRate, int numChannels, int numSamples,
               const std::function<float (int, int)>& valueAt)
{
    juce::AudioSampleBuffer audio (numChannels, numSamples);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            audio.setSample (c, i, valueAt (c, i));

    file.deleteFile();
    std::unique_ptr<juce::OutputStream> out (file.createOutputStream());
    ASSERT_NE (out, nullptr);

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (out.get(), sampleRate, (unsigned int) numChannels, 32, {}, 0));
    ASSERT_NE (writer, nullptr);
    out.release();
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, numSamples));
}

/** A running looper at gain 1 whose gain chain holds an envelope that keeps every started voice
    at 1 until the sample ends or the test releases it. Files are written into the temporary
    project's audio-file folder and loaded through the project's pool.
*/
struct LooperTest : public ::testing::Test
{
    void SetUp() override
    {
        startAudio (mc);
        looper = std::make_unique<AudioLooper> (&mc, "Audio Loop Player1", 8);
        looper->getGainChain()->getHandler()->add (new TestEnvelope (&mc, "Env", Modulation::GainMode), nullptr);
        looper->setInternalAttribute (ModulatorSynth::Gain, 1.0f);
    }

    void TearDown() override
    {
        looper.reset();
        EXPECT_TRUE (waitForQueuedDeletions());
    }

    void prepare (double rate, int newBlockSize)
    {
        sampleRate = rate;
        blockSize = newBlockSize;
        looper->prepareToPlay (sampleRate, blockSize);
    }

    /** Writes a ramp file and loads it into the looper. */
    void loadRamp (const juce::String& name, double fileRate, int numSamples, int numChannels = 2)
    {
        writeWav (audioFiles.getChildFile (name), fileRate, numChannels, numSamples, rampValue);
        load (name);
    }

    void load (const juce::String& name)
    {
        looper->getAudioBuffer().fromBase64String ("{AUDIO_FILES}" + name);
    }

    void setRanges (juce::Range<int> range, juce::Range<int> loop)
    {
        auto& buffer = looper->getAudioBuffer();
        buffer.setRange (range);
        SimpleReadWriteLock::ScopedWriteLock sl (buffer.getDataLock());
        buffer.loopRange = loop;
    }

    juce::AudioSampleBuffer render (std::initializer_list<QuorEvent> events = {})
    {
        EventBuffer b;

        for (const auto& e : events)
            b.addEvent (e);

        juce::AudioSampleBuffer out (2, blockSize);
        out.clear();
        looper->renderNextBlock (out, b);
        mc.advanceUptime (blockSize, sampleRate);
        return out;
    }

    /** Renders `numBlocks` blocks from a note-on at sample 0 into one buffer. */
    juce::AudioSampleBuffer renderNote (int numBlocks, int note = 60)
    {
        juce::AudioSampleBuffer all (2, numBlocks * blockSize);

        for (int i = 0; i < numBlocks; ++i)
        {
            const auto block = i == 0 ? render ({ makeNoteOn (note, 127, 0, 1) }) : render();

            for (int c = 0; c < 2; ++c)
                all.copyFrom (c, i * blockSize, block, c, 0, blockSize);
        }

        return all;
    }

    AudioLooperVoice* voice (int index) const
    {
        return static_cast<AudioLooperVoice*> (looper->getVoice (index));
    }

    TemporaryAppData appData;
    SettingsTestController mc;
    juce::File audioFiles = FrontendHandler::getAudioFilesDirectory();
    std::unique_ptr<AudioLooper> looper;
    double sampleRate = 44100.0;
    int blockSize = 256;
};

//==============================================================================
TEST_F (LooperTest, PlaysTheRangeOnceAndFreesTheVoiceWhenLoopIsOff)
{
    prepare (44100.0, 256);
    loadRamp ("once.wav", 44100.0, 600);

    const auto out = renderNote (4);

    // The voice ends when fewer than two samples remain: sample 598 is the last one read.
    for (int i = 0; i < 599; ++i)
        ASSERT_EQ (out.getSample (0, i), rampValue (0, i)) << i;

    for (int i = 599; i < out.getNumSamples(); ++i)
        ASSERT_EQ (out.getSample (0, i), 0.0f) << i;

    EXPECT_EQ (out.getSample (1, 100), rampValue (1, 100));
    EXPECT_EQ (looper->getNumActiveVoices(), 0);
    EXPECT_FALSE (voice (0)->isActive());
}

TEST_F (LooperTest, ReadsLoopsAndReversedRangesAtTheExpectedIndices)
{
    struct Case
    {
        const char* name;
        juce::Range<int> range, loop;
        bool reversed;
        std::function<int (int)> indexAt;   // file index for output sample n
    };

    const Case cases[] = {
        { "loop inside the range", { 0, 1000 }, { 200, 400 }, false,
          [] (int n) { return n < 400 ? n : 200 + (n - 200) % 200; } },
        { "empty loop loops the range", { 0, 300 }, { 0, 0 }, false,
          [] (int n) { return n % 300; } },
        { "loop beyond the range loops the range", { 100, 400 }, { 500, 600 }, false,
          [] (int n) { return 100 + n % 300; } },
        { "loop relative to a shifted range", { 100, 700 }, { 300, 500 }, false,
          [] (int n) { return 100 + (n < 400 ? n : 200 + (n - 200) % 200); } },
        { "reversed loop counts back from the range end", { 0, 1000 }, { 200, 400 }, true,
          [] (int n) { return 999 - n % 200; } },
        { "reversed whole range", { 0, 300 }, { 0, 0 }, true,
          [] (int n) { return 299 - n % 300; } },
    };

    prepare (44100.0, 256);
    loadRamp ("loop.wav", 44100.0, 1000);
    looper->setInternalAttribute (AudioLooper::LoopEnabled, 1.0f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setRanges (c.range, c.loop);
        looper->setInternalAttribute (AudioLooper::Reversed, c.reversed ? 1.0f : 0.0f);

        const auto out = renderNote (8);

        for (int n = 0; n < out.getNumSamples(); ++n)
            ASSERT_EQ (out.getSample (0, n), rampValue (0, c.indexAt (n))) << "output sample " << n;

        EXPECT_EQ (looper->getNumActiveVoices(), 1) << "a looping voice only ends through the base";
        looper->resetAllVoices();
    }
}

TEST_F (LooperTest, PlaysOnceWhenTheLoopClipsToNothing)
{
    prepare (44100.0, 256);
    loadRamp ("clipped.wav", 44100.0, 1000);
    looper->setInternalAttribute (AudioLooper::LoopEnabled, 1.0f);

    // The loop ends before the range starts: no length to wrap by.
    setRanges ({ 500, 1000 }, { 100, 300 });

    for (bool isReversed : { false, true })
    {
        looper->setInternalAttribute (AudioLooper::Reversed, isReversed ? 1.0f : 0.0f);
        const auto out = renderNote (4);

        EXPECT_EQ (out.getSample (0, 0), rampValue (0, isReversed ? 999 : 500));
        EXPECT_EQ (out.getSample (0, 600), 0.0f);
        EXPECT_EQ (looper->getNumActiveVoices(), 0) << (isReversed ? "reversed" : "forward");
    }
}

TEST_F (LooperTest, RepitchesBySemitonesAroundTheRootNoteAndByTheRates)
{
    struct Case
    {
        double fileRate, moduleRate;
        bool tracking;
        int note;
        double globalSemitones, expectedDelta;
    };

    const Case cases[] = {
        { 44100.0, 44100.0, true, 60, 0.0, 1.0 },
        { 44100.0, 44100.0, true, 61, 0.0, std::pow (2.0, 1.0 / 12.0) },
        { 44100.0, 44100.0, true, 72, 0.0, 2.0 },
        { 44100.0, 44100.0, true, 53, 0.0, std::pow (2.0, -7.0 / 12.0) },
        { 44100.0, 44100.0, false, 72, 0.0, 1.0 },
        { 22050.0, 44100.0, true, 60, 0.0, 0.5 },
        { 48000.0, 44100.0, false, 30, 0.0, 48000.0 / 44100.0 },
        { 44100.0, 44100.0, true, 60, 12.0, 2.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "file " << c.fileRate << " module " << c.moduleRate << " note " << c.note);

        prepare (c.moduleRate, 256);
        loadRamp (juce::String ((int) c.fileRate) + ".wav", c.fileRate, 20000);
        looper->setInternalAttribute (AudioLooper::PitchTracking, c.tracking ? 1.0f : 0.0f);
        looper->setInternalAttribute (AudioLooper::RootNote, 60.0f);
        mc.setGlobalPitchFactor (c.globalSemitones);

        render ({ makeNoteOn (c.note, 127, 0, 1) });

        auto* v = voice (0);
        ASSERT_TRUE (v->isActive());
        EXPECT_NEAR (v->getBasePitchDelta(), c.expectedDelta, 1.0e-12);
        EXPECT_NEAR (v->getUptime(), 256 * c.expectedDelta, 1.0e-6);

        looper->resetAllVoices();
        looper->getAudioBuffer().fromBase64String ({});
    }
}

TEST_F (LooperTest, StartsNotesAtRandomOffsetsWithinTheSampleStartModulation)
{
    prepare (44100.0, 256);
    loadRamp ("start.wav", 44100.0, 20000);
    looper->setInternalAttribute (AudioLooper::LoopEnabled, 1.0f);
    looper->setInternalAttribute (AudioLooper::SampleStartMod, 100.0f);

    std::set<int> offsets;

    for (int i = 0; i < 24; ++i)
    {
        render ({ makeNoteOn (60, 127, 0, i + 1) });
        const auto offset = voice (0)->getUptime() - 256.0;

        EXPECT_GE (offset, 0.0);
        EXPECT_LT (offset, 4410.0);
        offsets.insert ((int) offset);
        looper->resetAllVoices();
    }

    EXPECT_GT (offsets.size(), 12u) << "the offsets are drawn at random";
}

TEST_F (LooperTest, PlaysSilenceAndStaysQuietWhenItsFileIsMissing)
{
    prepare (44100.0, 256);

    // As the product stores it: an absolute path from the machine it was made on.
    const auto missing = appData.base.getChildFile ("Users/someone/Music/Loop.wav").getFullPathName();
    EXPECT_FALSE (looper->getAudioBuffer().fromBase64String (missing));

    EXPECT_EQ (looper->getAudioBuffer().getNumSamples(), 0);
    EXPECT_EQ (looper->getAudioBuffer().toBase64String(), missing) << "a saved state still names the file";

    looper->setInternalAttribute (AudioLooper::LoopEnabled, 1.0f);
    const auto out = render ({ makeNoteOn (60, 127, 0, 1) });

    EXPECT_EQ (out.getMagnitude (0, 256), 0.0f);
    EXPECT_EQ (looper->getNumActiveVoices(), 0);
    EXPECT_EQ (voice (0)->getBasePitchDelta(), 0.0);
}

//==============================================================================
TEST_F (LooperTest, DerivesTheFileTempoFromItsLengthAndCapsTheTempoRatio)
{
    struct Case
    {
        int syncMode;
        double hostBpm, expectedFileBpm, expectedRatio;
    };

    // A two-second file: four quarters at 120 BPM.
    const Case cases[] = {
        { 4, 120.0, 120.0, 1.0 },
        { 4, 150.0, 120.0, 1.25 },
        { 4, 300.0, 120.0, 2.0 },
        { 5, 120.0, 240.0, 0.5 },
        { 0, 120.0, 30.0, 2.0 },
        { 2, 60.0, 30.0, 2.0 },
        { 9, 960.0, 1920.0, 0.5 },
    };

    prepare (44100.0, 256);
    loadRamp ("two_seconds.wav", 44100.0, 88200, 1);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "mode " << c.syncMode << " at " << c.hostBpm);
        looper->getSyncer().tempoChanged (c.hostBpm);
        looper->setInternalAttribute (AudioLooper::SyncMode, (float) c.syncMode);

        EXPECT_DOUBLE_EQ (looper->getSyncer().fileBpm.load(), c.expectedFileBpm);
        EXPECT_DOUBLE_EQ (looper->getSyncer().getTempoRatio (1.0), c.expectedRatio);
        EXPECT_DOUBLE_EQ (looper->getSyncer().numSamples.load(), 88200.0);
    }
}

TEST_F (LooperTest, PicksThePowerOfTwoQuarterCountNearestTheHostTempoWhenNoneIsSet)
{
    // Built in mode 1 without a quarter count: a two-second file is 4 quarters at 120 BPM,
    // 2 at 60 and 8 at 240 (6.67 quarters at 200 rounds to 8 in the log domain).
    const std::pair<double, double> cases[] = { { 120.0, 4.0 }, { 60.0, 2.0 }, { 240.0, 8.0 }, { 200.0, 8.0 } };

    prepare (44100.0, 256);
    loadRamp ("two_seconds.wav", 44100.0, 88200, 1);

    for (const auto& [bpm, quarters] : cases)
    {
        looper->getSyncer().tempoChanged (bpm);
        looper->refreshSyncState();

        EXPECT_DOUBLE_EQ (looper->getSyncer().numQuarters.load(), quarters) << bpm;
        EXPECT_DOUBLE_EQ (looper->getSyncer().fileBpm.load(), 60.0 / (2.0 / quarters)) << bpm;
    }
}

TEST_F (LooperTest, TurnsStretchingAndTempoListeningOnAndOffWithTheSyncMode)
{
    prepare (44100.0, 256);
    loadRamp ("two_seconds.wav", 44100.0, 88200, 1);

    auto engineCount = [this]
    {
        int n = 0;

        for (int i = 0; i < looper->getNumVoices(); ++i)
            n += voice (i)->getStretcher().isEnabled() ? 1 : 0;

        return n;
    };

    EXPECT_EQ (engineCount(), 0) << "built in mode 1";
    EXPECT_FALSE (mc.isTempoListenerRegistered (&looper->getSyncer()));

    looper->setInternalAttribute (AudioLooper::SyncMode, 9.0f);
    EXPECT_EQ (engineCount(), looper->getNumVoices());
    EXPECT_TRUE (mc.isTempoListenerRegistered (&looper->getSyncer()));
    EXPECT_EQ (looper->getNumQuarters(), 64.0);

    looper->setInternalAttribute (AudioLooper::SyncMode, 1.0f);
    EXPECT_EQ (engineCount(), 0);
    EXPECT_FALSE (mc.isTempoListenerRegistered (&looper->getSyncer()));
    EXPECT_EQ (looper->getNumQuarters(), 64.0);
}

TEST_F (LooperTest, StretchedPlaybackOfARangeShorterThanABlockStaysInsideTheRange)
{
    struct Case
    {
        double fileRate;
        int rangeLength;
        double hostBpm;
    };

    const Case cases[] = { { 44100.0, 100, 120.0 }, { 44100.0, 1, 240.0 }, { 22050.0, 300, 60.0 }, { 96000.0, 700, 200.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "range " << c.rangeLength << " at " << c.fileRate);
        prepare (44100.0, 512);
        loadRamp ("short.wav", c.fileRate, 2000);
        setRanges ({ 2000 - c.rangeLength, 2000 }, {});
        looper->setInternalAttribute (AudioLooper::LoopEnabled, 1.0f);
        looper->getSyncer().tempoChanged (c.hostBpm);
        looper->setInternalAttribute (AudioLooper::SyncMode, 4.0f);

        const auto out = renderNote (6);

        for (int i = 0; i < out.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (out.getSample (0, i)));

        EXPECT_GE (voice (0)->getUptime(), 0.0);
        EXPECT_LE (voice (0)->getUptime(), (double) c.rangeLength);

        looper->resetAllVoices();
        looper->setInternalAttribute (AudioLooper::SyncMode, 1.0f);
        looper->getAudioBuffer().fromBase64String ({});
    }
}

TEST_F (LooperTest, KeepsRenderingStretchedVoicesWhileTheSyncStateIsRefreshed)
{
    prepare (44100.0, 256);
    loadRamp ("refresh.wav", 48000.0, 48000);
    looper->setInternalAttribute (AudioLooper::LoopEnabled, 1.0f);
    looper->setInternalAttribute (AudioLooper::SyncMode, 3.0f);
    render ({ makeNoteOn (60, 127, 0, 1), makeNoteOn (64, 127, 0, 2) });

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };

    // Renders as the block processing does: under the controller's audio lock.
    std::thread audio ([&]
    {
        while (! stop.load())
        {
            const juce::ScopedLock sl (mc.getLock());
            render();
            ++blocks;
        }
    });

    // Refreshes until both sides have had many turns, within a bound.
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + 20000.0;
    int refreshes = 0;

    while ((refreshes < 200 || blocks.load() < 200) && juce::Time::getMillisecondCounterHiRes() < deadline)
    {
        looper->setInternalAttribute (AudioLooper::SyncMode, (float) (3 + refreshes % 2));
        ++refreshes;

        if (blocks.load() == 0)
            std::this_thread::yield();
    }

    stop = true;
    audio.join();

    EXPECT_GE (blocks.load(), 200);
    EXPECT_GE (refreshes, 200);
    EXPECT_EQ (looper->getResampleBufferSize(), 8 * 256);
    EXPECT_DOUBLE_EQ (looper->getResampleRatio(), 44100.0 / 48000.0);
}

//==============================================================================
TEST_F (LooperTest, DetectsTheRootNoteFromTheFilesOwnRate)
{
    const std::pair<double, double> rates[] = { { 44100.0, 44100.0 }, { 22050.0, 48000.0 }, { 96000.0, 44100.0 } };

    for (const auto& [fileRate, moduleRate] : rates)
    {
        SCOPED_TRACE (testing::Message() << "file " << fileRate << " module " << moduleRate);
        prepare (moduleRate, 256);
        looper->setInternalAttribute (AudioLooper::PitchTracking, 1.0f);
        looper->setInternalAttribute (AudioLooper::RootNote, 64.0f);

        const auto name = "sine" + juce::String ((int) fileRate) + ".wav";
        writeWav (audioFiles.getChildFile (name), fileRate, 1, (int) fileRate / 2, [fileRate] (int, int i)
        {
            return 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 261.6 * i / fileRate);
        });

        load (name);
        EXPECT_EQ (looper->getRootNote(), 60);
    }
}

TEST_F (LooperTest, LeavesTheRootNoteWhenTrackingIsOffOrNoPitchIsFound)
{
    prepare (44100.0, 256);
    looper->setInternalAttribute (AudioLooper::RootNote, 64.0f);

    writeWav (audioFiles.getChildFile ("sine.wav"), 44100.0, 1, 22050, [] (int, int i)
    {
        return 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 261.6 * i / 44100.0);
    });

    load ("sine.wav");
    EXPECT_EQ (looper->getRootNote(), 64) << "tracking off";

    looper->setInternalAttribute (AudioLooper::PitchTracking, 1.0f);
    writeWav (audioFiles.getChildFile ("silence.wav"), 44100.0, 1, 22050, [] (int, int) { return 0.0f; });
    load ("silence.wav");
    EXPECT_EQ (looper->getRootNote(), 64) << "silence has no pitch";
}

//==============================================================================
TEST_F (LooperTest, StoresAttributesAsTheirTypesAndReportsDefaults)
{
    struct Case
    {
        int index;
        float set, expected, defaultValue;
    };

    const Case cases[] = {
        { AudioLooper::SyncMode, 5.7f, 5.0f, 0.0f },
        { AudioLooper::LoopEnabled, 0.6f, 1.0f, 1.0f },
        { AudioLooper::LoopEnabled, 0.5f, 0.0f, 1.0f },
        { AudioLooper::PitchTracking, 1.0f, 1.0f, 0.0f },
        { AudioLooper::RootNote, 200.0f, 200.0f, 64.0f },
        { AudioLooper::RootNote, 59.9f, 59.0f, 64.0f },
        { AudioLooper::SampleStartMod, -20.0f, 0.0f, 0.0f },
        { AudioLooper::SampleStartMod, 250.9f, 250.0f, 0.0f },
        { AudioLooper::Reversed, 0.51f, 1.0f, 0.0f },
    };

    // The built state is not the reported default.
    EXPECT_EQ (looper->getAttribute (AudioLooper::SyncMode), 1.0f);
    EXPECT_EQ (looper->getAttribute (AudioLooper::LoopEnabled), 0.0f);
    EXPECT_EQ (looper->getAttribute (AudioLooper::RootNote), 64.0f);

    for (const auto& c : cases)
    {
        looper->setInternalAttribute (c.index, c.set);
        EXPECT_EQ (looper->getAttribute (c.index), c.expected) << looper->getIdentifierForParameterIndex (c.index).toString();
        EXPECT_EQ (looper->getDefaultValue (c.index), c.defaultValue);
    }

    looper->setInternalAttribute (10, 3.0f);
    EXPECT_EQ (looper->getAttribute (10), -1.0f);
    EXPECT_EQ (looper->getDefaultValue (10), -1.0f);
    EXPECT_EQ (looper->getNumParameters(), 10);

    const auto doc = looper->createDocumentation();
    ASSERT_EQ (doc->parameters.size(), 10u);
    EXPECT_EQ (doc->title, "Audio Loop Player");
    EXPECT_EQ (doc->parameters[8].displayName, "Sample Start modulation");
    EXPECT_EQ (doc->parameters[6].description, "Repitches the sample based on the note and the root note.");
}

TEST_F (LooperTest, RestoresItsAttributesFileAndRangesFromItsExportedState)
{
    prepare (44100.0, 256);
    loadRamp ("state.wav", 44100.0, 2000);
    setRanges ({ 100, 1500 }, { 300, 900 });

    const std::pair<int, float> values[] = {
        { AudioLooper::SyncMode, 6.0f }, { AudioLooper::LoopEnabled, 1.0f }, { AudioLooper::PitchTracking, 1.0f },
        { AudioLooper::RootNote, 48.0f }, { AudioLooper::SampleStartMod, 40.0f }, { AudioLooper::Reversed, 1.0f }
    };

    for (const auto& [index, value] : values)
        looper->setInternalAttribute (index, value);

    const auto state = looper->exportAsValueTree();
    EXPECT_EQ (state.getProperty ("FileName").toString(), looper->getAudioBuffer().toBase64String());
    EXPECT_EQ ((int) state.getProperty ("min"), 100);
    EXPECT_EQ ((int) state.getProperty ("loopEnd"), 900);

    AudioLooper restored (&mc, "Audio Loop Player2", 4);
    restored.prepareToPlay (44100.0, 256);
    restored.restoreFromValueTree (state);

    for (const auto& [index, value] : values)
        EXPECT_EQ (restored.getAttribute (index), value) << index;

    EXPECT_EQ (restored.getRootNote(), 48) << "the stored root note wins over a detected one";
    EXPECT_EQ (restored.getAudioBuffer().currentRange, juce::Range<int> (100, 1500));
    EXPECT_EQ (restored.getAudioBuffer().loopRange, juce::Range<int> (300, 900));
    EXPECT_EQ (restored.getNumQuarters(), 16.0);

    // Keys that are missing restore 0, not the defaults.
    juce::ValueTree bare ("Processor");
    bare.setProperty ("FileName", state.getProperty ("FileName"), nullptr);
    restored.restoreFromValueTree (bare);

    for (const auto& [index, value] : values)
        EXPECT_EQ (restored.getAttribute (index), 0.0f) << index;

    EXPECT_EQ (restored.getNumQuarters(), 1.0) << "sync mode 0 stretches to one quarter";
}

} // namespace
