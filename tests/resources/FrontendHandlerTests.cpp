#include "core/controller/CodeHandler.h"
#include "core/controller/SampleManager.h"
#include "resources/FrontendHandler.h"
#include "TemporaryAppData.h"
#include "TestController.h"

#include <gtest/gtest.h>

namespace
{
    using quor::FileHandlerBase;
    using quor::FrontendHandler;

    struct FrontendHandlerFixture : public ::testing::Test
    {
        quor::test::TemporaryAppData appData;
        quor::test::TestController mc;
        FrontendHandler& handler = mc.getSampleManager().getProjectHandler();

        juce::File linkFile() const     { return FileHandlerBase::getLinkFile (FrontendHandler::getAppDataDirectory()); }

        juce::String console()
        {
            mc.getConsoleHandler().handleAsyncUpdate();
            return mc.getConsoleHandler().getConsoleData().getAllContent();
        }
    };

    /** The product's "Networks" data: one stored network with a child node of its own. */
    juce::ValueTree makeNetworks()
    {
        juce::ValueTree network ("Network", { { "ID", "VidedozUZ" } });
        network.appendChild (juce::ValueTree ("Node", { { "FactoryPath", "container.multi" }, { "ID", "VidedozUZ" } }), nullptr);

        juce::ValueTree networks ("Networks");
        networks.appendChild (juce::ValueTree ("Network", { { "ID", "Other" } }), nullptr);
        networks.appendChild (network, nullptr);
        return networks;
    }
}

TEST_F (FrontendHandlerFixture, FindsEmbeddedNetworksByExactIdBeforeTheCompiledLibrary)
{
    const auto networks = makeNetworks();

    struct Case { bool withNetworks; const char* id; const char* expectedFactoryPath; };

    const Case cases[] = {
        { true,  "VidedozUZ", "container.multi" },      // the stored network wins
        { true,  "videdozuz", nullptr },                 // ids compare exactly
        { true,  "Other",     "" },
        { false, "VidedozUZ", "container.chain" },      // the library's item, wrapped in a chain
        { false, "Missing",   nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + (c.withNetworks ? " with networks" : ""));

        handler.setNetworksTree (c.withNetworks ? networks : juce::ValueTree());
        const auto v = handler.getEmbeddedNetwork (c.id);

        if (c.expectedFactoryPath == nullptr)
        {
            EXPECT_FALSE (v.isValid());
            continue;
        }

        ASSERT_TRUE (v.isValid());
        EXPECT_EQ (v.getType(), juce::Identifier ("Network"));
        EXPECT_EQ (v["ID"].toString(), c.id);
        EXPECT_EQ (v.getChild (0)["FactoryPath"].toString(), c.expectedFactoryPath);
    }

    handler.setNetworksTree ({});
    const auto generated = handler.getEmbeddedNetwork ("VidedozUZ");
    ASSERT_EQ (generated.getNumChildren(), 1);
    const auto node = generated.getChild (0);
    EXPECT_EQ (node.getType(), juce::Identifier ("Node"));
    EXPECT_EQ (node.getPropertyName (0), juce::Identifier ("FactoryPath"));
    EXPECT_EQ (node["ID"].toString(), "VidedozUZ");
    EXPECT_EQ (node.getNumChildren(), 0);
}

TEST_F (FrontendHandlerFixture, SampleLocationCreatesTheFolderAndLinksItsExactPath)
{
    const auto folder = appData.base.getChildFile ("new/Samples");

    const auto r = handler.setSampleLocation (folder);

    EXPECT_TRUE (r.wasOk());
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (linkFile().loadFileAsString(), folder.getFullPathName());    // no trailing line feed
    EXPECT_EQ (handler.getSubDirectory (FileHandlerBase::Samples), folder);
}

TEST_F (FrontendHandlerFixture, SampleLocationFailuresAreReportedAndKeepTheOldLink)
{
    const auto old = appData.makeFolder ("old");
    ASSERT_TRUE (handler.setSampleLocation (old).wasOk());

    const auto blocker = appData.base.getChildFile ("file");
    blocker.replaceWithText ("not a folder");

    // A folder that can't be created below a file.
    auto r = handler.setSampleLocation (blocker.getChildFile ("Samples"));
    EXPECT_TRUE (r.failed());
    EXPECT_EQ (linkFile().loadFileAsString(), old.getFullPathName());
    EXPECT_TRUE (console().contains ("can't be created"));

    // A link file that can't be written: a folder that is not empty stands in its place.
    linkFile().deleteFile();
    linkFile().getChildFile ("keep").create();
    r = handler.setSampleLocation (old);
    EXPECT_TRUE (r.failed());
    EXPECT_TRUE (console().contains ("can't be written"));
    linkFile().deleteRecursively();
}
