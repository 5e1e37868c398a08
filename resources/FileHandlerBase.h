#pragma once

#include "core/controller/ControlledObject.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>

namespace quor
{

class MainController;
class PoolCollection;

/** The common base of the content handlers: the project's own handler and every expansion. It
    keeps the table of the handler's content sub-folders by type; pools, resource references and
    loaders find files only through it. The static helpers fix the folder conventions around the
    handlers: sub-folder names and file filters, and the link files that redirect a sample folder
    elsewhere.

    Owned by the main controller's sample manager (the project's handler) or by the expansion
    handler. The table is built and read without a lock on the thread that initialises the
    handler (the message thread, or the sample loading thread during an installation). The
    static helpers may be called from any thread but the audio thread; the user is asked only
    on the message thread.
*/
class FileHandlerBase : public ControlledObject
{
public:
    /** The content folder types. Pools, references and script calls use the same numbers; any
        value outside 0..12 behaves like `numSubDirectories`.
    */
    enum SubDirectories
    {
        AudioFiles = 0,
        Images,
        SampleMaps,
        MidiFiles,
        UserPresets,
        Samples,
        Scripts,
        Binaries,
        Presets,
        XmlPresetBackups,
        AdditionalSourceCode,
        Documentation,
        DspNetworks,
        numSubDirectories
    };

    /** One row of a handler's table. */
    struct SubDirectory
    {
        SubDirectories type = numSubDirectories;
        bool isReference = false;   // a valid link file redirected the folder
        juce::File file;            // the folder actually used; empty when there is none
    };

    /** The questions the folder handling may put to the user. An empty function stands for the
        framework's modal dialogs, which are shown only on the message thread; on any other
        thread an unanswered question counts as Cancel.
    */
    struct UserPrompt
    {
        /** Asks an OK/Cancel question; true for OK. The icon type picks one of the message
            component's icons (1: warning, 2: question).
        */
        std::function<bool (const juce::String& title, const juce::String& message, int iconType)> askOkCancel;

        /** Lets the user pick a folder; the empty file for Cancel. */
        std::function<juce::File (const juce::String& title)> chooseDirectory;
    };

    /** Makes the handler's pool collection with this handler as the pools' parent. */
    explicit FileHandlerBase (MainController* mc);

    /** Deletes the pool collection first. */
    ~FileHandlerBase() override;

    /** The pools of the handler's resources; lives as long as the handler. */
    PoolCollection* getPoolCollection() const noexcept      { return pool.get(); }

    //==============================================================================
    /** The folder of the first table row of the type; the empty file when there is none. */
    virtual juce::File getSubDirectory (SubDirectories type) const;

    /** The embedded DSP network tree with the id; the empty tree here. */
    virtual juce::ValueTree getEmbeddedNetwork (const juce::String& id);

    /** The folder that holds the handler's sub-folders. */
    virtual juce::File getRootFolder() const = 0;

    /** The types of the handler's sub-folders, in table order; here all thirteen, 0 to 12. */
    virtual juce::Array<SubDirectories> getSubDirectoryIds() const;

    /** The name of the default user preset; the empty text here. */
    virtual juce::String getDefaultUserPresetName() const;

    //==============================================================================
    /** Every file (no folders) below the type's folder, searched recursively, whose name matches
        the type's file filter; empty when the folder is missing.
    */
    juce::Array<juce::File> listFilesInSubDirectory (SubDirectories type) const;

    /** Appends the row {type, not redirected, the root folder's child named by the type} and
        creates that folder when it is missing.
    */
    void addFolder (SubDirectories type);

    /** Rebuilds the table from `getSubDirectoryIds`; empty when the root folder is missing. */
    void refreshSubDirectories();

    /** The folder used for one type. A sample folder follows its link file when the trimmed
        text is an absolute path to an existing folder (for a missing one the user may pick
        another, which is written into that link file) or holds "{GLOBAL_SAMPLE_FOLDER}" (the
        global sample folder); every other link text is ignored. Otherwise the folder itself
        when it is a directory, the target of a symbolic link in its place, or the empty file.
    */
    juce::File resolveSubDirectory (SubDirectories type) const;

    /** Writes the link file of the root folder's "Samples" child with the target folder. */
    void redirectSampleFolder (const juce::File& targetFolder) const;

    const juce::Array<SubDirectory>& getSubDirectoryTable() const noexcept   { return subDirectories; }

    //==============================================================================
    /** The folder text of the type ("AudioFiles/", ..., "DspNetworks"); empty for none. */
    static juce::String getIdentifier (int type);

    /** The semicolon-separated file-name patterns of the type; "*.*" for none. */
    static juce::String getFileFilter (int type);

    /** True for a Windows drive path ("C:\..."), or a text starting with "/" or "~"; false for
        a wildcard reference starting with "{".
    */
    static bool isAbsolutePathOnAnyPlatform (const juce::String& path);

    /** The name of this platform's link file: "LinkOSX", "LinkWindows" or "LinkLinux". */
    static juce::String getLinkFileName();

    /** The folder's child with the platform's link file name. */
    static juce::File getLinkFile (const juce::File& folder);

    /** The folder a link file redirects to: its trimmed text must be an absolute path on this
        platform naming an existing folder. Anything else gives the empty file.
    */
    static juce::File readLinkTarget (const juce::File& linkFile);

    /** Points the folder's link file at the target folder. An equal link stays untouched; an
        existing different link is replaced (on the message thread only after the user agreed);
        a target that is not a folder removes the link.
    */
    static void writeLinkFile (const juce::File& folder, const juce::File& targetFolder);

    /** Replaces the prompt for the whole process; a default-constructed one returns to the
        framework's dialogs. Tests and tools use it to answer without a window.
    */
    static void setUserPrompt (UserPrompt newPrompt);

    /** Asks through the current prompt (see `UserPrompt`). */
    static bool askOkCancel (const juce::String& title, const juce::String& message, int iconType);
    static juce::File chooseDirectory (const juce::String& title);

private:
    SubDirectory resolve (SubDirectories type) const;

    std::unique_ptr<PoolCollection> pool;
    juce::Array<SubDirectory> subDirectories;

    JUCE_DECLARE_NON_COPYABLE (FileHandlerBase)
};

} // namespace quor
