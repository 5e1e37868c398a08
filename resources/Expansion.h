#pragma once

#include "resources/FileHandlerBase.h"
#include "resources/PoolHelpers.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace quor
{

/** One expansion: an add-on content folder with its own metadata, its own pool collection and
    its own table of sub-folders. A file handler like the project's own, so every pool, reference
    and loader works on it the same way; references into it start with "{EXP::" + name + "}".

    Created, initialised and owned by the expansion handler, deleted only with it. Initialised on
    the message thread, or on the sample loading thread while an installation runs with the audio
    stopped; it has no lock of its own. Weak references to it may be read on any thread.
*/
class Expansion : public FileHandlerBase
{
public:
    /** The kinds of expansion; only folders of files exist in this system. */
    enum ExpansionType
    {
        FileBased = 0
    };

    /** The expansion's metadata, read from and written back to "expansion_info.xml". Every
        property the system knows gets a default when the file lacks it; everything else in the
        tree is kept and written back unchanged. Owned by its expansion; used on the thread that
        initialises it.
    */
    class Data
    {
    public:
        /** Binds the cached values to the tree and adds every missing known property with its
            default: "Name" (the folder's name without its extension), "ProjectName",
            "Version" ("1.0.0"), "ProjectVersion" and "Tags" (empty).
        */
        Data (const juce::File& expansionFolder, juce::ValueTree metadata);
        virtual ~Data();

        juce::ValueTree tree;
        juce::CachedValue<juce::String> name;
        juce::CachedValue<juce::String> projectName;
        juce::CachedValue<juce::String> version;
        juce::CachedValue<juce::String> projectVersion;
        juce::CachedValue<juce::String> tags;

    private:
        JUCE_DECLARE_NON_COPYABLE (Data)
    };

    /** Reads nothing from disk: the metadata comes with the first `initialise`. */
    Expansion (MainController* mc, const juce::File& rootFolder);

    /** Writes the info file back when it still exists (and was read cleanly). */
    ~Expansion() override;

    //==============================================================================
    /** Forwards to the project's handler: expansions share its embedded DSP networks. */
    juce::ValueTree getEmbeddedNetwork (const juce::String& id) override;

    juce::File getRootFolder() const override   { return root; }

    /** The seven sub-folders an expansion has, in table order. */
    juce::Array<SubDirectories> getSubDirectoryIds() const override;

    //==============================================================================
    /** Reads the metadata again, writes the info file, creates the sub-folders, rebuilds the
        table and reloads every sample map and MIDI file into the expansion's pools. Always
        succeeds. A malformed info file is left untouched and reported to the debug log; the
        expansion then runs with default metadata in memory.
    */
    virtual juce::Result initialise();

    virtual int getExpansionType() const        { return FileBased; }

    /** The reference to the file at the relative path inside the type's folder. */
    virtual PoolHelpers::Reference createReference (const juce::String& relativePath, SubDirectories type);

    /** "FileBased" for `FileBased`; the empty text for an unknown type. */
    static juce::String getExpansionTypeName (int type);

    //==============================================================================
    /** "{EXP::" + the current name + "}" ("{EXP::}" before the first initialisation). */
    juce::String getWildcard() const;

    /** Replaces "expansion_info.xml" with the metadata tree, unless a marker file ("info.qxi",
        "info.qxp") stands in for it, the folder is missing, or the file could not be parsed
        when it was last read (it is then the user's to mend).
    */
    void writeInfoFile() const;

    /** The metadata; null until the expansion has been initialised. */
    Data* getData() const noexcept              { return data.get(); }

    /** The audio formats of this expansion: the basic ones, then the lossless format. */
    juce::AudioFormatManager& getFormatManager() noexcept   { return formatManager; }

    static constexpr const char* infoFileName = "expansion_info.xml";

private:
    const juce::File root;
    std::unique_ptr<Data> data;
    juce::AudioFormatManager formatManager;

    // Set while the tree came from a failed parse: the file on disk is not ours to overwrite.
    bool infoFileUnreadable = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Expansion)
    JUCE_DECLARE_NON_COPYABLE (Expansion)
};

} // namespace quor
