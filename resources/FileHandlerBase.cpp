#include "resources/FileHandlerBase.h"

#include "resources/FrontendHandler.h"
#include "resources/PoolCollection.h"
#include "ui/widgets/PresetHandler.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace quor
{

namespace
{
    constexpr const char* audioFileFilter = "*.wav;*.aif;*.aiff;*.qlac;*.flac;*.WAV;*.AIF;*.AIFF;*.QLAC;*.FLAC";

    constexpr const char* missingFolderTitle = "Missing Sample Folder";
    constexpr const char* missingFolderMessage = "The sample relocation folder does not exist. Press OK to choose a new location or Cancel to ignore this.";
    constexpr const char* chooserTitle = "Redirect sample folder to the following location";
    constexpr const char* replaceLinkTitle = "Already there";
    constexpr const char* replaceLinkMessage = "Link redirect file exists. Do you want to replace it?";

    constexpr const char* globalSampleFolderWildcard = "{GLOBAL_SAMPLE_FOLDER}";

    constexpr int warningIcon = 1;
    constexpr int questionIcon = 2;

    struct PromptHolder
    {
        juce::SpinLock lock;
        FileHandlerBase::UserPrompt prompt;
    };

    PromptHolder& getPromptHolder()
    {
        static PromptHolder h;
        return h;
    }

    FileHandlerBase::UserPrompt getCurrentPrompt()
    {
        auto& h = getPromptHolder();
        const juce::SpinLock::ScopedLockType sl (h.lock);
        return h.prompt;
    }

    bool mayUseMessageManager()
    {
        auto* mm = juce::MessageManager::getInstanceWithoutCreating();
        return mm != nullptr && mm->currentThreadHasLockedMessageManager();
    }
}

FileHandlerBase::FileHandlerBase (MainController* mc)
    : ControlledObject (mc),
      pool (std::make_unique<PoolCollection> (mc, this))
{
}

FileHandlerBase::~FileHandlerBase()
{
    pool.reset();
}

//==============================================================================
juce::File FileHandlerBase::getSubDirectory (SubDirectories type) const
{
    for (const auto& d : subDirectories)
        if (d.type == type)
            return d.file;

    return {};
}

juce::ValueTree FileHandlerBase::getEmbeddedNetwork (const juce::String&)
{
    return {};
}

juce::Array<FileHandlerBase::SubDirectories> FileHandlerBase::getSubDirectoryIds() const
{
    juce::Array<SubDirectories> ids;

    for (int i = 0; i < numSubDirectories; ++i)
        ids.add (static_cast<SubDirectories> (i));

    return ids;
}

juce::String FileHandlerBase::getDefaultUserPresetName() const
{
    return {};
}

//==============================================================================
juce::Array<juce::File> FileHandlerBase::listFilesInSubDirectory (SubDirectories type) const
{
    juce::Array<juce::File> files;
    const auto folder = getSubDirectory (type);

    if (folder.isDirectory())
        folder.findChildFiles (files, juce::File::findFiles, true, getFileFilter (type));

    return files;
}

void FileHandlerBase::addFolder (SubDirectories type)
{
    const auto folder = getRootFolder().getChildFile (getIdentifier (type));
    subDirectories.add ({ type, false, folder });

    if (! folder.isDirectory())
        folder.createDirectory();
}

void FileHandlerBase::refreshSubDirectories()
{
    subDirectories.clearQuick();
    subDirectories.minimiseStorageOverheads();

    if (! getRootFolder().isDirectory())
        return;

    for (auto type : getSubDirectoryIds())
        subDirectories.add (resolve (type));
}

juce::File FileHandlerBase::resolveSubDirectory (SubDirectories type) const
{
    return resolve (type).file;
}

FileHandlerBase::SubDirectory FileHandlerBase::resolve (SubDirectories type) const
{
    const auto folder = getRootFolder().getChildFile (getIdentifier (type));
    const auto link = getLinkFile (folder);

    // Only sample folders may be redirected, and only to a folder that exists: a link file is
    // outside input and must not lead the system anywhere else.
    if (type == Samples && link.existsAsFile())
    {
        const auto text = link.loadFileAsString().trim();

        if (juce::File::isAbsolutePath (text))
        {
            const juce::File target (text);

            if (target.isDirectory())
                return { type, true, target };

            if (askOkCancel (missingFolderTitle, missingFolderMessage, warningIcon))
            {
                const auto chosen = chooseDirectory (chooserTitle);

                if (chosen.isDirectory())
                {
                    writeLinkFile (folder, chosen);
                    return { type, true, chosen };
                }
            }
        }
        else if (text.contains (globalSampleFolderWildcard))
        {
            return { type, true, FrontendHandler::getLinkedSampleFolder() };
        }
    }

    if (folder.isDirectory())
        return { type, false, folder };

    if (folder.isSymbolicLink())
    {
        if (folder.getNativeLinkedTarget().isNotEmpty())
        {
            const auto target = folder.getLinkedTarget();

            if (target.exists())
                return { type, false, target };
        }

        return { type, false, folder };
    }

    return { type, false, {} };
}

void FileHandlerBase::redirectSampleFolder (const juce::File& targetFolder) const
{
    writeLinkFile (getRootFolder().getChildFile (getIdentifier (Samples)), targetFolder);
}

//==============================================================================
juce::String FileHandlerBase::getIdentifier (int type)
{
    switch (type)
    {
        case AudioFiles:            return "AudioFiles/";
        case Images:                return "Images/";
        case SampleMaps:            return "SampleMaps/";
        case MidiFiles:             return "MidiFiles/";
        case UserPresets:           return "UserPresets/";
        case Samples:               return "Samples/";
        case Scripts:               return "Scripts/";
        case Binaries:              return "Binaries/";
        case Presets:               return "Presets/";
        case XmlPresetBackups:      return "XmlPresetBackups/";
        case AdditionalSourceCode:  return "AdditionalSourceCode/";
        case Documentation:         return "Documentation/";
        case DspNetworks:           return "DspNetworks";
        default:                    return {};
    }
}

juce::String FileHandlerBase::getFileFilter (int type)
{
    switch (type)
    {
        case AudioFiles:
        case Samples:               return audioFileFilter;
        case Images:                return "*.jpg;*.png;*.PNG;*.JPG";
        case SampleMaps:
        case XmlPresetBackups:
        case DspNetworks:           return "*.xml";
        case MidiFiles:             return "*.mid;*.MID";
        case UserPresets:           return "*.preset";
        case Scripts:               return "*.js";
        case Presets:               return "*.qip";
        default:                    return "*.*";
    }
}

bool FileHandlerBase::isAbsolutePathOnAnyPlatform (const juce::String& path)
{
    const auto first = path[0];

    if (first == '{')
        return false;

    if (path.substring (1).startsWith (":\\"))
        return true;

    return first == '/' || first == '~';
}

juce::String FileHandlerBase::getLinkFileName()
{
   #if JUCE_MAC
    return "LinkOSX";
   #elif JUCE_WINDOWS
    return "LinkWindows";
   #else
    return "LinkLinux";
   #endif
}

juce::File FileHandlerBase::getLinkFile (const juce::File& folder)
{
    return folder.getChildFile (getLinkFileName());
}

juce::File FileHandlerBase::readLinkTarget (const juce::File& linkFile)
{
    if (! linkFile.existsAsFile())
        return {};

    const auto text = linkFile.loadFileAsString().trim();

    if (! juce::File::isAbsolutePath (text))
        return {};

    const juce::File target (text);
    return target.isDirectory() ? target : juce::File();
}

void FileHandlerBase::writeLinkFile (const juce::File& folder, const juce::File& targetFolder)
{
    const auto link = getLinkFile (folder);

    if (link.existsAsFile())
    {
        if (link.loadFileAsString() == targetFolder.getFullPathName())
            return;

        if (! targetFolder.isDirectory())
        {
            link.deleteFile();
            return;
        }

        if (mayUseMessageManager() && ! askOkCancel (replaceLinkTitle, replaceLinkMessage, questionIcon))
            return;
    }

    if (targetFolder.isDirectory())
    {
        link.create();
        link.replaceWithText (targetFolder.getFullPathName(), false, false, "\n");
    }
}

//==============================================================================
void FileHandlerBase::setUserPrompt (UserPrompt newPrompt)
{
    auto& h = getPromptHolder();
    const juce::SpinLock::ScopedLockType sl (h.lock);
    h.prompt = std::move (newPrompt);
}

bool FileHandlerBase::askOkCancel (const juce::String& title, const juce::String& message, int iconType)
{
    if (auto ask = getCurrentPrompt().askOkCancel)
        return ask (title, message, iconType);

    return mayUseMessageManager() && PresetHandler::showOkCancelWindow (title, message, iconType);
}

juce::File FileHandlerBase::chooseDirectory (const juce::String& title)
{
    if (auto choose = getCurrentPrompt().chooseDirectory)
        return choose (title);

    if (! mayUseMessageManager())
        return {};

    juce::FileChooser chooser (title, juce::File(), "*");

    if (chooser.browseForDirectory())
        return chooser.getResult();

    return {};
}

} // namespace quor
