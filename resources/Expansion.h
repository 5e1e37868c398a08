#pragma once

#include "resources/FileHandlerBase.h"

#include <memory>

namespace quor
{

/** One expansion: a content folder with its own metadata and its own table of sub-folders. A
    file handler like the project's own, so references and loaders work on it the same way.

    Created and owned by the expansion handler; initialised on the message thread (or the sample
    loading thread during an installation).
*/
class Expansion : public FileHandlerBase
{
public:
    /** The expansion's metadata; its "Name" names the expansion in "{EXP::" references. */
    class Data
    {
    public:
        explicit Data (juce::ValueTree metadata) : tree (std::move (metadata))
        {
            name.referTo (tree, "Name", nullptr);
        }

        virtual ~Data() = default;

        juce::ValueTree tree;
        juce::CachedValue<juce::String> name;
    };

    Expansion (MainController* mc, const juce::File& rootFolder) : FileHandlerBase (mc), root (rootFolder) {}

    juce::File getRootFolder() const override   { return root; }

    /** The seven sub-folders an expansion has, in table order. */
    juce::Array<SubDirectories> getSubDirectoryIds() const override
    {
        return { AdditionalSourceCode, Images, AudioFiles, SampleMaps, MidiFiles, Samples, UserPresets };
    }

    /** The metadata; null until the expansion has been initialised. */
    Data* getData() const noexcept              { return data.get(); }

private:
    const juce::File root;
    std::unique_ptr<Data> data;

    JUCE_DECLARE_NON_COPYABLE (Expansion)
};

} // namespace quor
