#pragma once

#include "resources/FileHandlerBase.h"

namespace quor
{

/** The project's own file handler, one per plug-in instance, owned by the controller's sample
    manager. Its folders live in the product's application-data folder: the audio files the user
    keeps there, the user presets and the global sample folder that the application-data link
    file names.

    Built and destroyed with the sample manager on the message thread. The folder helpers may be
    called from any thread but the audio thread; they compute their result at each call and
    create missing folders.
*/
class FrontendHandler : public FileHandlerBase
{
public:
    explicit FrontendHandler (MainController* mc);

    /** The application-data folder (see `getAppDataDirectory`). */
    juce::File getRootFolder() const override;

    /** `AudioFiles`: the application-data "AudioFiles" folder; `Samples`: the global sample
        folder; `UserPresets`: the application-data "User Presets" folder; the empty file for
        every other type.
    */
    juce::File getSubDirectory (SubDirectories type) const override;

    /** The product's folder in the user's application data, "Quendrivale/Tavoranth", created when
        missing. Its base folder follows `setUserApplicationSupportFolder`.
    */
    static juce::File getAppDataDirectory();

    /** The "AudioFiles" child of the application-data folder, created when missing. */
    static juce::File getAudioFilesDirectory();

    /** The folder that the application-data link file names when that is an existing folder;
        otherwise the empty file.
    */
    static juce::File getLinkedSampleFolder();

    /** Points the application-data link file at the sample folder. */
    static void setSampleLocation (const juce::File& sampleFolder);

private:
    JUCE_DECLARE_NON_COPYABLE (FrontendHandler)
};

} // namespace quor
