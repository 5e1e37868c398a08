#include "core/controller/SampleManager.h"
#include "core/module_model/ProcessorWithExternalData.h"
#include "resources/ExpansionHandler.h"
#include "resources/FrontendHandler.h"
#include "resources/PoolCollection.h"
#include "resources/PooledAudioFileDataProvider.h"
#include "resources/SharedPoolBase.h"
#include "TemporaryAppData.h"
#include "TestController.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{
using quor::MultiChannelAudioBuffer;
using quor::PooledAudioFileDataProvider;

constexpr int numTestSamples = 3000;

float sampleValue (int channel, int sample)
{
    return static_cast<float> ((sample * (channel + 3)) % 200 - 100) / 256.0f;
}

/** Writes a two-channel 24-bit WAV at 48 kHz with a sampler loop from 1000 to 1999. */
void writeLoopedWav (const juce::File& file)
{
    juce::StringPairArray metadata;
    metadata.set ("NumSampleLoops", "1");
    metadata.set ("Loop0Start", "1000");
    metadata.set ("Loop0End", "1999");

    juce::AudioBuffer<float> audio (2, numTestSamples);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < numTestSamples; ++i)
            audio.setSample (c, i, sampleValue (c, i));

    file.deleteFile();
    std::unique_ptr<juce::OutputStream> out (file.createOutputStream());
    ASSERT_NE (out, nullptr);

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (out.get(), 48000.0, 2, 24, metadata, 0));
    ASSERT_NE (writer, nullptr);
    out.release();
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, numTestSamples));
}

void expectLoadedFile (const juce::AudioBuffer<float>& audio)
{
    ASSERT_EQ (audio.getNumChannels(), 2);
    ASSERT_EQ (audio.getNumSamples(), numTestSamples);

    for (int i : { 0, 999, 1000, 2999 })
        for (int c : { 0, 1 })
            EXPECT_NEAR (audio.getSample (c, i), sampleValue (c, i), 1.0e-6f) << "channel " << c << " sample " << i;
}

struct PooledAudioFileDataProviderTest : public ::testing::Test
{
    PooledAudioFileDataProviderTest()
    {
        writeLoopedWav (audioFiles.getChildFile ("a.wav"));
    }

    quor::AudioSampleBufferPool& projectPool()
    {
        return *mc.getSampleManager().getProjectHandler().getPoolCollection()->getAudioFilePool();
    }

    // The application-data folder must be in place before the controller builds its handlers.
    quor::test::TemporaryAppData appData;
    quor::test::TestController mc;
    juce::File audioFiles = quor::FrontendHandler::getAudioFilesDirectory();
    juce::ReferenceCountedObjectPtr<PooledAudioFileDataProvider> provider { new PooledAudioFileDataProvider (&mc) };
};

//==============================================================================
TEST_F (PooledAudioFileDataProviderTest, LoadsAudioFilesThroughTheProjectPoolWithRateAndLoop)
{
    ASSERT_EQ (audioFiles, appData.base.getChildFile ("Quendrivale/Tavoranth/AudioFiles"));

    const auto loaded = provider->loadFile ("{AUDIO_FILES}a.wav");

    ASSERT_NE (loaded, nullptr);
    EXPECT_TRUE (loaded->r.wasOk());
    EXPECT_EQ (loaded->reference, quor::PoolHelpers::Reference (&mc, "{AUDIO_FILES}a.wav", quor::FileHandlerBase::AudioFiles).getText());
    EXPECT_EQ (loaded->sampleRate, 48000.0);
    EXPECT_EQ (loaded->loopRange, juce::Range<int> (1000, 2000));
    expectLoadedFile (loaded->buffer);

    const auto again = provider->loadFile ("{AUDIO_FILES}a.wav");
    ASSERT_NE (again, nullptr);
    EXPECT_NE (again.get(), loaded.get()) << "every load hands out a sample reference of its own";
}

TEST_F (PooledAudioFileDataProviderTest, ServesTheEntryThatThePoolHoldsInsteadOfRereadingTheFile)
{
    const quor::PoolHelpers::Reference ref (&mc, "{AUDIO_FILES}a.wav", quor::FileHandlerBase::AudioFiles);
    const auto held = projectPool().loadFromReference (ref, quor::PoolHelpers::LoadStrong);
    ASSERT_NE (held.get(), nullptr);

    const auto file = audioFiles.getChildFile ("a.wav");
    ASSERT_TRUE (file.replaceWithText ("no longer audio"));

    const auto loaded = provider->loadFile ("{AUDIO_FILES}a.wav");
    ASSERT_NE (loaded, nullptr);
    expectLoadedFile (loaded->buffer);
    EXPECT_EQ (loaded->loopRange, juce::Range<int> (1000, 2000));
}

TEST_F (PooledAudioFileDataProviderTest, GivesNothingForAnEmptyOrMissingReference)
{
    EXPECT_EQ (provider->loadFile ({}), nullptr);
    EXPECT_EQ (provider->loadFile ("{AUDIO_FILES}missing.wav"), nullptr);
    EXPECT_EQ (provider->loadFile (audioFiles.getChildFile ("missing.wav").getFullPathName()), nullptr);
    EXPECT_EQ (projectPool().getNumLoadedFiles(), 0);
}

TEST_F (PooledAudioFileDataProviderTest, ParsesOnlyReferencesThatNameAFile)
{
    struct Case { const char* text; juce::String path; };

    const Case cases[] = {
        { "", {} },
        { "{PROJECT_FOLDER}a.wav", {} },
        { "{AUDIO_FILES}a.wav", audioFiles.getChildFile ("a.wav").getFullPathName() },
    };

    for (const auto& c : cases)
        EXPECT_EQ (provider->parseFileReference (c.text), c.path) << c.text;
}

TEST_F (PooledAudioFileDataProviderTest, UsesTheRootFolderOnlyWhileItExists)
{
    EXPECT_EQ (provider->getRootDirectory(), audioFiles) << "no folder set, no load: the project's AudioFiles folder";

    const auto own = appData.makeFolder ("own root");
    provider->setRootDirectory (own);
    EXPECT_EQ (provider->getRootDirectory(), own);

    provider->setRootDirectory (appData.base.getChildFile ("does not exist"));
    ASSERT_NE (provider->loadFile ("{AUDIO_FILES}a.wav"), nullptr);
    EXPECT_EQ (provider->getRootDirectory(), audioFiles) << "a missing folder falls back to the handler of the last load";
}

TEST_F (PooledAudioFileDataProviderTest, LoadsFromTheExpansionThatTheReferenceNames)
{
    auto& expansions = mc.getExpansionHandler();
    expansions.setExpansionType<quor::Expansion>();

    const auto folder = expansions.getExpansionFolder().getChildFile ("Drums.pack");
    ASSERT_TRUE (folder.getChildFile ("AudioFiles").createDirectory());
    ASSERT_TRUE (folder.getChildFile ("expansion_info.xml").replaceWithText ("<ExpansionInfo Name=\"Drums\"/>"));
    writeLoopedWav (folder.getChildFile ("AudioFiles/b.wav"));
    ASSERT_TRUE (expansions.scanExpansionFolder());

    auto* drums = expansions.getExpansionForReference ("{EXP::Drums}b.wav");
    ASSERT_NE (drums, nullptr);
    const auto drumsAudioFiles = drums->getSubDirectory (quor::FileHandlerBase::AudioFiles);
    ASSERT_NE (drumsAudioFiles, audioFiles);

    // Before any load a provider follows the current expansion.
    expansions.setCurrentExpansion (drums, juce::sendNotificationSync);
    EXPECT_EQ (juce::ReferenceCountedObjectPtr<PooledAudioFileDataProvider> (new PooledAudioFileDataProvider (&mc))->getRootDirectory(),
               drumsAudioFiles);
    expansions.setCurrentExpansion (nullptr, juce::sendNotificationSync);

    const auto held = drums->getPoolCollection()->getAudioFilePool()->loadFromReference (
        quor::PoolHelpers::Reference (&mc, "{EXP::Drums}b.wav", quor::FileHandlerBase::AudioFiles), quor::PoolHelpers::LoadStrong);
    ASSERT_NE (held.get(), nullptr);

    const auto loaded = provider->loadFile ("{EXP::Drums}b.wav");
    ASSERT_NE (loaded, nullptr);
    EXPECT_EQ (loaded->sampleRate, 48000.0);
    EXPECT_EQ (loaded->loopRange, juce::Range<int> (1000, 2000));
    expectLoadedFile (loaded->buffer);
    EXPECT_EQ (projectPool().getNumLoadedFiles(), 0);
    EXPECT_EQ (provider->getRootDirectory(), drumsAudioFiles) << "the handler of the last load";

    ASSERT_NE (provider->loadFile ("{AUDIO_FILES}a.wav"), nullptr);
    EXPECT_EQ (provider->getRootDirectory(), audioFiles);
}

TEST_F (PooledAudioFileDataProviderTest, ModuleSlotsLoadThroughAProviderOfTheirOwn)
{
    quor::ProcessorWithSingleStaticExternalData module (&mc, bral::ExternalData::DataType::AudioFile, 2);
    auto& slot = *module.getAudioFile (0);

    auto* slotProvider = dynamic_cast<PooledAudioFileDataProvider*> (slot.getProvider().get());
    ASSERT_NE (slotProvider, nullptr);
    EXPECT_EQ (slotProvider->getMainController(), &mc);
    EXPECT_NE (module.getAudioFile (1)->getProvider().get(), slotProvider);

    EXPECT_TRUE (slot.fromBase64String ("{AUDIO_FILES}a.wav"));
    EXPECT_EQ (slot.getSampleRate(), 48000.0);
    EXPECT_EQ (slot.currentRange, juce::Range<int> (0, numTestSamples));
    EXPECT_EQ (slot.loopRange, juce::Range<int> (1000, 2000));
    EXPECT_EQ (slot.getNumSamples(), numTestSamples);

    EXPECT_FALSE (slot.fromBase64String ("{AUDIO_FILES}missing.wav"));
    EXPECT_EQ (slot.getNumSamples(), 0);
    EXPECT_EQ (slot.loopRange, juce::Range<int>());
    EXPECT_EQ (slot.toBase64String(), "{AUDIO_FILES}missing.wav") << "a missing file keeps its name for the saved state";

    EXPECT_FALSE (quor::ProcessorWithSingleStaticExternalData (nullptr, bral::ExternalData::DataType::AudioFile, 1)
                      .getAudioFile (0)->getProvider() != nullptr) << "no controller, no provider";
}

} // namespace
