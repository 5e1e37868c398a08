#include "resources/FrontendHandler.h"

#include "core/controller/ApplicationDataFolders.h"
#include "core/controller/ProjectInfo.h"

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

void FrontendHandler::setSampleLocation (const juce::File& sampleFolder)
{
    getLinkFile (getAppDataDirectory()).replaceWithText (sampleFolder.getFullPathName(), false, false, "\n");
}

} // namespace quor
