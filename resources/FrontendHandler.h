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

    /** The embedded DSP network with the id (exact, case-sensitive): the child of the networks
        tree whose "ID" matches, else a "Network" tree around the product's compiled node of
        that id, else the invalid tree.
    */
    juce::ValueTree getEmbeddedNetwork (const juce::String& id) override;

    /** The embedded networks, one child per network; set while the plug-in is built. */
    void setNetworksTree (const juce::ValueTree& networks)  { networksTree = networks; }

    /** Makes the folder the user's sample folder: creates it when missing and writes its path as
        the whole text of the application-data link file. A failure is written to the console as
        an error and returned; the old link file then stays.
    */
    juce::Result setSampleLocation (const juce::File& sampleFolder);

    /** `setSampleLocation` without the console message, for callers without a handler. */
    static juce::Result writeSampleLocation (const juce::File& sampleFolder);

private:
    juce::ValueTree networksTree;

    JUCE_DECLARE_NON_COPYABLE (FrontendHandler)
};

} // namespace quor
