#include "resources/ExpansionHandler.h"
#include "resources/FrontendHandler.h"
#include "resources/SharedPoolBase.h"
#include "resources/PoolHelpers.h"
#include "TemporaryAppData.h"
#include "TestController.h"

#include <gtest/gtest.h>

#include <optional>

using quor::FileHandlerBase;
using quor::FrontendHandler;
using Reference = quor::PoolHelpers::Reference;

namespace
{
    /** A controller whose application data, project sample folder and expansion folder lie in a
        temporary folder. "$SAMPLES", "$AUDIO" and "$EXPANSIONS" in texts stand for them.
    */
    struct ReferenceFixture : public ::testing::Test
    {
        ReferenceFixture()
        {
            FrontendHandler::writeSampleLocation (samples);

            const auto bass = expansions.getChildFile ("Bass");
            bass.createDirectory();
            bass.getChildFile ("expansion_info.xml").replaceWithText (R"(<?xml version="1.0"?><ExpansionInfo Name="Bass"/>)");
            expansions.getChildFile ("NoInfo").createDirectory();
        }

        juce::String expand (juce::String s) const
        {
            return s.replace ("$SAMPLES", samples.getFullPathName())
                    .replace ("$AUDIO", FrontendHandler::getAudioFilesDirectory().getFullPathName())
                    .replace ("$EXPANSIONS", expansions.getFullPathName());
        }

        quor::test::TemporaryAppData appData;
        const juce::File samples = appData.makeFolder ("samples");
        quor::test::TestController mc;
        const juce::File expansions = mc.getExpansionHandler().getExpansionFolder();
    };

    constexpr const char* same = "=";
}

TEST_F (ReferenceFixture, ResolvesTextsByTypeIntoModeTextFileAndHash)
{
    struct Case
    {
        const char* input;
        FileHandlerBase::SubDirectories type;
        Reference::Mode mode;
        const char* text;           // "=" for the input unchanged
        const char* file;           // empty for no file
        std::optional<std::int64_t> hash;
    };

    using M = Reference::Mode;
    using T = FileHandlerBase::SubDirectories;

    const Case cases[] = {
        { "",                                   T::Images,     M::Invalid,          "",  "", 0 },

        // The embedded images of the product, with the hashes their pool stream stores.
        { "{PROJECT_FOLDER}overlay.png",        T::Images,     M::EmbeddedResource, same, "", 3992629013836452107 },
        { "{PROJECT_FOLDER}logo.png",           T::Images,     M::EmbeddedResource, same, "", -3656082077453087574 },
        { "{PROJECT_FOLDER}subtle_knob.png",    T::Images,     M::EmbeddedResource, same, "", 3672353479062879205 },
        { "{PROJECT_FOLDER}Logo.png",           T::Images,     M::EmbeddedResource, same, "", -3659512910579830006 },
        // Hashed over code points, not UTF-8 bytes (which would give -9073511279653347022).
        { "{PROJECT_FOLDER}Gr\xc3\xb6\xc3\x9f" "e.png", T::Images, M::EmbeddedResource, same, "", -729590708879434732 },

        { "{PROJECT_FOLDER}logo.png",           T::Samples,    M::ProjectFile,      same, "$SAMPLES/logo.png", {} },
        { "{SAMPLE_FOLDER}sub\\a.wav",          T::AudioFiles, M::ProjectFile,      same, "$SAMPLES/sub/a.wav", {} },
        { "{SAMPLE_FOLDER}sub/../ok.wav",       T::AudioFiles, M::ProjectFile,      same, "$SAMPLES/ok.wav", {} },
        { "{SAMPLE_FOLDER}a.wav",               T::Images,     M::Invalid,          "",  "", 0 },
        { "any/map",                            T::SampleMaps, M::EmbeddedResource, same, "", {} },
        { "any/file.wav",                       T::AudioFiles, M::Invalid,          "",  "", 0 },
        { "{AUDIO_FILES}loops/a.wav",           T::AudioFiles, M::AbsoluteFile,     same, "$AUDIO/loops/a.wav", {} },
        { "{AUDIO_FILES}loops/a.wav",           T::Images,     M::Invalid,          "",  "", 0 },
        { "{AUDIO_FILES}loops/a.wav",           T::SampleMaps, M::EmbeddedResource, same, "", {} },

        // Absolute paths.
        { "C:\\x\\a.wav",                       T::AudioFiles, M::AbsoluteFile,     same, "", {} },
        { "C:/x/a.wav",                         T::AudioFiles, M::Invalid,          "",  "", 0 },
        { "/x/a.wav",                           T::Images,     M::AbsoluteFile,     same, "/x/a.wav", {} },
        { "$SAMPLES/x/a.wav",                   T::AudioFiles, M::ProjectFile,      "{SAMPLE_FOLDER}x/a.wav", "$SAMPLES/x/a.wav", {} },
        { "$SAMPLES/x/a.wav",                   T::Images,     M::AbsoluteFile,     same, "$SAMPLES/x/a.wav", {} },
        { "$EXPANSIONS/Bass/AudioFiles/x/y.wav", T::AudioFiles, M::ExpansionFile,   "{EXP::Bass}x/y.wav", "$EXPANSIONS/Bass/AudioFiles/x/y.wav", {} },
        { "$EXPANSIONS/Bass/SampleMaps/m.xml",  T::SampleMaps, M::ExpansionFile,    "{EXP::Bass}m", "$EXPANSIONS/Bass/SampleMaps/m.xml", {} },
        { "$EXPANSIONS/NoInfo/AudioFiles/a.wav", T::AudioFiles, M::ExpansionFile,   "{EXP::}a.wav", "$EXPANSIONS/NoInfo/AudioFiles/a.wav", {} },
        { "{EXP::Bass}y.wav",                   T::AudioFiles, M::Invalid,          "",  "", 0 },

        // Relative parts that would leave their folder.
        { "{SAMPLE_FOLDER}../outside.wav",      T::AudioFiles, M::Invalid,          "",  "", 0 },
        { "{SAMPLE_FOLDER}sub/../../x.wav",     T::AudioFiles, M::Invalid,          "",  "", 0 },
        { "{SAMPLE_FOLDER}/etc/passwd",         T::AudioFiles, M::Invalid,          "",  "", 0 },
        { "{SAMPLE_FOLDER}..\\x.wav",           T::AudioFiles, M::Invalid,          "",  "", 0 },
        { "{PROJECT_FOLDER}../x.wav",           T::Samples,    M::Invalid,          "",  "", 0 },
        { "{AUDIO_FILES}../../x.wav",           T::AudioFiles, M::Invalid,          "",  "", 0 },
    };

    for (const auto& c : cases)
    {
        const auto input = expand (juce::String::fromUTF8 (c.input));
        SCOPED_TRACE (input + " as type " + juce::String ((int) c.type));

        const Reference r (&mc, input, c.type);
        const auto expectedText = juce::String (c.text) == same ? input : expand (c.text);
        const auto expectedFile = juce::String (c.file).isEmpty() ? juce::File() : juce::File (expand (c.file));

        EXPECT_EQ (r.getMode(), c.mode);
        EXPECT_EQ (r.getText(), expectedText);
        EXPECT_EQ (r.getResolvedFile(), expectedFile);
        EXPECT_EQ (r.getType(), c.type);
        EXPECT_EQ (r.getPool(), nullptr);

        if (c.hash.has_value())
        {
            EXPECT_EQ (r.getHash(), *c.hash);
        }
    }
}

TEST_F (ReferenceFixture, AbsoluteFileIsValidOnlyWhileItExistsAsAFile)
{
    const auto wav = samples.getChildFile ("a.wav");
    const Reference r (&mc, wav.getFullPathName(), FileHandlerBase::Images);

    EXPECT_FALSE (r.isValid());
    wav.create();
    EXPECT_TRUE (r.isValid());

    const Reference folder (&mc, samples.getFullPathName(), FileHandlerBase::Images);
    EXPECT_FALSE (folder.isValid());

    // Other modes are valid by their mode alone, whether the file exists or not.
    EXPECT_TRUE (Reference (&mc, "{SAMPLE_FOLDER}missing.wav", FileHandlerBase::AudioFiles).isValid());
}

TEST_F (ReferenceFixture, WithoutProjectSampleFolderSampleTextsAreInvalid)
{
    FrontendHandler::getLinkFile (FrontendHandler::getAppDataDirectory()).deleteFile();

    EXPECT_EQ (Reference (&mc, "{SAMPLE_FOLDER}a.wav", FileHandlerBase::AudioFiles).getMode(), Reference::Invalid);
    EXPECT_EQ (Reference (&mc, "{PROJECT_FOLDER}a.wav", FileHandlerBase::Samples).getMode(), Reference::Invalid);
}

TEST (PoolReference, EmbeddedItemKeepsItsIdAndPoolAndMatchesTheResolvedReference)
{
    quor::test::TemporaryAppData appData;
    quor::test::TestController mc;
    quor::AudioSampleBufferPool pool { &mc, nullptr, FileHandlerBase::AudioFiles };

    const Reference embedded (&pool, "{PROJECT_FOLDER}logo.png", FileHandlerBase::Images);

    EXPECT_TRUE (embedded.isEmbedded());
    EXPECT_EQ (embedded.getPool(), &pool);
    EXPECT_EQ (embedded.getResolvedFile(), juce::File());
    EXPECT_EQ (embedded, Reference (&mc, "{PROJECT_FOLDER}logo.png", FileHandlerBase::Images));
    EXPECT_NE (embedded, Reference (&mc, "{PROJECT_FOLDER}Logo.png", FileHandlerBase::Images));

    const Reference none;
    EXPECT_FALSE (none.isValid());
    EXPECT_EQ (none.getHash(), 0);
}
