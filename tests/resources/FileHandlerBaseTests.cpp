#include "core/controller/SampleManager.h"
#include "resources/FrontendHandler.h"
#include "TemporaryAppData.h"
#include "TestController.h"

#include <gtest/gtest.h>

#include <thread>

using quor::FileHandlerBase;
using quor::FrontendHandler;

namespace
{
    struct TestHandler : public FileHandlerBase
    {
        TestHandler (quor::MainController* mc, juce::File rootFolder) : FileHandlerBase (mc), root (std::move (rootFolder)) {}
        juce::File getRootFolder() const override   { return root; }

        const juce::File root;
    };

    /** The questions asked so far, answered from a script. */
    struct ScriptedPrompt
    {
        ScriptedPrompt()
        {
            FileHandlerBase::UserPrompt p;
            p.askOkCancel = [this] (const juce::String& title, const juce::String&, int iconType)
            {
                questions.add (title + " " + juce::String (iconType));
                return answerOk;
            };
            p.chooseDirectory = [this] (const juce::String& title)
            {
                questions.add (title);
                return chosenFolder;
            };
            FileHandlerBase::setUserPrompt (p);
        }

        bool answerOk = false;
        juce::File chosenFolder;
        juce::StringArray questions;
    };

    struct FileHandlerFixture : public ::testing::Test
    {
        juce::File samplesFolder() const            { return handler.root.getChildFile ("Samples"); }
        juce::File linkOf (const juce::File& f) const  { return FileHandlerBase::getLinkFile (f); }

        quor::test::TemporaryAppData appData;
        quor::test::TestController mc;
        TestHandler handler { &mc, appData.makeFolder ("root") };
    };
}

TEST (FileHandlerBase, NamesFoldersAndFiltersByType)
{
    EXPECT_EQ (FileHandlerBase::getIdentifier (FileHandlerBase::AudioFiles), "AudioFiles/");
    EXPECT_EQ (FileHandlerBase::getIdentifier (FileHandlerBase::DspNetworks), "DspNetworks");
    EXPECT_EQ (FileHandlerBase::getIdentifier (13), "");
    EXPECT_EQ (FileHandlerBase::getIdentifier (-1), "");
    EXPECT_EQ (FileHandlerBase::getFileFilter (99), "*.*");
    EXPECT_EQ (FileHandlerBase::getFileFilter (FileHandlerBase::Samples), FileHandlerBase::getFileFilter (FileHandlerBase::AudioFiles));
    EXPECT_EQ (FileHandlerBase::getLinkFileName(), "LinkLinux");
}

TEST (FileHandlerBase, TellsAbsolutePathsOfAnyPlatform)
{
    const std::pair<const char*, bool> cases[] = {
        { "{PROJECT_FOLDER}/x", false }, { "C:\\x", true }, { "C:/x", false }, { "/x", true },
        { "~/x", true }, { "x/y", false }, { "", false }, { "\\x", false },
    };

    for (const auto& [path, expected] : cases)
        EXPECT_EQ (FileHandlerBase::isAbsolutePathOnAnyPlatform (path), expected) << path;
}

TEST_F (FileHandlerFixture, FollowsOnlyValidSampleFolderLinks)
{
    const auto target = appData.makeFolder ("target");
    const auto aFile = appData.base.getChildFile ("file.txt");
    aFile.create();
    samplesFolder().createDirectory();

    struct Case { juce::String linkText; bool followed; };

    const Case cases[] = {
        { target.getFullPathName(),                             true },
        { "  " + target.getFullPathName() + "\r\n",             true },
        { "target",                                             false },
        { "../target",                                          false },
        { "C:\\target",                                         false },
        { "",                                                   false },
        { "{PROJECT_FOLDER}",                                   false },
        { aFile.getFullPathName(),                              false },     // asked, Cancel
        { target.getFullPathName() + "/missing",                false },     // asked, Cancel
    };

    ScriptedPrompt prompt;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.linkText);
        linkOf (samplesFolder()).replaceWithText (c.linkText);

        EXPECT_EQ (handler.resolveSubDirectory (FileHandlerBase::Samples), c.followed ? target : samplesFolder());

        handler.refreshSubDirectories();
        EXPECT_EQ (handler.getSubDirectory (FileHandlerBase::Samples), c.followed ? target : samplesFolder());
        EXPECT_EQ (handler.getSubDirectoryTable()[FileHandlerBase::Samples].isReference, c.followed);
    }

    EXPECT_EQ (prompt.questions, juce::StringArray ({ "Missing Sample Folder 1", "Missing Sample Folder 1",
                                                      "Missing Sample Folder 1", "Missing Sample Folder 1" }));

    // Other folders never follow a link, even to an existing folder.
    const auto images = handler.root.getChildFile ("Images");
    images.createDirectory();
    linkOf (images).replaceWithText (target.getFullPathName());
    EXPECT_EQ (handler.resolveSubDirectory (FileHandlerBase::Images), images);
}

TEST_F (FileHandlerFixture, GlobalSampleFolderLinkNeedsAValidApplicationDataLink)
{
    linkOf (samplesFolder()).create();
    linkOf (samplesFolder()).replaceWithText ("{GLOBAL_SAMPLE_FOLDER}");

    EXPECT_EQ (handler.resolveSubDirectory (FileHandlerBase::Samples), juce::File());

    const auto global = appData.makeFolder ("global");
    FrontendHandler::writeSampleLocation (global);
    EXPECT_EQ (handler.resolveSubDirectory (FileHandlerBase::Samples), global);

    // A link to a folder that has gone since.
    FileHandlerBase::getLinkFile (FrontendHandler::getAppDataDirectory()).replaceWithText (global.getChildFile ("gone").getFullPathName());
    EXPECT_EQ (FrontendHandler::getLinkedSampleFolder(), juce::File());
    EXPECT_FALSE (global.getChildFile ("gone").exists());
}

TEST_F (FileHandlerFixture, MissingLinkTargetIsReplacedByTheChosenFolder)
{
    const auto chosen = appData.makeFolder ("chosen");
    const auto missing = appData.base.getChildFile ("missing");
    linkOf (samplesFolder()).create();
    linkOf (samplesFolder()).replaceWithText (missing.getFullPathName());

    ScriptedPrompt prompt;
    prompt.answerOk = true;

    // OK, then Cancel in the chooser: the link is ignored and left as it is.
    EXPECT_EQ (handler.resolveSubDirectory (FileHandlerBase::Samples), samplesFolder());
    EXPECT_EQ (linkOf (samplesFolder()).loadFileAsString(), missing.getFullPathName());

    // The chosen folder replaces the target in the sample folder's own link; the replace
    // question comes first because a link exists.
    prompt.chosenFolder = chosen;
    prompt.questions.clear();
    EXPECT_EQ (handler.resolveSubDirectory (FileHandlerBase::Samples), chosen);
    EXPECT_EQ (linkOf (samplesFolder()).loadFileAsString(), chosen.getFullPathName());
    EXPECT_EQ (prompt.questions, juce::StringArray ({ "Missing Sample Folder 1",
                                                      "Redirect sample folder to the following location",
                                                      "Already there 2" }));
    EXPECT_FALSE (handler.root.getChildFile ("Images").exists());
}

TEST_F (FileHandlerFixture, WritesLinkFilesOnlyForExistingFoldersAndAsksBeforeReplacing)
{
    const auto first = appData.makeFolder ("first");
    const auto second = appData.makeFolder ("second");
    const auto link = linkOf (samplesFolder());

    ScriptedPrompt prompt;

    FileHandlerBase::writeLinkFile (samplesFolder(), appData.base.getChildFile ("none"));
    EXPECT_FALSE (link.exists());

    handler.redirectSampleFolder (first);
    EXPECT_EQ (link.loadFileAsString(), first.getFullPathName());

    handler.redirectSampleFolder (first);
    EXPECT_TRUE (prompt.questions.isEmpty());

    handler.redirectSampleFolder (second);
    EXPECT_EQ (link.loadFileAsString(), first.getFullPathName());
    EXPECT_EQ (prompt.questions, juce::StringArray ("Already there 2"));

    prompt.answerOk = true;
    handler.redirectSampleFolder (second);
    EXPECT_EQ (link.loadFileAsString(), second.getFullPathName());

    // Off the message thread it replaces without asking.
    prompt.questions.clear();
    std::thread ([&] { handler.redirectSampleFolder (first); }).join();
    EXPECT_EQ (link.loadFileAsString(), first.getFullPathName());
    EXPECT_TRUE (prompt.questions.isEmpty());

    handler.redirectSampleFolder (appData.base.getChildFile ("none"));
    EXPECT_FALSE (link.exists());
}

TEST_F (FileHandlerFixture, BuildsItsTableFromTheRootFolder)
{
    const auto elsewhere = appData.makeFolder ("elsewhere");
    handler.root.getChildFile ("Images").createDirectory();
    ASSERT_TRUE (elsewhere.createSymbolicLink (handler.root.getChildFile ("Scripts"), false));

    handler.refreshSubDirectories();

    ASSERT_EQ (handler.getSubDirectoryTable().size(), 13);
    EXPECT_EQ (handler.getSubDirectory (FileHandlerBase::Images), handler.root.getChildFile ("Images"));
    EXPECT_EQ (handler.getSubDirectory (FileHandlerBase::Scripts).getLinkedTarget(), elsewhere);
    EXPECT_EQ (handler.getSubDirectory (FileHandlerBase::MidiFiles), juce::File());
    EXPECT_EQ (handler.getSubDirectory (FileHandlerBase::numSubDirectories), juce::File());

    handler.addFolder (FileHandlerBase::MidiFiles);
    EXPECT_TRUE (handler.root.getChildFile ("MidiFiles").isDirectory());

    TestHandler rootless (&mc, appData.base.getChildFile ("no root"));
    rootless.refreshSubDirectories();
    EXPECT_TRUE (rootless.getSubDirectoryTable().isEmpty());
    EXPECT_FALSE (rootless.root.exists());
}

TEST_F (FileHandlerFixture, ListsMatchingFilesRecursively)
{
    handler.addFolder (FileHandlerBase::MidiFiles);
    const auto folder = handler.getSubDirectory (FileHandlerBase::MidiFiles);

    for (auto name : { "a.mid", "sub/b.MID", "c.wav", "sub/d.midi" })
        folder.getChildFile (name).create();

    auto files = handler.listFilesInSubDirectory (FileHandlerBase::MidiFiles);
    files.sort();

    EXPECT_EQ (files, juce::Array<juce::File> ({ folder.getChildFile ("a.mid"), folder.getChildFile ("sub/b.MID") }));
    EXPECT_TRUE (handler.listFilesInSubDirectory (FileHandlerBase::Images).isEmpty());
}

TEST_F (FileHandlerFixture, ProjectHandlerKeepsItsFoldersInTheApplicationData)
{
    auto& project = mc.getSampleManager().getProjectHandler();
    const auto appDataFolder = appData.base.getChildFile ("Quendrivale/Tavoranth");

    EXPECT_EQ (project.getRootFolder(), appDataFolder);
    EXPECT_TRUE (appDataFolder.isDirectory());
    EXPECT_EQ (project.getSubDirectory (FileHandlerBase::AudioFiles), appDataFolder.getChildFile ("AudioFiles"));
    EXPECT_TRUE (appDataFolder.getChildFile ("AudioFiles").isDirectory());
    EXPECT_EQ (project.getSubDirectory (FileHandlerBase::UserPresets), appDataFolder.getChildFile ("User Presets"));
    EXPECT_EQ (project.getSubDirectory (FileHandlerBase::Images), juce::File());
    EXPECT_EQ (project.getSubDirectory (FileHandlerBase::Samples), juce::File());

    FrontendHandler::writeSampleLocation (handler.root);
    EXPECT_EQ (project.getSubDirectory (FileHandlerBase::Samples), handler.root);
}
