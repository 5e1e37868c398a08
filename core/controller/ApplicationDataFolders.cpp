#include "core/controller/ApplicationDataFolders.h"

namespace quor
{

namespace
{
    struct BaseFolderOverride
    {
        juce::SpinLock lock;
        juce::File folder;
    };

    BaseFolderOverride& getBaseFolderOverride()
    {
        static BaseFolderOverride o;
        return o;
    }

    juce::File getPlatformBaseFolder()
    {
        const auto userData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);

       #if JUCE_MAC
        // JUCE's folder is the user's Library folder here; settings belong one level deeper.
        return userData.getChildFile ("Application Support");
       #else
        return userData;
       #endif
    }

    juce::File createdIfMissing (const juce::File& folder)
    {
        if (! folder.isDirectory())
            folder.createDirectory();

        return folder;
    }
}

juce::File getUserApplicationSupportFolder()
{
    juce::File overridden;

    {
        auto& o = getBaseFolderOverride();
        const juce::SpinLock::ScopedLockType sl (o.lock);
        overridden = o.folder;
    }

    return createdIfMissing (overridden != juce::File() ? overridden : getPlatformBaseFolder());
}

juce::File getFrameworkDataFolder()
{
    return createdIfMissing (getUserApplicationSupportFolder().getChildFile ("QUOR"));
}

juce::File getLogFolder()
{
    return createdIfMissing (getFrameworkDataFolder().getChildFile ("Logs"));
}

void setUserApplicationSupportFolder (const juce::File& newBaseFolder)
{
    auto& o = getBaseFolderOverride();
    const juce::SpinLock::ScopedLockType sl (o.lock);
    o.folder = newBaseFolder;
}

} // namespace quor
