#include "resources/FrontendHandler.h"

#include "core/controller/ApplicationDataFolders.h"
#include "core/controller/CodeHandler.h"
#include "core/controller/MainController.h"
#include "core/controller/ProjectInfo.h"
#include "dsp_graph/product/ProjectFactory.h"

namespace quor
{

namespace
{
    juce::File createdIfMissing (const juce::File& folder)
    {
        if (! folder.isDirectory())
            folder.createDirectory();

        return folder;
    }
}

FrontendHandler::FrontendHandler (MainController* mc)
    : FileHandlerBase (mc)
{
}

juce::File FrontendHandler::getRootFolder() const
{
    return getAppDataDirectory();
}

juce::File FrontendHandler::getSubDirectory (SubDirectories type) const
{
    switch (type)
    {
        case AudioFiles:    return getAudioFilesDirectory();
        case Samples:       return getLinkedSampleFolder();
        case UserPresets:   return getAppDataDirectory().getChildFile ("User Presets");
        default:            return {};
    }
}

juce::File FrontendHandler::getAppDataDirectory()
{
    return createdIfMissing (getUserApplicationSupportFolder()
                                 .getChildFile (juce::String (ProjectInfo::companyName) + "/" + ProjectInfo::productName));
}

juce::File FrontendHandler::getAudioFilesDirectory()
{
    return createdIfMissing (getAppDataDirectory().getChildFile ("AudioFiles"));
}

juce::File FrontendHandler::getLinkedSampleFolder()
{
    return readLinkTarget (getLinkFile (getAppDataDirectory()));
}

juce::ValueTree FrontendHandler::getEmbeddedNetwork (const juce::String& id)
{
    for (const auto& n : networksTree)
        if (n["ID"].toString() == id)
            return n;

    const auto factory = project::createStaticFactory();

    for (int i = 0; i < factory->getNumNodes(); ++i)
    {
        if (factory->getId (i) == id)
        {
            juce::ValueTree network ("Network");
            network.setProperty ("ID", id, nullptr);

            juce::ValueTree node ("Node");
            node.setProperty ("FactoryPath", "container.chain", nullptr);
            node.setProperty ("ID", id, nullptr);
            network.appendChild (node, nullptr);

            return network;
        }
    }

    return {};
}

juce::Result FrontendHandler::writeSampleLocation (const juce::File& sampleFolder)
{
    if (! sampleFolder.isDirectory())
    {
        const auto created = sampleFolder.createDirectory();

        if (created.failed())
            return juce::Result::fail ("The sample folder " + sampleFolder.getFullPathName() + " can't be created: " + created.getErrorMessage());
    }

    const auto link = getLinkFile (getAppDataDirectory());

    if (! link.replaceWithText (sampleFolder.getFullPathName(), false, false, "\n"))
        return juce::Result::fail ("The sample folder link " + link.getFullPathName() + " can't be written");

    return juce::Result::ok();
}

juce::Result FrontendHandler::setSampleLocation (const juce::File& sampleFolder)
{
    const auto r = writeSampleLocation (sampleFolder);

    if (r.failed())
        getMainController()->getConsoleHandler().writeToConsole (r.getErrorMessage(), 1, nullptr);

    return r;
}

} // namespace quor
